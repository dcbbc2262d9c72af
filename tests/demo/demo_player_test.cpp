#include "tile/demo_player.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "stored/game_style.h"
#include "tile/control.h"

namespace {

std::vector<std::string> emptyRows(int rows, int columns) {
  return std::vector<std::string>(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), '.'));
}

void classic(Options& o) {
  o.gameStyle = static_cast<int>(enum_game_style::Classic);
  o.delColors = 0;
  o.delLines = 1;
}

TEST(DemoPlayer, TickPeriodFollowsTheStartLevel) {
  struct Case {
    int startLevel;
    int ticksIn2s;  // steps of 20 ms, clock 20 .. 2000
  } cases[] = {{0, 9}, {5, 16}, {12, 100}, {20, 100}};
  for (const Case& c : cases) {
    DemoFixture f;
    f.load(emptyRows(20, 10));
    f.options.startLevel = c.startLevel;
    PlayerPiece& pp = f.addPlayer({{4, 10}});
    DemoState s;
    s.rotationsLeft = 1000;  // every tick spends one
    for (int step = 1; step <= 100; ++step) {
      f.arena.clockMs = step * 20;
      demoStep(f.arena, s, pp);
    }
    EXPECT_EQ(1000 - s.rotationsLeft, c.ticksIn2s) << "start level " << c.startLevel;
  }
  EXPECT_FLOAT_EQ(demoTickMs(0), 200.0f);
  EXPECT_EQ(demoTickMs(12), 0.0f);
}

TEST(DemoPlayer, EvaluateScoresEachStyle) {
  // A three-block candidate in the bottom row next to a block of its colour, under another one of its colour:
  // height 3 x 4 = 12, contact 1 (the left neighbour; below and beyond the wall count nothing), colour 2 + 1 + 2 + 1
  // = 6, and it completes row 0 with three of its blocks.
  struct Case {
    enum_game_style style;
    int delColors, delLines;
    float score;
  } cases[] = {
      {enum_game_style::Classic, 0, 1, 1 + 5 * 12 + 150},
      {enum_game_style::Classic, 0, 0, 1 + 5 * 12},
      {enum_game_style::Color, 1, 1, 1 + 6 + 5 * 12 + 150},
      {enum_game_style::Coloris, 1, 0, 2 * 6 + 1 + 12},
      {enum_game_style::Fuse, 0, 0, 2 * 6 + 12},
  };
  for (const Case& c : cases) {
    DemoFixture f;
    f.load({"....", "....", "..3.", "3..."});
    f.options.gameStyle = static_cast<int>(c.style);
    f.options.delColors = static_cast<std::uint8_t>(c.delColors);
    f.options.delLines = static_cast<std::uint8_t>(c.delLines);
    Piece candidate = DemoFixture::makePiece({{1, 0}, {2, 0}, {3, 0}}, 3, false);
    EXPECT_EQ(evaluate(f.arena, candidate), c.score) << "style " << static_cast<int>(c.style);
  }
}

TEST(DemoPlayer, PlannerPrefersEarlierCandidatesOnTies) {
  // A one-block piece at column 4 over a floor with one-cell wells: every turn leaves it where it is, so equal
  // scores must keep turn 0; between equal wells the walk to the right comes first.
  struct Case {
    std::string floor;
    float column;
  } cases[] = {
      {"11.1111.11", 7},  // wells at x+3 and x-2: both equal, the right one is found first
      {"1.11111111", 1},  // only to the left
      {"1111111111", 4},  // all equal: the start position
  };
  for (const Case& c : cases) {
    DemoFixture f;
    classic(f.options);
    std::vector<std::string> rows = emptyRows(9, 10);
    rows.push_back(c.floor);
    f.load(rows);
    PlayerPiece& pp = f.addPlayer({{4, 8}});
    const std::vector<std::string> before = f.render();
    DemoPlan plan = planPlacement(f.arena, pp);
    EXPECT_EQ(plan.column, c.column) << c.floor;
    EXPECT_EQ(plan.turns, 0.0f) << c.floor;
    EXPECT_EQ(plan.unused, 0.0f);
    EXPECT_EQ(f.render(), before) << "planning leaves the grid as it was";
    EXPECT_EQ(f.arena.landings, 0);
    EXPECT_EQ(pp.pos.y, 8.0f);
  }
}

