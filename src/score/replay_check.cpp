#include "score/replay_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "fx/physics_dt.h"
#include "input/game_runner.h"
#include "input/replay.h"
#include "rules/session.h"
#include "s/random.h"
#include "score/highscore.h"
#include "settings/options_file.h"
#include "stored/options.h"
#include "tile/shapes.h"

namespace {

template <std::size_t N>
bool blank(const char (&field)[N]) {
  return std::all_of(field, field + N, [](char c) { return c == 0; });
}

// Why an options record of a replay is refused ("" when it is not); `easier` is set when it makes the game easier
// than the style's defaults.
std::string optionsProblem(const Options& record, bool& easier) {
  if (const std::string field = personalFieldIn(record); !field.empty())
    return "the replay holds the " + field + " (the game blanks it before an upload)";
  if (const std::vector<std::string> bad = outOfRangeOptions(record); !bad.empty())
    return "the replay's options are out of range: " + bad.front();
  easier = easier || easierThanDefaults(record);
  return {};
}

ReplayVerdict refused(std::string reason) {
  ReplayVerdict v;
  v.status = ReplayVerdict::Status::Refused;
  v.reason = std::move(reason);
  return v;
}

ReplayVerdict mismatch(ReplayVerdict verdict, std::string reason) {
  verdict.status = ReplayVerdict::Status::Refused;
  verdict.reason = std::move(reason);
  return verdict;
}

std::optional<std::string> formValue(const FormFields& form, std::string_view key) {
  for (const auto& [name, value] : form)
    if (name == key) return value;
  return std::nullopt;
}

// The game's step length, random source and shape tables are process-wide: one replay plays at a time.
std::mutex& playMutex() {
  static std::mutex m;
  return m;
}

// After its recorded end, a replay's closing animation runs at most this many plain steps (a minute).
constexpr int kMaxClosingSteps = 3000;

}  // namespace

std::string personalFieldIn(const Options& o) {
  for (int p = 0; p < kMaxPlayers; ++p) {
    const PlayerSettings& ps = o.playerSettings[p];
    const std::string who = "player " + std::to_string(p + 1) + " ";
    if (!blank(ps.playerEmail)) return who + "e-mail";
    if (!blank(ps.playerPicture)) return who + "picture";
    if (!blank(ps.playerWebsite)) return who + "website";
    if (!blank(ps.playerGreets)) return who + "greets";
  }
  if (!blank(o.audioDevice)) return "audio device name";
  return {};
}

void blankPersonalFields(Options& o) {
  for (PlayerSettings& ps : o.playerSettings) {
    std::memset(ps.playerEmail, 0, sizeof ps.playerEmail);
    std::memset(ps.playerPicture, 0, sizeof ps.playerPicture);
    std::memset(ps.playerWebsite, 0, sizeof ps.playerWebsite);
    std::memset(ps.playerGreets, 0, sizeof ps.playerGreets);
  }
  std::memset(o.audioDevice, 0, sizeof o.audioDevice);
}

std::string blankedReplay(std::string_view bytes, std::string* problem) {
  ReplayReader reader;
  const std::string why = reader.open(bytes);
  if (!why.empty()) {
    if (problem) *problem = why;
    return {};
  }
  ReplayHeader header = reader.header();
  blankPersonalFields(header.options);
  ReplayWriter writer(header);
  ReplayStep step;
  while (reader.next(step)) {
    for (ReplayItem& item : step.items) {
      if (item.kind == ReplayItem::Kind::Options && item.options) {
        auto copy = std::make_shared<Options>(*item.options);
        blankPersonalFields(*copy);
        item.options = std::move(copy);
      }
      writer.add(item);
    }
    writer.endStep(step.dt, step.clockMs, step.ticksMs);
  }
  return writer.finish();
}

bool easierThanDefaults(const Options& o) {
  const Options d = defaultOptions();
  if (o.gravity < d.gravity || o.clearTime > d.clearTime || o.animationSpeed < d.animationSpeed || o.keyDelayMs < 80)
    return true;
  const int players = std::clamp(o.players, 1, kMaxPlayers);
  for (int p = 0; p < players; ++p)
    if (o.playerSettings[p].lockDelay > d.playerSettings[p].lockDelay) return true;
  return false;
}

