// Every upload carries its game's replay, and the server plays it: against each database over HTTP, the checker's
// verdicts, and the game's own client sending the blanked replay.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "input/replay.h"
#include "replay_fixture.h"
#include "score/online_curl.h"
#include "score/replay_check.h"
#include "score_pages.h"
#include "server_harness.h"

namespace {

using namespace server_fixture;
using namespace server_harness;
using namespace replay_fixture;

constexpr LocalTime kWhen{30, 4, 16, 12, 2026};

// Two real games, recorded once for the whole file; their replays blanked as the game sends them.
struct Games {
  RecordedGame first = playGame(4242);
  RecordedGame second = playGame(777);
  std::string firstSent = blankedReplay(first.replay);
  std::string secondSent = blankedReplay(second.replay);
};
const Games& games() {
  static const Games g;
  return g;
}

httplib::Result postWithReplay(const RunningServer& server, const FormFields& form, const std::string* replay) {
  httplib::MultipartFormDataItems items;
  for (const auto& [k, v] : form) items.push_back({k, v, "", ""});
  if (replay) items.push_back({"replay", *replay, "game.clrp", "application/octet-stream"});
  return server.client().Post(kScoreFormPath, items);
}

// `replay` with its options changed by `change` (and its check value computed anew), as a forger would send it.
std::string withOptions(const std::string& replay, const std::function<void(Options&)>& change) {
  ReplayReader reader;
  EXPECT_EQ(reader.open(replay), "");
  ReplayHeader header = reader.header();
  change(header.options);
  ReplayWriter writer(header);
  ReplayStep step;
  while (reader.next(step)) {
    for (const ReplayItem& item : step.items) writer.add(item);
    writer.endStep(step.dt, step.clockMs, step.ticksMs);
  }
  return writer.finish();
}

class Replays : public testing::TestWithParam<std::string> {};

TEST_P(Replays, ARealGameIsStoredWithItsReplayAndEveryForgeryIsRefusedWithItsReason) {
  SKIP_WITHOUT_DATABASE(GetParam());
  const Games& g = games();
  ASSERT_GT(g.first.stats.pieces, 5);
  ASSERT_FALSE(g.firstSent.empty());
  const SCORE row = rowOf(g.first, "Ann", kWhen);
  RunningServer server(freshDatabase(GetParam()), {}, clockOf(row));
  const FormFields form = fields(row);

  // The forgeries first: nothing of them may be stored.
  SCORE raised = row;
  raised.score += 70;  // "mc" is computed for the raised score
  FormFields moreLines = form;
  for (auto& [k, v] : moreLines)
    if (k == "lines") v = std::to_string(row.lines + 1);
  std::string damaged = g.firstSent;
  damaged[damaged.size() / 2] ^= 0x40;
  struct Case {
    const char* what;
    FormFields form;
    std::string replay;
    int status;
    std::string says;
  };
  const Case cases[] = {
      // A shorter game is refused by its duration before it is played; a longer one by its figures.
      {"another game's replay", form, g.secondSent, 422,
       g.second.stats.duration < row.duration ? "the replay's steps cover " : "the replay ends at "},
      {"the score raised", fields(raised), g.firstSent, 422,
       "the replay ends at score " + std::to_string(row.score) + "; the form says " + std::to_string(raised.score)},
      {"one statistic changed", moreLines, g.firstSent, 422,
       "the replay ends at lines " + std::to_string(row.lines) + "; the form says " + std::to_string(row.lines + 1)},
      {"a damaged replay", form, damaged, 400, "the replay cannot be read: "},
      {"not a replay", form, "hello", 400, "the replay cannot be read: "},
      {"an e-mail in it", form, g.first.replay, 422, "the replay holds the player 1 e-mail"},
      {"options out of range", form, withOptions(g.firstSent, [](Options& o) { o.gravity = -5; }), 422,
       "the replay's options are out of range: gravity"},
      {"other rules", form, withRulesVersion(g.firstSent, 99), 422, "game rules version 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = postWithReplay(server, c.form, &c.replay);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    EXPECT_NE(res->body.find(c.says), std::string::npos) << res->body;
  }
  auto none = postWithReplay(server, form, nullptr);
  EXPECT_EQ(none->status, 422);
  EXPECT_NE(none->body.find("no replay"), std::string::npos) << none->body;
  EXPECT_EQ(server.store->count(), 0);

  // The true form with its own replay: stored, verified, listed with the link to exactly that replay.
  auto ok = postWithReplay(server, form, &g.firstSent);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200) << ok->body;
  const auto rows = server.store->best(variantOf(row), 10);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].verified);
  EXPECT_TRUE(rows[0].ranked);
  ASSERT_TRUE(rows[0].hasReplay);
  const std::string link = "replay/" + std::to_string(rows[0].id) + ".clrp";
  const std::string home = server.client().Get(kHomePagePath)->body;
  EXPECT_NE(home.find("<a href=\"" + link + "\">replay</a>"), std::string::npos) << home;
  EXPECT_EQ(home.find("not verified"), std::string::npos);
  auto file = server.client().Get(std::string(kHomePagePath) + link);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_EQ(file->body, g.firstSent);
  EXPECT_EQ(file->get_header_value("Cache-Control"), "public, max-age=86400");
  EXPECT_EQ(server.client().Get(std::string(kHomePagePath) + "replay/999.clrp")->status, 404);
  // The variant's list as JSON, served before the variant page's route could take its name.
  auto list = server.client().Get(std::string(kHomePagePath) + variantPath(variantOf(row)) + ".json");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
  EXPECT_EQ(list->get_header_value("Content-Type"), "application/json; charset=utf-8");
  char date[40];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d", row.year, row.month, row.day, row.hour, row.minute);
  EXPECT_EQ(list->body, "[\n{\"rank\":1,\"name\":\"Ann\",\"score\":" + std::to_string(row.score) +
                            ",\"lines\":" + std::to_string(row.lines) + ",\"pieces\":" + std::to_string(row.pieces) +
                            ",\"duration\":" + std::to_string(row.duration) + ",\"date\":\"" + date +
                            "\",\"verified\":true,\"ranked\":true,\"replay\":\"/games/cubelune/" + link + "\"}\n]\n");
}