TEST(DemoPlayer, PlansAndCarriesOutATurnIntoAWell) {
  // A horizontal I over a floor four rows deep with a one-column well at column 7: upright in the well it fills
  // four rows at once.
  DemoFixture f;
  classic(f.options);
  std::vector<std::string> rows = emptyRows(10, 10);
  for (int i = 0; i < 4; ++i) rows.push_back("1111111.11");
  f.load(rows);
  PlayerPiece& pp = f.addPlayer({{3, 12}, {4, 12}, {5, 12}, {6, 12}});
  DemoState s;
  s.dropStarted = 1;
  f.arena.clockMs = 1000;
  demoStep(f.arena, s, pp);  // plans
  EXPECT_EQ(s.dropStarted, 0);
  EXPECT_EQ(s.rotationsLeft, 1);
  EXPECT_EQ(s.movesLeft, 4);
  EXPECT_EQ(s.direction, 1);
  for (int t = 2; t <= 7; ++t) {
    f.arena.clockMs = 1000 * t;
    demoStep(f.arena, s, pp);  // one turn, four steps, then the drop
  }
  EXPECT_TRUE(pp.gravityDrop);
  hardDrop(pp, f.arena, false);
  for (const Block& b : pp.blocks) EXPECT_EQ(blockColumn(pp, b), 7);
  EXPECT_EQ(pp.pos.y, 3.0f) << "its lowest block in row 0";
}

TEST(DemoPlayer, NoPositiveScoreMeansColumnZeroWithoutTurns) {
  // A full arena: every placement stays above the top, and the Fuse score (2A + H) is never above 0.
  DemoFixture f;
  f.options.gameStyle = static_cast<int>(enum_game_style::Fuse);
  f.load({"1212", "2121"});
  PlayerPiece& pp = f.addPlayer({{2, 2}, {2, 3}, {2, 4}}, 5);
  DemoPlan plan = planPlacement(f.arena, pp);
  EXPECT_EQ(plan.column, 0.0f);
  EXPECT_EQ(plan.turns, 0.0f);
}

TEST(DemoPlayer, ABlockedMoveIsSkippedAndThePieceDropsWhereItIs) {
  DemoFixture f;
  classic(f.options);
  std::vector<std::string> rows = emptyRows(10, 10);
  rows[3] = ".....1....";  // row 6, right next to the piece
  f.load(rows);
  PlayerPiece& pp = f.addPlayer({{4, 6}});
  DemoState s;
  s.dropStarted = 0;
  s.movesLeft = 2;
  s.direction = 1;
  for (int t = 1; t <= 2; ++t) {
    f.arena.clockMs = 1000 * t;
    demoStep(f.arena, s, pp);
    EXPECT_EQ(pp.pos.x, 4.0f) << "tick " << t;
    EXPECT_FALSE(pp.gravityDrop);
  }
  EXPECT_EQ(s.movesLeft, 0);
  f.arena.clockMs = 3000;
  demoStep(f.arena, s, pp);
  EXPECT_TRUE(pp.gravityDrop);
  EXPECT_EQ(s.dropStarted, 1);
}

TEST(DemoPlayer, WaitsForTheArenaToComeToRestBeforePlanning) {
  DemoFixture f;
  classic(f.options);
  f.load(emptyRows(10, 10));
  PlayerPiece& pp = f.addPlayer({{4, 8}});
  DemoState s;
  f.arena.arenaAtRest = 0;
  f.arena.clockMs = 1000;
  demoStep(f.arena, s, pp);
  EXPECT_EQ(s.dropStarted, 1) << "no plan while pieces still fall";
  EXPECT_EQ(s.lastTick, 1000);
  f.arena.arenaAtRest = 1;
  f.arena.clockMs = 2000;
  demoStep(f.arena, s, pp);
  EXPECT_EQ(s.dropStarted, 0) << "planned";
}

}  // namespace
