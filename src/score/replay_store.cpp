/*
 * Names replay files after score rows, saves them into one folder and deletes those that no longer
 * earn a place. The file name is the only link between a row and its replay, so saving, pruning,
 * dropping and lookup all rebuild it from the row. Pruning works from the table it is handed,
 * while dropping a row also consults the in-memory set of names saved by this object.
 */
#include "score/replay_store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>

#include "s/log.h"

namespace {
// snprintf reads both constants through data() as C strings, so each must view a whole
// NUL-terminated literal.
constexpr std::string_view kPrefix = "replay-";
constexpr std::string_view kSuffix = ".clrp";

auto variantKey(const SCORE& s) {
  return std::make_tuple(s.gameStyle, s.tileStyle, s.gameLength, s.heightIndex, s.widthIndex, s.delLines, s.delColors);
}
}  // namespace

std::string replayFileName(const SCORE& s) {
  // Even eleven-character values in every %d field, as a damaged row could hold, need 150 bytes
  // with the NUL, so the name is not cut.
  char text[160];
  std::snprintf(text, sizeof text, "%sS%d-T%d-L%d-H%d-W%d-D%d%d-%04d%02d%02d-%02d%02d-%d%s", kPrefix.data(),
                s.gameStyle, s.tileStyle, s.gameLength, s.heightIndex, s.widthIndex, s.delLines ? 1 : 0,
                s.delColors ? 1 : 0, s.year, s.month, s.day, s.hour, s.minute, s.score, kSuffix.data());
  return text;
}

bool isReplayFileName(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  // The prefix ends in '-' and the suffix starts with '.', so they cannot overlap and the length
  // cannot wrap below zero.
  const std::string_view fields = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return !fields.empty() && fields.find_first_not_of("0123456789-STLHWD") == std::string_view::npos;
}

ReplayStore::ReplayStore(const std::filesystem::path& folder, SaveFileFn save)
    : _folder(folder), _save(std::move(save)) {}

bool ReplayStore::keep(const SCORE& row, const std::string& bytes, std::string* failure) {
  const std::string name = replayFileName(row);
  const std::filesystem::path path = _folder / name;
  std::error_code ec;
  // symlink_status: a link at the name (even one pointing nowhere) counts as taken; the safe save would follow
  // it and create its target wherever it points.
  const std::filesystem::file_status there = std::filesystem::symlink_status(path, ec);
  // A missing file may also be reported through ec, so that error alone lets the save proceed; any
  // other counts as taken.
  if (std::filesystem::exists(there) || (ec && ec != std::errc::no_such_file_or_directory)) {
    logError("\nreplay not kept: ", path.string(), " is already there");
    return false;
  }
  const SaveOutcome saved = _save ? _save(path, bytes) : SaveOutcome{false, false, "no file writer"};
  if (!saved.ok) {
    logError("\ncould not save the replay ", path.string(), ": ", saved.reason);
    if (failure) *failure = saved.reason;
    return false;
  }
  // Recorded only after a successful save, because dropped() deletes nothing outside this set.
  _written.insert(name);
  logInfo("\nreplay saved to ", path.string());
  return true;
}

void ReplayStore::prune(const std::vector<SCORE>& rows) const {
  std::set<std::string> kept;
  // The last games.
  const std::size_t lastFrom = rows.size() > kReplaysOfLastGames ? rows.size() - kReplaysOfLastGames : 0;
  // With 25 rows this starts at index 5; with 20 or fewer, at 0, as the unsigned subtraction would
  // otherwise wrap.
  for (std::size_t i = lastFrom; i < rows.size(); ++i) kept.insert(replayFileName(rows[i]));
  // The best of each variant.
  std::map<decltype(variantKey(SCORE{})), std::vector<const SCORE*>> variants;
  for (const SCORE& s : rows) variants[variantKey(s)].push_back(&s);
  for (auto& [key, list] : variants) {
    // Stable, so among equal scores the row added earlier takes the last place within the cap.
    std::stable_sort(list.begin(), list.end(), [](const SCORE* a, const SCORE* b) { return a->score > b->score; });
    for (std::size_t i = 0; i < list.size() && i < kReplaysPerVariant; ++i) kept.insert(replayFileName(*list[i]));
  }
  // Only the names the game gave its own rows: whatever else is in the folder is not the game's to remove.
  std::set<std::string> outdated;
  // Names are compared, not rows: a file shared by two rows stays if either is kept.
  for (const SCORE& s : rows)
    if (const std::string name = replayFileName(s); !kept.count(name)) outdated.insert(name);
  for (const std::string& name : outdated) remove(name);
}

void ReplayStore::dropped(const SCORE& row, const std::vector<SCORE>& rows) {
  const std::string name = replayFileName(row);
  if (!_written.count(name)) return;
  for (const SCORE& s : rows)
    if (replayFileName(s) == name) return;
  remove(name);
  _written.erase(name);
}

void ReplayStore::remove(const std::string& name) const {
  const std::filesystem::path path = _folder / name;
  std::error_code ec;
  // A link or a folder at the name is not a file the game wrote.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return;
  std::error_code removeError;
  if (std::filesystem::remove(path, removeError))
    logInfo("\nreplay removed: ", name);
  else
    logError("\ncould not remove the replay ", name, ": ", removeError.message());
}

// Unlike remove(), this check follows links, so a link to a regular file is returned.
std::optional<std::filesystem::path> ReplayStore::fileOf(const SCORE& row) const {
  const std::filesystem::path path = _folder / replayFileName(row);
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path;
  return std::nullopt;
}