TEST_P(Replays, EasierOptionsAreNotRankedAndAFormWithoutAReplayIsNotVerified) {
  SKIP_WITHOUT_DATABASE(GetParam());
  const RecordedGame slow = playGame(4242, [](Options& o) { o.playerSettings[0].lockDelay = 2.0f; });
  const std::string sent = blankedReplay(slow.replay);
  const SCORE row = rowOf(slow, "Slow", kWhen);
  ServerSettings settings;
  ASSERT_EQ(parseServerFlags({"--accept-without-replay"}, settings), "");
  RunningServer server(freshDatabase(GetParam()), settings, clockOf(row));
  ASSERT_EQ(postWithReplay(server, fields(row), &sent)->status, 200);
  const SCORE old = rowOf(games().first, "Old", kWhen);
  ASSERT_EQ(postWithReplay(server, fields(old), nullptr)->status, 200);
  const std::string home = server.client().Get(kHomePagePath)->body;
  EXPECT_NE(home.find("Slow <small>(not ranked)</small>"), std::string::npos) << home;
  EXPECT_NE(home.find("Old <small>(not verified)</small>"), std::string::npos) << home;
  const auto rows = server.store->best(variantOf(row), 10);
  ASSERT_EQ(rows.size(), 2u);
  const std::string list =
      server.client().Get(std::string(kHomePagePath) + variantPath(variantOf(row)) + ".json")->body;
  EXPECT_NE(list.find("\"verified\":true,\"ranked\":false,\"replay\":\"/games/cubelune/replay/"), std::string::npos)
      << list;
  EXPECT_NE(list.find("\"verified\":false,\"ranked\":true,\"replay\":null}"), std::string::npos) << list;
}

// The game's client reads nothing personal into the upload: it sends the blanked replay, and the server keeps
// exactly the bytes sent.
TEST_P(Replays, TheGamesClientSendsTheBlankedReplayAndTheServerKeepsExactlyThat) {
  SKIP_WITHOUT_DATABASE(GetParam());
  const Games& g = games();
  ReplayReader original;
  ASSERT_EQ(original.open(g.first.replay), "");
  ASSERT_NE(personalFieldIn(original.header().options), "");  // the defaults hold "@", "http://", "Hello!"
  const SCORE row = rowOf(g.first, "Zo\xEB", kWhen);
  RunningServer server(freshDatabase(GetParam()), {}, clockOf(row));
  server_fixture::QuietUi ui;
  OnlineConfig config = server_fixture::config();
  config.serverUrl = server.url();
  OnlineServices online(config, ui);
  auto upload = [&](const std::string& replay) {
    std::string said = "(no answer)";
    online.uploadForm(row, player(), replay, [&said](const std::string& problem) { said = problem; });
    for (int i = 0; i < 4000 && said == "(no answer)"; ++i) {
      online.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return said;
  };
  // Unblanked, the server refuses it, and the client's reason carries the server's words.
  EXPECT_NE(upload(g.first.replay).find("the replay holds the player 1 e-mail"), std::string::npos);
  EXPECT_EQ(upload(g.firstSent), "");
  const auto rows = server.store->best(variantOf(row), 10);
  ASSERT_EQ(rows.size(), 1u);
  const std::optional<std::string> kept = server.store->replay(rows[0].id);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, g.firstSent);
  ReplayReader stored;
  ASSERT_EQ(stored.open(*kept), "");
  EXPECT_EQ(personalFieldIn(stored.header().options), "");
  EXPECT_EQ(fieldText(stored.header().options.playerSettings[0].playerName),
            fieldText(original.header().options.playerSettings[0].playerName));
}

