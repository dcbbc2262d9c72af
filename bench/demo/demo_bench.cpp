// The computer player's planning of one piece, and one gravity-gun search, on a busy Classic arena.
#include <benchmark/benchmark.h>

#include "fx/physics_dt.h"
#include "s/random.h"
#include "stored/options.h"
#include "tile/demo_player.h"
#include "tile/gravity_gun.h"
#include "tile/shapes.h"

namespace {

// A 10 x 20 arena whose lower twelve rows are about three quarters full of one-block pieces of four colours, with
// an L tetromino just entered above it.
struct BusyArena {
  Options options = defaultOptions();
  ArenaContext context;
  Arena arena;
  BusyArena() {
    physics_dt = 0.02f;
    buildShapeTables();
    options.gameStyle = 0;
    options.delLines = 1;
    options.delColors = 0;
    context.options = &options;
    arena.context = &context;
    arena.rows = 20;
    arena.columns = 10;
    arena.grid.resize(20, 10);
    game_random::setState(7);
    for (int row = 0; row < 12; ++row) {
      for (int column = 0; column < 10; ++column) {
        if (game_random::uniform() < 0.25f) continue;
        Piece p;
        p.pos = p.drawPos = Vec3f{static_cast<float>(column), static_cast<float>(row), 0.0f};
        p.landed = 1;
        Block b;
        b.color = 1 + game_random::draw() % 4;
        b.flags = lineClearable;
        p.blocks.push_back(b);
        computeExtent(p);
        arena.pieces.push_back(p);
      }
    }
    PieceRules rules;
    rules.flags = lineClearable;
    PlayerPiece pp = makeShapePiece(2, 4.0f, 20.0f, 0.0f, rules);
    arena.players.push_back(pp);
    rebuildGrid(arena);
  }
};

void BM_PlanPlacement(benchmark::State& state) {
  BusyArena busy;
  PlayerPiece& pp = busy.arena.players[0];
  for (auto _ : state) {
    DemoPlan plan = planPlacement(busy.arena, pp);
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanPlacement);

void BM_GunSearchFindingNothingToGrab(benchmark::State& state) {
  // The player's piece just above the stack; every piece below is still falling, so each step searches all the
  // columns of its reach down to row 0 and grabs nothing.
  BusyArena busy;
  PlayerPiece& pp = busy.arena.players[0];
  pp.pos.y = 13.0f;
  for (Piece& p : busy.arena.pieces) p.landed = 0;  // falling pieces are never grabbed: the search runs in full
  rebuildGrid(busy.arena);
  for (auto _ : state) {
    gunStep(busy.arena, pp);
    benchmark::DoNotOptimize(pp.grabbed);
  }
}
BENCHMARK(BM_GunSearchFindingNothingToGrab);

}  // namespace

BENCHMARK_MAIN();
