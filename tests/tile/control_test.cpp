/*
 * Checks how player pieces enter the arena, step sideways, turn, drop and lock. Most tests build
 * an ArenaFixture, put a piece in place with addPlayer, call one control function or send key
 * actions, and compare positions, the rendered grid or the recorded sounds. Tests that need time
 * to pass call updatePlayer repeatedly, at 0.02 s per step. The grid has to match the pieces
 * before a move is tried, so hand-made changes to a piece's blocks are followed by rebuildGrid.
 */
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "tile/control.h"
#include "tile/generator.h"

namespace {

// A player's piece made of the given cells (absolute), added as player 0 and placed in the grid.
PlayerPiece& addPlayer(ArenaFixture& f, const std::vector<std::pair<int, int>>& cells, Vec3f pivot = {}) {
  PlayerPiece pp;
  // Assigns only the Piece part; the player's own fields keep their defaults until they are set
  // below.
  static_cast<Piece&>(pp) = ArenaFixture::makePiece(cells, 5, lineClearable, false);
  pp.pivot = pivot;
  pp.active = 1;
  pp.lockTimer = 0.4f;
  f.arena.players.push_back(pp);
  rebuildGrid(f.arena);
  return f.arena.players.back();
}

TEST(Control, NewPiecesSpawnCentredAboveTheArena) {
  struct Case {
    int shape;
    float x;
  } cases[] = {{0, 5}, {1, 5}, {2, 4}};
  for (const Case& c : cases) {
    ArenaFixture f;
    f.setSize(20, 10);
    // A player without blocks, so nothing has to be locked before the queued piece comes in.
    f.arena.players.push_back(PlayerPiece{});
    PieceGenerator g;
    g.queue.push_back(makeShapePiece(c.shape, 0, 0, 0, PieceRules{}));
    f.arena.generators.push_back(g);
    ASSERT_TRUE(spawnNext(f.arena, 0));
    const PlayerPiece& pp = f.arena.players[0];
    EXPECT_EQ(pp.pos.x, c.x) << "shape " << c.shape;
    EXPECT_EQ(pp.pos.y + pp.extentMin.y, 20.0f) << "lowest blocks in the first row above the arena";
    // The drawn position starts to the side: the leftmost block is first drawn at x = 11, right of
    // the last column, 9.
    EXPECT_EQ(pp.drawPos.x, 10.0f - pp.extentMin.x + 1.0f);
    EXPECT_TRUE(pp.active);
  }
}

TEST(Control, LockingAPieceThatReachesAboveTheTopFailsTheSpawn) {
  ArenaFixture f;
  f.setSize(4, 6);
  addPlayer(f, {{2, 3}});
  f.arena.players[0].pos.y = 4.0f;  // its block lies in row 4, above the arena
  PieceGenerator g;
  g.tileStyle = 0;
  initGenerator(g);
  f.arena.generators.push_back(g);
  // spawnNext first turns the player's current piece into an arena piece. Rows end at 3 here and
  // the block lies in row 4, so the result is false, yet the locked piece is kept.
  EXPECT_FALSE(spawnNext(f.arena, 0));
  EXPECT_EQ(f.arena.pieces.size(), 1u) << "the piece that ended the game stays";
}

TEST(Control, CooperativePiecesStartClearOfADividerWall) {
  // Player 2 of a 13-wide arena locked a piece at column 8; a divider wall fills column 6 to the top. A four-wide
  // piece at column 8 would reach the wall and lock on it above the arena; it starts one column further right.
  // A three-wide piece fits at column 8 and keeps it.
  struct Case {
    int shape;
    float x;
  } cases[] = {{0, 9}, {2, 8}};
  for (const Case& c : cases) {
    ArenaFixture f;
    f.setSize(20, 13);
    std::vector<std::pair<int, int>> wall;
    for (int r = 0; r < 20; ++r) wall.push_back({6, r});
    f.arena.pieces.push_back(ArenaFixture::makePiece(wall, 8, lineClearable, true));
    PlayerPiece p0, p1;
    // Player 0 has no blocks; it is there so that the piece under test belongs to index 1.
    p0.pos = {3, 15, 0};
    static_cast<Piece&>(p1) = ArenaFixture::makePiece({{8, 10}}, 5, lineClearable, false);
    p1.player = 1;
    f.arena.players = {p0, p1};
    for (int i = 0; i < 2; ++i) {
      PieceGenerator g;
      g.queue.push_back(makeShapePiece(c.shape, 0, 0, 0, PieceRules{}));
      f.arena.generators.push_back(g);
    }
    rebuildGrid(f.arena);
    ASSERT_TRUE(spawnNext(f.arena, 1));
    const PlayerPiece& pp = f.arena.players[1];
    EXPECT_EQ(pp.pos.x, c.x) << "shape " << c.shape;
    // The four-wide piece covers columns 6 to 9 when placed at 8, and 7 to 10 when placed at 9,
    // which clears the wall.
    for (const Block& b : pp.blocks) EXPECT_NE(pp.pos.x + b.offset.x, 6.0f) << "shape " << c.shape;
  }
}

TEST(Control, SidewaysStepsPushChainsUpToTheDepth) {
  struct Case {
    std::string row;
    int depth;
    bool moves;
    std::string after;
  } cases[] = {
      {".P11...", 2, true, "..P11.."},  // the neighbour and the one behind it
      {".P111..", 2, false, ".P111.."},  // a third piece stops the step
      {".P.11..", 0, true, "..P11.."},  // a free target needs no push
      {".P1....", 0, false, ".P1...."},  // depth 0 pushes nothing
      {"...P111", 5, false, "...P111"},  // the wall stops the chain
      {"....P1.", 1, true, ".....P1"},
  };
  for (const Case& c : cases) {
    ArenaFixture f;
    std::string arenaRow = c.row;
    int pcol = static_cast<int>(arenaRow.find('P'));
    // The P is cut out before loading, because load would turn the letter into an ordinary arena
    // piece; addPlayer puts it back as the player's.
    arenaRow[static_cast<std::size_t>(pcol)] = '.';
    f.load({arenaRow});
    f.options.pushDepth = c.depth;
    f.options.moveSound = 1;
    PlayerPiece& pp = addPlayer(f, {{pcol, 0}});
    stepRight(f.arena, pp);
    // There is no rebuildGrid between the step and this line, so stepRight itself must have
    // brought the grid up to date for the player and the pushed pieces.
    std::string got = f.render()[0];
    int newCol = static_cast<int>(pp.pos.x);
    EXPECT_EQ(got[static_cast<std::size_t>(newCol)], '5') << c.row;
    // Puts the P back so that the row can be compared as drawn: for ".P11..." the grid reads
    // "..511.." after the step and becomes "..P11..".
    got[static_cast<std::size_t>(newCol)] = 'P';
    EXPECT_EQ(got, c.after) << c.row << " depth " << c.depth;
    EXPECT_EQ(f.events.count(c.moves ? SoundEffect::Move : SoundEffect::CantMove), 1) << c.row;
  }
}

TEST(Control, APlayersStepPushesAnotherPlayersPiece) {
  ArenaFixture f;
  f.setSize(1, 5);
  f.options.pushDepth = 1;
  addPlayer(f, {{1, 0}});
  addPlayer(f, {{2, 0}});
  // Goes through the index, since the second addPlayer may have moved the first player in memory.
  stepRight(f.arena, f.arena.players[0]);
  EXPECT_EQ(f.arena.players[0].pos.x, 2.0f);
  EXPECT_EQ(f.arena.players[1].pos.x, 3.0f);
}

// The unkicked turn covers columns 2 to 4 of row 3. A block at (2,3) forces the kick to the right,
// to columns 3 to 5; one at (4,3) rules out both and leads to the left, to columns 1 to 3. Further
// blockers lead to one row up, one row down, and at last up and right together.
TEST(Control, RotationTriesTheKicksInTheirFixedOrder) {
  // A vertical three-block piece at column 3 turned clockwise becomes horizontal; blockers rule out the earlier
  // kicks one by one.
  struct Case {
    std::vector<std::pair<int, int>> blockers;
    float x, y;
  } cases[] = {
      {{}, 3, 3},
      {{{2, 3}}, 4, 3},
      {{{4, 3}}, 2, 3},
      {{{4, 3}, {1, 3}}, 3, 4},
      {{{4, 3}, {1, 3}, {2, 4}}, 3, 2},
      {{{4, 3}, {1, 3}, {2, 4}, {2, 2}}, 4, 4},
  };
  for (const Case& c : cases) {
    ArenaFixture f;
    std::vector<std::string> rows(7, ".......");
    // The text rows run from the top down, so arena row 4 is entry 6 - 4 = 2.
    for (auto [col, row] : c.blockers) rows[static_cast<std::size_t>(6 - row)][static_cast<std::size_t>(col)] = '1';
    f.load(rows);
    PlayerPiece& pp = addPlayer(f, {{3, 2}, {3, 3}, {3, 4}});
    // makePiece puts the position at the lowest block, with offsets 0, 1 and 2. Raising the
    // position by one and lowering the offsets by one gives -1, 0 and 1: the same cells, but
    // turning about the middle block.
    pp.pos.y = 3.0f;  // pivot block in the middle
    for (Block& b : pp.blocks) b.offset.y -= 1;
    computeExtent(pp);
    rebuildGrid(f.arena);
    ASSERT_TRUE(rotatePiece(pp, 2, -90.0f, f.arena)) << c.blockers.size() << " blockers";
    EXPECT_EQ(pp.pos.x, c.x) << c.blockers.size() << " blockers";
    EXPECT_EQ(pp.pos.y, c.y) << c.blockers.size() << " blockers";
    EXPECT_EQ(pp.extentMin.x, -1.0f);
    // The blocks have turned at once; spin keeps the angle for drawing, and pieceStep eases it
    // back to 0.
    EXPECT_EQ(pp.spin.z, -90.0f);
  }
}

TEST(Control, ARotationThatFitsNowhereIsUndone) {
  ArenaFixture f;
  // Only the middle column is free, so a horizontal three-block piece meets a blocker in each of
  // the rows 0 to 2, whichever kick is tried.
  f.load({"1.1",
          "1.1",
          "1.1"});
  PlayerPiece& pp = addPlayer(f, {{1, 0}, {1, 1}, {1, 2}});
  pp.pos.y = 1.0f;
  for (Block& b : pp.blocks) b.offset.y -= 1;
  rebuildGrid(f.arena);
  // Copied after the offsets were shifted, so that the comparison shows only what rotatePiece did.
  PlayerPiece before = pp;
  EXPECT_FALSE(rotatePiece(pp, 2, -90.0f, f.arena));
  EXPECT_EQ(pp.pos.x, before.pos.x);
  for (std::uint32_t i = 0; i < pp.blocks.size(); ++i) EXPECT_EQ(pp.blocks[i].offset.y, before.blocks[i].offset.y);
  EXPECT_EQ(pp.spin.z, 0.0f);
}

TEST(Control, TurnsAboutTheHorizontalAxesMirror) {
  Piece p = ArenaFixture::makePiece({{0, 0}, {1, 0}, {1, 1}}, 1, 0, true);
  // A half turn about axis 1 negates x and keeps y: block 1 goes from x = 1 to -1, while block 2
  // stays at y = 1. Axis 0 then negates y in the same way.
  turnBlocks(p, 1, 180.0f);  // left to right
  EXPECT_EQ(p.blocks[1].offset.x, -1);
  EXPECT_EQ(p.blocks[2].offset.y, 1);
  turnBlocks(p, 0, 180.0f);  // top to bottom
  EXPECT_EQ(p.blocks[2].offset.y, -1);
  for (const Block& b : p.blocks) EXPECT_EQ(b.offset.z, 0);
}

// A ten-row, four-column arena with a two-block player piece at row 8, falling at one cell per
// second. pp points into arena.players, so adding another player to this fixture may leave it
// dangling.
struct DropFixture : ArenaFixture {
  PlayerPiece* pp = nullptr;
  DropFixture() {
    setSize(10, 4);
    pp = &addPlayer(*this, {{1, 8}, {2, 8}});
    pp->velocityY = -1.0f;
  }
  // Runs the player's update until the lock is requested; returns the number of steps, or -1.
  int stepsUntilLock(int limit = 100) {
    for (int i = 1; i <= limit; ++i) {
      updatePlayer(arena, *pp);
      if (pp->lockRequested) return i;
    }
    return -1;
  }
};

TEST(Control, HardDropLocksAtOnceAndGravityDropOnTheSecondPress) {
  DropFixture f;
  f.options.billboards = 1;
  actionPress(f.arena, 0, GameAction::HardDrop);
  EXPECT_EQ(f.pp->pos.y, 0.0f);
  EXPECT_TRUE(f.pp->lockRequested);
  EXPECT_EQ(f.pp->lockTimer, 0.0f);
  EXPECT_EQ(f.arena.landings, 1);
  // Rows 8 down to 0 are nine rows; times two columns and six each, that makes 108.
  EXPECT_EQ(f.billboards.items.size(), 9u * 2 * 6) << "six per column and row passed, start row included";

  DropFixture g;
  actionPress(g.arena, 0, GameAction::GravityDrop);
  // The first press only sets the flag; the piece is still in row 8 until the second press brings
  // it down and locks it.
  EXPECT_TRUE(g.pp->gravityDrop);
  EXPECT_FALSE(g.pp->lockRequested);
  EXPECT_EQ(g.pp->pos.y, 8.0f);
  actionPress(g.arena, 0, GameAction::GravityDrop);
  EXPECT_TRUE(g.pp->lockRequested);
  EXPECT_EQ(g.pp->pos.y, 0.0f);
}

TEST(Control, SonicDropLeavesTheLockDelayAndASecondPressLocks) {
  DropFixture f;
  actionPress(f.arena, 0, GameAction::SonicDrop);
  EXPECT_EQ(f.pp->pos.y, 0.0f);
  EXPECT_FALSE(f.pp->lockRequested);
  int steps = f.stepsUntilLock();
  // 0.4 / 0.02 gives 20 steps; one more is allowed because repeated float subtraction may leave a
  // tiny rest.
  EXPECT_GE(steps, 20);
  EXPECT_LE(steps, 21) << "0.4 s at 0.02 s per step";
  EXPECT_EQ(f.events.count(SoundEffect::Lock), 1);

  DropFixture g;
  actionPress(g.arena, 0, GameAction::SonicDrop);
  // A part of the delay is left on purpose, so that the 0 below can only come from the second
  // press.
  g.pp->lockTimer = 0.3f;
  actionPress(g.arena, 0, GameAction::SonicDrop);
  EXPECT_TRUE(g.pp->lockRequested);
  EXPECT_EQ(g.pp->lockTimer, 0.0f);
}

TEST(Control, TheLockDelayRestartsWhenThePieceFallsAgain) {
  DropFixture f;
  f.options.playerSettings[0].lockDelay = 0.1f;
  actionPress(f.arena, 0, GameAction::SonicDrop);
  f.pp->pos.y = 1.0f;  // lifted: it falls again before resting
  f.pp->landed = 0;
  f.pp->velocityY = -1.0f;
  updatePlayer(f.arena, *f.pp);
  // The timer had started at 0.4, so 0.1 shows that falling again reloads it from the player's
  // settings.
  EXPECT_FLOAT_EQ(f.pp->lockTimer, 0.1f);
  // The delay alone takes five steps, and the rest of the fall comes on top.
  EXPECT_GT(f.stepsUntilLock(), 5);
}

TEST(Control, SoftDropFallsAtTwentyFiveCellsPerSecond) {
  DropFixture f;
  actionPress(f.arena, 0, GameAction::MoveDown);
  updatePlayer(f.arena, *f.pp);
  EXPECT_EQ(f.pp->velocityY, -25.0f);
  // 25 cells per second x 0.02 s is half a cell, from 8 to 7.5.
  EXPECT_FLOAT_EQ(f.pp->pos.y, 7.5f);
  actionRelease(f.arena, 0, GameAction::MoveDown);
  EXPECT_FALSE(f.pp->softDrop);
}

TEST(Control, HeldSidewaysKeysRepeatAfterTheDelay) {
  ArenaFixture f;
  f.setSize(2, 20);
  PlayerPiece& pp = addPlayer(f, {{0, 1}});
  f.options.keyDelayMs = 150;
  f.options.keyRepeatMs = 80;
  f.arena.clockMs = 1000;
  actionPress(f.arena, 0, GameAction::MoveRight);
  EXPECT_EQ(pp.pos.x, 1.0f);
  actionPress(f.arena, 0, GameAction::MoveRight);  // still held: no second step
  EXPECT_EQ(pp.pos.x, 1.0f);
  std::vector<int> moves;
  for (int step = 1; step <= 20; ++step) {
    // Key repeat goes by the arena clock, which the test moves on by 20 ms per step before each
    // update.
    f.arena.clockMs = 1000 + 20 * step;
    float before = pp.pos.x;
    updatePlayer(f.arena, pp);
    if (pp.pos.x != before) moves.push_back(step);
  }
  // Step 7 is at 140 ms and step 8 at 160 ms, the first beyond 150. Step 12 is then exactly 80 ms
  // later, which is not enough, so the repeat comes at step 13 and the next at step 18.
  EXPECT_EQ(moves, (std::vector<int>{8, 13, 18})) << "after more than 150 ms, then more than 80 ms each";
  actionRelease(f.arena, 0, GameAction::MoveRight);
  EXPECT_FALSE(f.options.playerSettings[0].rightTimer.armed());
}

TEST(Control, FarMovesStopAtTheWallWithoutPushing) {
  ArenaFixture f;
  f.load({"......1."});
  PlayerPiece& pp = addPlayer(f, {{1, 0}});
  actionPress(f.arena, 0, GameAction::MoveFarRight);
  // The piece stops next to the block in column 6, although column 7 behind it is free.
  EXPECT_EQ(pp.pos.x, 5.0f);
  actionPress(f.arena, 0, GameAction::MoveFarLeft);
  EXPECT_EQ(pp.pos.x, 0.0f);
  // Each far move ends with one blocked step, which gives one sound per press.
  EXPECT_EQ(f.events.count(SoundEffect::CantMove), 2);
}

}  // namespace