INSTANTIATE_TEST_SUITE_P(Databases, Replays, testing::Values("sqlite", "postgres"), backendName);

// The checker alone: the blanked replay plays to the same figures as the original, and the cheap duration check
// and the step limit refuse before anything is played.
TEST(ReplayCheck, BlankingKeepsTheGameAndTheLimitsRefuseEarly) {
  const Games& g = games();
  const SCORE row = rowOf(g.first, "Ann", kWhen);
  const ReplayVerdict verdict = checkReplay(g.firstSent, fields(row));
  EXPECT_EQ(verdict.status, ReplayVerdict::Status::Verified) << verdict.reason;
  EXPECT_EQ(verdict.stats.score, g.first.stats.score);

  ReplayReader reader;
  ASSERT_EQ(reader.open(g.firstSent), "");
  const std::uint32_t steps = reader.header().stepCount;
  const ReplayVerdict tooLong = checkReplay(g.firstSent, fields(row), steps - 1);
  EXPECT_EQ(tooLong.status, ReplayVerdict::Status::Refused);
  EXPECT_EQ(tooLong.reason, "the replay is too long for this server: " + std::to_string(steps) + " steps, at most " +
                                std::to_string(steps - 1));
  // An option changed during the game is checked too: one that brings an e-mail back is refused.
  {
    ReplayReader original;
    ASSERT_EQ(original.open(g.firstSent), "");
    ReplayWriter writer(original.header());
    ReplayStep step;
    for (int n = 0; original.next(step); ++n) {
      for (const ReplayItem& item : step.items) writer.add(item);
      if (n == 10) {
        auto changed = std::make_shared<Options>(original.header().options);
        copyTextField(changed->playerSettings[1].playerEmail, "b@example.org");
        ReplayItem item;
        item.kind = ReplayItem::Kind::Options;
        item.options = changed;
        writer.add(item);
      }
      writer.endStep(step.dt, step.clockMs, step.ticksMs);
    }
    const ReplayVerdict mid = checkReplay(writer.finish(), fields(row));
    EXPECT_EQ(mid.reason, "the replay holds the player 2 e-mail (the game blanks it before an upload)");
    EXPECT_FALSE(mid.played);
  }
  // Every step of these games is 20 ms: a duration beyond what the steps' clocks cover is refused unplayed.
  SCORE longer = row;
  longer.duration = static_cast<std::int32_t>(steps / 50) + 1;
  const ReplayVerdict tooShort = checkReplay(g.firstSent, fields(longer));
  EXPECT_EQ(tooShort.status, ReplayVerdict::Status::Refused);
  EXPECT_FALSE(tooShort.played);
  EXPECT_EQ(tooShort.reason, "the replay's steps cover " + std::to_string(steps / 50) + " seconds; the form says " +
                                 std::to_string(longer.duration));
}

// The checking pool's gate: `threads` turns at once, `queue` more wait, the rest are refused at once.
TEST(ReplayCheckGate, AFullQueueIsRefusedAtOnceAndAWaitingUploadGetsTheNextTurn) {
  ReplayCheckGate gate(1, 1);
  auto first = std::make_unique<ReplayCheckGate::Turn>(gate.enter());
  ASSERT_TRUE(*first);
  std::atomic<bool> waited{false};
  std::thread second([&] {
    ReplayCheckGate::Turn turn = gate.enter();
    waited = static_cast<bool>(turn);
  });
  // While the second waits in the queue, a third finds it full.
  for (int i = 0; i < 5000 && gate.waiting() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(gate.waiting(), 1);
  EXPECT_FALSE(gate.enter());
  first.reset();
  second.join();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(gate.enter());
}

TEST(ScorePages, JsonStringsEscapeQuotesBackslashesAndControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ann", "\"Ann\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("t\tn\n\x01", 5), "\"t\\u0009n\\u000a\\u0001\""},
      {"Zo\xC3\xAB", "\"Zo\xC3\xAB\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(jsonString(text), json) << text;
}

}  // namespace
