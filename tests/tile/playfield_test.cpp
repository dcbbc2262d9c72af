/*
 * Checks the basic operations on the grid and on single pieces: placing, testing for room,
 * rebuilding, compacting and the settled state. Pieces come from pieceAt or from the fixture's
 * text rows, and the results are read back through the arena's cells.
 */
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "tile/arena.h"

namespace {

// Takes the offsets as they are, unlike makePiece, which counts them from the lowest and leftmost
// cell. The tests can thus choose both position and block order.
Piece pieceAt(std::vector<Vec3i> offsets, float x, float y) {
  Piece p;
  p.pos = Vec3f{x, y, 0.0f};
  for (Vec3i o : offsets) {
    Block b;
    b.offset = o;
    p.blocks.push_back(b);
  }
  computeExtent(p);
  return p;
}

TEST(Playfield, PlacingAboveTheTopWritesInsideBlocksAndReportsFalse) {
  ArenaFixture f;
  f.setSize(4, 4);
  f.arena.pieces.push_back(pieceAt({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 1, 2));
  // The blocks lie in rows 2, 3 and 4 of a four-row arena: two are written, and the third makes
  // the result false.
  EXPECT_FALSE(placePiece(f.arena, f.arena.pieces[0]));
  EXPECT_EQ(f.arena.blockAt(f.arena.cell(1, 2)), &f.arena.pieces[0].blocks[0]);
  EXPECT_EQ(f.arena.blockAt(f.arena.cell(1, 3)), &f.arena.pieces[0].blocks[1]);
  f.arena.pieces.push_back(pieceAt({{0, 0, 0}}, 2, 0));
  EXPECT_TRUE(placePiece(f.arena, f.arena.pieces[1]));
}

TEST(Playfield, FitsTreatsAboveTheTopAsOpenAndTheOtherSidesAsClosed) {
  ArenaFixture f;
  f.load({"....",
          "....",
          "AA..",
          "AA.."});
  Piece p = pieceAt({{0, 0, 0}, {0, 1, 0}}, 0, 0);
  EXPECT_TRUE(fits(f.arena, p, 2.0f, 3.0f)) << "upper block above the top row is free";
  EXPECT_TRUE(fits(f.arena, p, 0.0f, 2.0f));
  EXPECT_FALSE(fits(f.arena, p, 0.0f, 1.5f)) << "1.5 rounds down into the piece below";
  EXPECT_FALSE(fits(f.arena, p, -0.5f, 2.0f)) << "-0.5 rounds down to column -1";
  EXPECT_FALSE(fits(f.arena, p, 4.0f, 2.0f));
  EXPECT_FALSE(fits(f.arena, p, 2.0f, -0.5f));
  EXPECT_TRUE(fits(f.arena, p, 2.0f, 0.5f)) << "0.5 tests row 0";
  // A piece never collides with its own cells.
  EXPECT_TRUE(fits(f.arena, f.arena.pieces[0], 0.0f, 0.4f));
  Piece empty;
  // With no blocks there is nothing to collide, so even a place outside the arena fits.
  EXPECT_TRUE(fits(f.arena, empty, -5.0f, -5.0f));
  EXPECT_EQ(empty.extentMin.x, 0.0f);
  EXPECT_EQ(empty.extentMax.y, 0.0f);
}

TEST(Playfield, TheLastPlacedPieceWinsASharedCell) {
  ArenaFixture f;
  f.setSize(2, 2);
  f.arena.pieces.push_back(pieceAt({{0, 0, 0}}, 0, 0));
  f.arena.pieces.push_back(pieceAt({{0, 0, 0}}, 0, 0));
  // Pieces are placed in index order, so the later one overwrites the cell.
  rebuildGrid(f.arena);
  EXPECT_EQ(f.arena.pieceAt(f.arena.cell(0, 0)), &f.arena.pieces[1]);
}

TEST(Playfield, CompactionMovesTheLastBlockIntoEachHole) {
  Piece p = pieceAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}}, 0, 0);
  p.blocks[0].alive = 0;
  p.blocks[2].alive = 0;
  p.blocks[3].dying = 1;
  // Block 4 moves into hole 0, then block 3 into hole 2, which leaves the old blocks 4, 1 and 3.
  // Block 3 is dying but still alive, so it is kept and sets the flag.
  EXPECT_TRUE(compact(p));
  ASSERT_EQ(p.blocks.size(), 3u);
  EXPECT_EQ(p.blocks[0].offset.x, 4);
  EXPECT_EQ(p.blocks[1].offset.x, 1);
  EXPECT_EQ(p.blocks[2].offset.x, 3);
  EXPECT_TRUE(p.hasDyingBlocks);
  EXPECT_EQ(p.extentMin.x, 1.0f);
  EXPECT_EQ(p.extentMax.y, 1.0f);
}

TEST(Playfield, SettledNeedsBlocksLandedInactiveAndNoDyingBlock) {
  Piece p = pieceAt({{0, 0, 0}}, 0, 0);
  EXPECT_FALSE(isSettled(p));
  p.landed = 1;
  EXPECT_TRUE(isSettled(p));
  p.active = 1;
  EXPECT_FALSE(isSettled(p));
  // Each condition is put back before the next is broken, so that each refusal has a single cause.
  p.active = 0;
  p.hasDyingBlocks = 1;
  EXPECT_FALSE(isSettled(p));
  p.hasDyingBlocks = 0;
  p.blocks.clear();
  EXPECT_FALSE(isSettled(p));
}

}  // namespace
