#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "input/game_runner.h"
#include "input/replay.h"
#include "rules/game_styles.h"
#include "s/crc32.h"
#include "s/random.h"
#include "score/highscore.h"
#include "stored/game_style.h"
#include "stored/options.h"
#include "tile/shapes.h"

// Real games for the server's replay check: recorded through the game's runner as the window records them.
namespace replay_fixture {

struct RecordedGame {
  std::string replay;
  GameStatistics stats;
  Options parameters;  // the options at the game's end (its variant)
};

// A Classic game dropped to its end with a turn now and then; `seed` varies the pieces, `change` the options the
// game starts with (after the style's preset).
inline RecordedGame playGame(std::uint32_t seed, const std::function<void(Options&)>& change = {}) {
  struct Sink : ReplaySink, GameResultSink {
    RecordedGame game;
    bool kept = false;
    void keepReplay(std::string bytes, const GameStatistics& s) override {
      game.replay = std::move(bytes);
      game.stats = s;
      kept = true;
    }
    void addScore(const GameStatistics&, const Options& p) override { game.parameters = p; }
  } sink;
  physics_dt = 0.02f;
  game_random::setState(1);
  buildShapeTables();
  game_random::setState(seed);
  Options options = defaultOptions();
  BillboardList billboards;
  RunnerParts parts;
  parts.options = &options;
  parts.billboards = &billboards;
  parts.replays = &sink;
  parts.results = &sink;
  GameRunner runner(parts);
  applyGameStyle(options, static_cast<int>(enum_game_style::Classic), 1);
  if (change) change(options);
  runner.newGame(false, 500, 500);
  std::int64_t clock = 500;
  for (int step = 0; step < 200000 && !sink.kept; ++step) {
    clock += 20;
    if (step % 30 == 5) runner.action(0, GameAction::RotateCw, true, clock);
    if (step % 30 == 6) runner.action(0, GameAction::RotateCw, false, clock);
    if (step % 30 == 20) runner.action(0, GameAction::HardDrop, true, clock);
    if (step % 30 == 21) runner.action(0, GameAction::HardDrop, false, clock);
    runner.step(0.02f, clock, clock);
  }
  return sink.game;
}

// The row the game makes of it, named and dated.
inline SCORE rowOf(const RecordedGame& game, const std::string& name, const LocalTime& when) {
  SCORE s = gameRecord(game.stats, game.parameters, when);
  setScoreName(s, name);
  return s;
}

// `replay` with its rules version replaced and its check value computed again.
inline std::string withRulesVersion(std::string replay, std::uint32_t version) {
  std::memcpy(replay.data() + 10, &version, 4);
  static std::uint32_t table[256];
  crc32Table(table);
  const std::uint32_t crc = crc32(replay.size() - 10, replay.data() + 10, table);
  std::memcpy(replay.data() + 6, &crc, 4);
  return replay;
}

}  // namespace replay_fixture
