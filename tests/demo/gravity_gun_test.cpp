#include "tile/gravity_gun.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "tile/control.h"
#include "tile/physics.h"

namespace {

// A 10 x 14 arena with `bottom` as its lowest row and a five-wide player piece in row 10, its origin at column 5
// (it reaches two columns to either side).
struct GunFixture : DemoFixture {
  std::map<char, int> index;
  GunFixture(const std::vector<std::string>& lowRows) {
    std::vector<std::string> rows(14 - lowRows.size(), "..........");
    rows.insert(rows.end(), lowRows.begin(), lowRows.end());
    index = load(rows);
    addPlayer({{5, 10}, {3, 10}, {4, 10}, {6, 10}, {7, 10}});
  }
  PlayerPiece& pp() { return arena.players[0]; }
  void pressGun() {
    actionPress(arena, 0, GameAction::GravityGun);
    updatePlayer(arena, pp());
  }
};

TEST(GravityGun, SearchesColumnsOutwardsWithinTheReach) {
  // Columns are tried in the order x, x, x+1, x-1, x+2, x-2 with x = 5; column 8 lies beyond the reach.
  struct Case {
    std::string bottom;
    char grabbed;  // '-' for nothing
  } cases[] = {
      {"....AB....", 'B'},  // x first
      {"....A.B...", 'B'},  // x+1 before x-1
      {"....A..B..", 'A'},  // x-1 before x+2
      {"...A...B..", 'B'},  // x+2 before x-2
      {"...B......", 'B'},  // x-2, the edge of the reach
      {"........A.", '-'},  // x+3: beyond it
      {"..........", '-'},
  };
  for (const Case& c : cases) {
    GunFixture f({c.bottom});
    f.pressGun();
    if (c.grabbed == '-') {
      EXPECT_EQ(f.pp().grabbed, kNoPiece) << c.bottom;
      continue;
    }
    ASSERT_EQ(f.pp().grabbed, f.index.at(c.grabbed)) << c.bottom;
    const Piece& p = f.arena.pieces[static_cast<std::size_t>(f.pp().grabbed)];
    EXPECT_EQ(p.pos.y, 8.0f) << "pulled up to row 9 under the player's piece, then held one row lower";
    EXPECT_EQ(p.falls, 0);
  }
}

TEST(GravityGun, LeavesFallingDyingAndPlayerPiecesAlone) {
  struct Case {
    const char* what;
    std::string bottom;
  } cases[] = {{"falling", ".....a...."}, {"dying", ".....A...."}, {"another player's", ".........."}};
  for (const Case& c : cases) {
    GunFixture f({c.bottom});
    if (std::string(c.what) == "dying") {
      Piece& p = f.arena.pieces[0];
      p.blocks[0].dying = 1;
      p.hasDyingBlocks = 1;
    }
    if (std::string(c.what) == "another player's") {
      f.addPlayer({{5, 0}});
      f.arena.players[1].landed = 1;
    }
    const std::vector<std::string> before = f.render();
    f.pressGun();
    EXPECT_EQ(f.pp().grabbed, kNoPiece) << c.what;
    EXPECT_EQ(f.render(), before) << c.what;
  }
}

TEST(GravityGun, HeldPieceFollowsTheFallAndTakesTheTurns) {
  GunFixture f({".....A....", ".....AA..."});
  f.pp().velocityY = -2.0f;
  f.pressGun();
  ASSERT_EQ(f.pp().grabbed, f.index.at('A'));
  Piece& held = f.arena.pieces[0];
  const float gap = f.pp().pos.y - held.pos.y;
  for (int step = 0; step < 20; ++step) {
    applyGravity(f.arena);
    pieceStep(held, f.arena);
    updatePlayer(f.arena, f.pp());
    rebuildGrid(f.arena);
    EXPECT_FALSE(held.landed) << "a held piece never counts as resting";
  }
  EXPECT_LT(f.pp().pos.y, 10.0f - 0.7f);
  EXPECT_NEAR(f.pp().pos.y - held.pos.y, gap, 1e-4);

  auto offsets = [](const Piece& p) {
    std::vector<std::pair<int, int>> out;
    for (const Block& b : p.blocks) out.push_back({b.offset.x, b.offset.y});
    return out;
  };
  const auto ownBefore = offsets(f.pp());
  const auto heldBefore = offsets(held);
  actionPress(f.arena, 0, GameAction::RotateCw);
  EXPECT_NE(offsets(held), heldBefore) << "the held piece turns";
  EXPECT_EQ(offsets(f.pp()), ownBefore) << "the player's own piece does not";

  // A side step moves the held piece first.
  const float heldX = held.pos.x;
  actionPress(f.arena, 0, GameAction::MoveLeft);
  EXPECT_EQ(held.pos.x, heldX - 1.0f);
}

TEST(GravityGun, ReleaseMidAirLetsTheHeldPieceFallFromItsSpeed) {
  GunFixture f({".....A...."});
  f.pp().velocityY = -3.0f;
  f.pressGun();
  ASSERT_NE(f.pp().grabbed, kNoPiece);
  Piece& held = f.arena.pieces[0];
  EXPECT_EQ(held.velocityY, -3.0f);
  actionRelease(f.arena, 0, GameAction::GravityGun);
  EXPECT_EQ(f.pp().grabbed, kNoPiece);
  EXPECT_EQ(held.falls, 1);
  applyGravity(f.arena);
  EXPECT_FLOAT_EQ(held.velocityY, -3.0f - f.options.gravity * 20.0f * 0.02f);
  const float y = held.pos.y;
  pieceStep(held, f.arena);
  EXPECT_LT(held.pos.y, y);
}

TEST(GravityGun, LockingThePlayersPieceDropsTheHeldOne) {
  GunFixture f({".....A...."});
  f.pp().velocityY = 0.0f;
  f.pressGun();
  ASSERT_NE(f.pp().grabbed, kNoPiece);
  hardDrop(f.pp(), f.arena, false);  // onto the held piece
  f.pp().lockTimer = 0.0f;
  updatePlayer(f.arena, f.pp());
  EXPECT_TRUE(f.pp().lockRequested);
  EXPECT_EQ(f.arena.pieces[0].falls, 1);
}

TEST(GravityGun, LetsGoOfAPieceThatLostItsBlocks) {
  GunFixture f({"..A..B...."});
  f.pressGun();
  ASSERT_EQ(f.pp().grabbed, f.index.at('B'));
  // The held piece is cleared away: the gun lets go instead of holding nothing (or another piece).
  for (Block& b : f.arena.pieces[1].blocks) killBlock(b);
  compact(f.arena.pieces[1]);
  updatePlayer(f.arena, f.pp());
  EXPECT_EQ(f.pp().grabbed, kNoPiece);
}

TEST(GravityGun, PieceBelowSkipsThePieceItselfAndEndsAtTheGrid) {
  GunFixture f({".....A....", ".....B...."});
  EXPECT_EQ(pieceBelow(f.arena, 5, f.pp()).index, f.index.at('A'));
  EXPECT_EQ(pieceBelow(f.arena, -1, f.pp()).index, kNoPiece);
  EXPECT_EQ(pieceBelow(f.arena, 10, f.pp()).index, kNoPiece);
  EXPECT_EQ(pieceBelow(f.arena, 0, f.pp()).index, kNoPiece);
}

}  // namespace
