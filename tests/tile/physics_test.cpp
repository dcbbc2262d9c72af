/*
 * Checks what happens to pieces between player moves: falling and landing, easing of the drawn
 * position, fading blocks, splitting after a clear, removal of empty pieces, landing sounds and
 * the game-over explosions. The tests set up pieces by hand in an ArenaFixture and call single
 * physics functions, mostly in small loops of 0.02 s steps. Landings are counted in
 * arena.landings, which landingSound turns into one sound and resets.
 */
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "tile/physics.h"

namespace {

TEST(Physics, FastPiecesFallInSubStepsAndNeverPassABlock) {
  ArenaFixture f;
  std::vector<std::string> rows(20, "...");
  // Text rows run from the top down, so entry 19 - 5 = 14 is arena row 5 and the falling piece
  // must rest in row 6.
  rows[19 - 5] = ".1.";
  f.load(rows);
  Piece p = ArenaFixture::makePiece({{1, 15}}, 2, 0, false);
  f.arena.pieces.push_back(p);
  Piece& fall = f.arena.pieces.back();
  for (int i = 0; i < 40; ++i) {
    // Set again in each round, because being stopped sets the velocity to 0. The nine cells take
    // about 15 steps, and the rest press the piece against the block.
    fall.velocityY = -30.0f;  // 0.6 cells per step
    pieceStep(fall, f.arena);
    ASSERT_GE(fall.pos.y, 6.0f) << "step " << i;
  }
  EXPECT_EQ(fall.pos.y, 6.0f);
  EXPECT_TRUE(fall.landed);
  // Pressing on after the landing must not count it again.
  EXPECT_EQ(f.arena.landings, 1);
}

TEST(Physics, ABlockedPieceSinksIntoItsRowAndSnapsBelowTheTolerance) {
  ArenaFixture f;
  f.load({"..",
          "..",
          "..",
          "1.",  // row 4
          "..",
          "..",
          "..",
          ".."});
  f.arena.pieces.push_back(ArenaFixture::makePiece({{0, 5}}, 2, 0, false));
  Piece& p = f.arena.pieces.back();
  p.pos.y = 5.3f;
  p.velocityY = -30.0f;
  pieceStep(p, f.arena);
  // The step of 0.6 cells does not fit above the block in row 4, so the gap over row 5 only
  // shrinks from 0.3 to 0.12. The piece is stopped but still too high to snap, so it has not
  // landed yet.
  EXPECT_NEAR(p.pos.y, 5.12f, 1e-5);
  EXPECT_EQ(p.velocityY, 0.0f);
  EXPECT_FALSE(p.landed);
  EXPECT_EQ(f.arena.landings, 0);
  int steps = 0;
  while (!p.landed && steps < 20) {
    // The velocity was set to 0 by the block, so gravity has to get the piece moving again.
    applyGravity(f.arena);
    pieceStep(p, f.arena);
    ++steps;
  }
  EXPECT_EQ(p.pos.y, 5.0f);
  EXPECT_EQ(f.arena.landings, 1);
}

TEST(Physics, EasingClosesThirtyPercentPerStepOrJumps) {
  ArenaFixture f;
  f.setSize(4, 12);
  f.arena.pieces.push_back(ArenaFixture::makePiece({{10, 0}}, 2, 0, true));
  Piece& p = f.arena.pieces.back();
  p.drawPos.x = 0.0f;
  p.spin.z = 90.0f;
  pieceStep(p, f.arena);
  // 30% of the way from 0 to 10 is 3, and a spin of 90 keeps 70%, which is 63.
  EXPECT_FLOAT_EQ(p.drawPos.x, 3.0f);
  EXPECT_FLOAT_EQ(p.spin.z, 63.0f);
  f.options.smoothMovement = 0;
  pieceStep(p, f.arena);
  EXPECT_EQ(p.drawPos.x, 10.0f);
  EXPECT_EQ(p.spin.z, 0.0f);
}

TEST(Physics, DyingBlocksDisappearTheStepAfterTheirTimerRanOut) {
  ArenaFixture f;
  f.load({"AA"});
  Piece& p = f.arena.pieces[0];
  markBlockDying(p.blocks[1], 0.05f);
  int steps = 0;
  while (p.blocks[1].alive && steps < 10) {
    pieceStep(p, f.arena);
    ++steps;
  }
  // The timer goes from 0.05 to 0.03, 0.01 and below 0; the following step clears alive.
  EXPECT_EQ(steps, 4) << "0.05 s: three steps to run out, gone in the fourth";
  // The flag stays set although the block is gone, which keeps the piece from counting as settled.
  EXPECT_TRUE(p.hasDyingBlocks);
  EXPECT_FALSE(isSettled(p));
}

// Builds a one-column piece in column 0. The caller's order matters, since the first row listed
// becomes block 0.
Piece column(std::vector<int> rows) {
  std::vector<std::pair<int, int>> cells;
  for (int r : rows) cells.push_back({0, r});
  Piece p = ArenaFixture::makePiece(cells, 3, 0, true);
  // makePiece sorts nothing: block i is the i-th listed row.
  return p;
}

TEST(Physics, SplittingKeepsThePartWithBlockZero) {
  for (bool blockZeroAtTop : {false, true}) {
    std::vector<int> rows = blockZeroAtTop ? std::vector<int>{4, 3, 2, 1, 0} : std::vector<int>{0, 1, 2, 3, 4};
    Piece p = column(rows);
    p.blocks[2].alive = 0;  // the middle row is cleared
    // Filling the hole with the last block reorders the rest: rows 0, 1, 2, 3, 4 without 2 become
    // 0, 1, 4, 3. Block 0 stays first, and its part is the one kept.
    compact(p);
    Piece part;
    ASSERT_TRUE(splitPiece(p, part));
    ASSERT_EQ(p.blocks.size(), 2u);
    ASSERT_EQ(part.blocks.size(), 2u);
    int keptRow = p.blocks[0].offset.y;
    EXPECT_EQ(keptRow < 2, !blockZeroAtTop) << "the kept part holds the old block 0";
    EXPECT_FALSE(p.needsSplit);
    // The part cut off may itself consist of several pieces, so it stays flagged for another
    // check.
    EXPECT_TRUE(part.needsSplit);
    EXPECT_EQ(part.pos.x, p.pos.x) << "both keep the old position";
    Piece again;
    EXPECT_FALSE(splitPiece(part, again)) << "a whole piece does not split";
  }
}

TEST(Physics, ThreePartsNeedTwoSplitPasses) {
  ArenaFixture f;
  f.setSize(6, 2);
  f.arena.pieces.push_back(column({0, 1, 2, 3, 4}));
  // Without rows 1 and 3, the single blocks in rows 0, 2 and 4 no longer touch.
  f.arena.pieces[0].blocks[1].alive = 0;
  f.arena.pieces[0].blocks[3].alive = 0;
  rebuildGrid(f.arena);  // compacts and flags the split
  EXPECT_TRUE(splitPass(f.arena));
  // One pass cuts a piece only once: the part with block 0 stays, and the other two blocks leave
  // together as one new piece.
  EXPECT_EQ(f.arena.newPieces.size(), 1u);
  for (Piece& p : f.arena.newPieces) f.arena.pieces.push_back(p);
  // splitPass leaves its parts in newPieces, and the caller moves them over. Without clearing the
  // list, the same parts would be added again after the next pass.
  f.arena.newPieces.clear();
  EXPECT_TRUE(splitPass(f.arena));
  for (Piece& p : f.arena.newPieces) f.arena.pieces.push_back(p);
  f.arena.newPieces.clear();
  EXPECT_FALSE(splitPass(f.arena));
  ASSERT_EQ(f.arena.pieces.size(), 3u);
  for (const Piece& p : f.arena.pieces) EXPECT_EQ(p.blocks.size(), 1u);
}

TEST(Physics, RemovingEmptyPiecesRenumbersTheGrid) {
  ArenaFixture f;
  f.load({"123"});
  f.arena.pieces[1].blocks.clear();
  f.arena.players.push_back(PlayerPiece{});
  f.arena.players[0].grabbed = 2;
  removeEmptyPieces(f.arena);
  ASSERT_EQ(f.arena.pieces.size(), 2u);
  // The piece at index 2 moves down to index 1, so its grid cell and the player's grabbed index
  // must follow.
  EXPECT_EQ(f.arena.pieceAt(f.arena.cell(2, 0)), &f.arena.pieces[1]);
  EXPECT_EQ(f.arena.blockAt(f.arena.cell(2, 0))->color, 3);
  EXPECT_TRUE(f.arena.cell(1, 0).empty());
  EXPECT_EQ(f.arena.players[0].grabbed, 1);
}

TEST(Physics, OneLandingSoundPerStepByCount) {
  struct Case {
    int landings;
    SoundEffect sound;
    float gain;
  } cases[] = {{1, SoundEffect::Drop1, 0.4f}, {2, SoundEffect::Drop2, 0.6f}, {6, SoundEffect::Drop2, 0.6f},
               {7, SoundEffect::Drop3, 0.8f}};
  for (const Case& c : cases) {
    ArenaFixture f;
    f.arena.landings = c.landings;
    landingSound(f.arena);
    ASSERT_EQ(f.events.sounds.size(), 1u);
    EXPECT_EQ(f.events.sounds[0].id, c.sound);
    EXPECT_EQ(f.events.sounds[0].gain, c.gain);
    // The count starts again at 0, so that the next step does not repeat the sound.
    EXPECT_EQ(f.arena.landings, 0);
  }
  ArenaFixture none;
  landingSound(none.arena);
  EXPECT_TRUE(none.events.sounds.empty());
}

TEST(Physics, GameOverBlowsUpTheFirstPieceEverySevenSteps) {
  ArenaFixture f;
  f.load({"A.B.C"});
  f.arena.explodeTimer = 0.02f;
  std::vector<int> explosions;
  int step = 0;
  while (gameOverStep(f.arena) && step < 100) {
    ++step;
    // An explosion shows up as one more Flashbulb sound than steps noted so far.
    if (f.events.count(SoundEffect::Flashbulb) > static_cast<int>(explosions.size())) explosions.push_back(step);
  }
  // Seven steps of 0.02 s make 0.14 s between explosions.
  EXPECT_EQ(explosions, (std::vector<int>{3, 10, 17}));
  EXPECT_TRUE(f.arena.pieces.empty());
  EXPECT_LT(step, 25) << "ends in the first step that finds the arena empty";
  EXPECT_FALSE(f.arena.effects.empty());
  EXPECT_EQ(f.billboards.items.size(), 3u * 4) << "effectAmount 20 x 0.2 per block";
}

}  // namespace
