// Watching a replay in the window: whatever the window's frame rate, the recorded game ends at its recorded score;
// the replay's options are in force while it plays and the player's come back afterwards; its game adds no row.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/highscore_view.h"
#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "input/game_runner.h"
#include "rules/game_styles.h"
#include "s/random.h"
#include "stored/game_style.h"
#include "stored/options.h"
#include "tile/shapes.h"

namespace {

struct Kept : ReplaySink, GameResultSink {
  std::vector<std::string> files;
  int results = 0;
  GameStatistics last;
  void keepReplay(std::string bytes, const GameStatistics& s) override {
    files.push_back(std::move(bytes));
    last = s;
  }
  void addScore(const GameStatistics&, const Options&) override { ++results; }
};

// A Classic game dropped to its end through a runner, with a key turn now and then; its replay and statistics.
std::string recordGame(GameStatistics& stats) {
  physics_dt = 0.02f;
  game_random::setState(777);
  Options options = defaultOptions();
  BillboardList billboards;
  Kept kept;
  RunnerParts parts;
  parts.options = &options;
  parts.billboards = &billboards;
  parts.replays = &kept;
  parts.results = &kept;
  GameRunner runner(parts);
  runner.startGame(static_cast<int>(enum_game_style::Classic), 1, false, 500, 500);
  std::int64_t clock = 500;
  for (int step = 0; step < 100000 && kept.files.empty(); ++step) {
    clock += 20;
    if (step % 30 == 5) runner.action(0, GameAction::RotateCw, true, clock);
    if (step % 30 == 6) runner.action(0, GameAction::RotateCw, false, clock);
    if (step % 30 == 20) runner.action(0, GameAction::HardDrop, true, clock);
    if (step % 30 == 21) runner.action(0, GameAction::HardDrop, false, clock);
    runner.step(0.02f, clock, clock);
  }
  EXPECT_EQ(kept.files.size(), 1u);
  stats = kept.last;
  return kept.files.empty() ? std::string() : kept.files[0];
}

TEST(ReplayWatch, EndsAtTheRecordedScoreAtAnyFrameRateAndGivesThePlayersOptionsBack) {
  buildShapeTables();
  GameStatistics recorded;
  const std::string file = recordGame(recorded);
  ASSERT_FALSE(file.empty());
  ASSERT_GT(recorded.pieces, 5);
  for (const float frameDt : {1.0f / 144, 1.0f / 60, 1.0f / 24}) {
    Options player = defaultOptions();
    player.gravity = 0.125f;  // the player's own settings differ from the recorded ones
    player.gameStyle = static_cast<int>(enum_game_style::MouseOMania);
    const Options before = player;
    BillboardList billboards;
    Kept table;
    RunnerParts parts;
    parts.options = &player;
    parts.billboards = &billboards;
    parts.results = &table;
    parts.replays = &table;
    GameRunner runner(parts);
    auto reader = std::make_unique<ReplayReader>();
    ASSERT_EQ(reader->open(file), "");
    const Options recordedOptions = reader->header().options;
    ReplayWatch watch(runner, player);
    watch.start(std::move(reader));
    EXPECT_EQ(player.gameStyle, recordedOptions.gameStyle) << "the replay's options are in force";
    physics_dt = frameDt;
    int frames = 0;
    while (watch.step(frameDt) && frames < 1000000) ++frames;
    EXPECT_TRUE(watch.ended()) << frameDt;
    EXPECT_FLOAT_EQ(physics_dt, frameDt) << "the window's later stages keep the window's step";
    const GameStatistics& st = runner.session().arena.stats;
    EXPECT_EQ(st.score, recorded.score) << frameDt;
    EXPECT_EQ(st.lines, recorded.lines) << frameDt;
    EXPECT_EQ(st.pieces, recorded.pieces) << frameDt;
    EXPECT_EQ(st.duration, recorded.duration) << frameDt;
    // Normal speed: as many seconds of frames as the game took, give or take the closing and the end shown.
    EXPECT_NEAR(frames * frameDt, static_cast<float>(recorded.duration) + ReplayWatch::kEndShownSeconds, 6.0f) << frameDt;
    watch.stop();
    EXPECT_EQ(std::memcmp(&player, &before, sizeof player), 0) << "the player's options come back";
    EXPECT_EQ(table.results, 0) << "a watched game adds no row";
    EXPECT_TRUE(table.files.empty()) << "a watched game is not recorded";
  }
}

}  // namespace
