// Speed of the game core: one arena step on a busy arena, and whole games in the simulator.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "rules/game_styles.h"
#include "rules/session.h"
#include "s/random.h"
#include "simulator.h"
#include "stored/options.h"
#include "tile/control.h"
#include "tile/generator.h"
#include "tile/shapes.h"

namespace {

// A 20 x 32 arena holding about sixty settled pieces (column 19 kept free, so no row is full) and a falling player
// piece, under the Color style's rules (rows and colour lines of five). Warmed up until the colour lines the random
// fill made have gone and the rest has settled, so every measured step scans the same busy arena.
struct BusyArena {
  Options options = defaultOptions();
  BillboardList billboards;
  ArenaContext context;
  Arena arena;

  BusyArena() {
    std::cout.setstate(std::ios::failbit);  // the warm-up's clears log; not part of the measurement
    physics_dt = 0.02f;
    game_random::setState(1);
    buildShapeTables();
    applyGameStyle(options, static_cast<int>(enum_game_style::Color), 0);
    context.options = &options;
    context.billboards = &billboards;
    arena.context = &context;
    arena.rows = 32;
    arena.columns = 20;
    arena.grid.resize(32, 20);
    clearGrid(arena);
    PieceRules rules = pieceRulesFor(arena);
    for (int attempt = 0; attempt < 1000 && arena.pieces.size() < 60; ++attempt) {
      Piece p = makeShapePiece(game_random::draw() % 7, 0, 0, 0, rules);
      p.active = 0;
      int lo = static_cast<int>(-p.extentMin.x), hi = 18 - static_cast<int>(p.extentMax.x);
      p.pos.x = static_cast<float>(lo + game_random::draw() % (hi - lo + 1));
      p.pos.y = 29.0f;
      arena.pieces.push_back(p);
      hardDrop(arena.pieces.back(), arena, false);
      if (arena.pieces.back().pos.y + arena.pieces.back().extentMax.y > 26.0f) {
        arena.pieces.pop_back();
        continue;
      }
      placePiece(arena, arena.pieces.back());
    }
    PlayerPiece pp = makeShapePiece(2, 10, 30, 0, rules);
    arena.players.push_back(pp);
    rebuildGrid(arena);
    arena.fallSpeed = -1.0f;
    for (int i = 0; i < 2000; ++i) step();
    std::cout.clear();
  }
  void step() {
    PlayerPiece& pp = arena.players[0];
    pp.pos.y = 30.0f;  // keeps falling: never locks
    pp.landed = 0;
    arenaStep(arena, 0);
  }
};

void BM_BusyArenaStep(benchmark::State& state) {
  BusyArena b;
  int blocks = 0;
  for (const Piece& p : b.arena.pieces) blocks += static_cast<int>(p.blocks.size());
  for (auto _ : state) {
    b.step();
    benchmark::DoNotOptimize(b.arena.arenaAtRest);
  }
  state.counters["pieces"] = static_cast<double>(b.arena.pieces.size());
  state.counters["blocks"] = blocks;
}
BENCHMARK(BM_BusyArenaStep);

void runGames(benchmark::State& state, SimOptions o) {
  std::streambuf* old = std::cout.rdbuf(nullptr);  // the game's log is not part of the measurement
  std::int64_t steps = 0;
  for (auto _ : state) steps += runSimulation(o).steps;
  std::cout.rdbuf(old);
  std::cout.clear();
  state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_ClassicGameNoInput(benchmark::State& state) {
  SimOptions o;
  o.style = 0;
  runGames(state, o);
}
BENCHMARK(BM_ClassicGameNoInput)->Unit(benchmark::kMillisecond);

void BM_ClassicGameScripted(benchmark::State& state) {
  SimOptions o;
  o.style = 0;
  std::ifstream in(CUBELUNE_SOURCE_DIR "/tests/sim/classic_clears.input");
  o.inputs = parseSimInput(in);
  runGames(state, o);
}
BENCHMARK(BM_ClassicGameScripted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