ReplayVerdict checkReplay(std::string_view bytes, const FormFields& form, std::uint32_t maxSteps) {
  auto reader = std::make_unique<ReplayReader>();
  if (const std::string why = reader->open(bytes); !why.empty()) {
    const std::uint32_t rules = reader->header().rulesVersion;
    if (rules != 0 && rules != kGameRulesVersion)
      return refused("the replay was recorded under game rules version " + std::to_string(rules) +
                     "; this server plays version " + std::to_string(kGameRulesVersion));
    ReplayVerdict v;
    v.status = ReplayVerdict::Status::Unreadable;
    v.reason = "the replay cannot be read: " + why;
    return v;
  }
  const ReplayHeader header = reader->header();  // a copy: the reader is opened anew below
  if (header.stepCount > maxSteps)
    return refused("the replay is too long for this server: " + std::to_string(header.stepCount) + " steps, at most " +
                   std::to_string(maxSteps));
  // The cheap checks first, from the steps as recorded, before anything is played: every options record the
  // replay carries (its header's and each change recorded during the game, each checked as it is read, so that
  // none is held), then the duration.
  bool easier = false;
  if (std::string why = optionsProblem(header.options, easier); !why.empty()) return refused(why);
  std::int64_t lastTicks = header.startTicks;
  ReplayStep recorded;
  while (reader->next(recorded)) {
    lastTicks = recorded.ticksMs;
    for (const ReplayItem& item : recorded.items)
      if (item.kind == ReplayItem::Kind::Options && item.options)
        if (std::string why = optionsProblem(*item.options, easier); !why.empty()) return refused(why);
  }
  // The game's duration is the time its steps' clocks cover up to the game's end, which the recording holds.
  const std::optional<std::string> duration = formValue(form, "duration");
  const std::int64_t recordedSeconds = (lastTicks - header.startTicks) / 1000;
  const bool digits = duration && !duration->empty() && duration->size() < 10 &&
                      std::all_of(duration->begin(), duration->end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && std::stoll(*duration) > recordedSeconds)
    return refused("the replay's steps cover " + std::to_string(recordedSeconds) + " seconds; the form says " +
                   *duration);
  // ReplayReader hands the steps out once: open it again to play them.
  reader = std::make_unique<ReplayReader>();
  reader->open(bytes);

  ReplayVerdict verdict;
  Options options = header.options;
  bool finished = false;
  {
    std::lock_guard lock(playMutex());
    physics_dt = 0.02f;
    // As a fresh simulator starts: the shape tables drawn from the random source at 1, then the replay's state.
    game_random::setState(1);
    buildShapeTables();
    RunnerParts parts;
    parts.options = &options;
    GameRunner runner(parts);
    runner.startReplay(header);
    ReplayStep step;
    while (reader->next(step)) runner.playStep(step);
    for (int extra = 0; extra < kMaxClosingSteps && !gameFinished(runner.session()); ++extra) runner.closingStep();
    finished = gameFinished(runner.session());
    verdict.stats = runner.session().arena.stats;
  }
  if (!finished) {
    verdict.status = ReplayVerdict::Status::Refused;
    verdict.reason = "the replay does not play its game to the end";
    return verdict;
  }

  // The replay's figures in the form's own words, compared field by field.
  verdict.played = true;
  verdict.record = gameRecord(verdict.stats, options, LocalTime{});
  const SCORE& played = verdict.record;
  const FormFields expected = uploadFields(played, options.playerSettings[0], OnlineConfig{});
  static constexpr const char* kVariant[] = {"game_style", "game_length", "tile_style", "pwidth",
                                             "pheight",    "del_lines",   "del_colors"};
  static constexpr const char* kFigures[] = {"score",      "lines",    "pieces",  "duration",
                                             "startlevel", "endlevel", "squares", "combos"};
  for (const char* key : kVariant) {
    const std::string want = *formValue(expected, key);
    const std::optional<std::string> said = formValue(form, key);
    if (!said || *said != want)
      return mismatch(verdict, std::string("the replay is a game of ") + key + " " + want + "; the form says " +
                                   (said ? *said : "nothing"));
  }
  for (const char* key : kFigures) {
    const std::string want = *formValue(expected, key);
    const std::optional<std::string> said = formValue(form, key);
    if (!said || *said != want)
      return mismatch(verdict, std::string("the replay ends at ") + key + " " + want + "; the form says " +
                                   (said ? *said : "nothing"));
  }
  verdict.status = ReplayVerdict::Status::Verified;
  verdict.ranked = !easier;
  return verdict;
}
