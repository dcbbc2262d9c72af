/*
 * Checks how squareScan welds filled areas of whole pieces into silver, gold and big golden
 * squares, and what each weld pays, announces and clears. Each case loads an arena from rows of
 * letters, one letter per piece, runs a single scan, then reads the stats, the rendered letters or
 * the recorded events. Cases that start from ready-made silvers must store the result of load in
 * index before they call rank.
 */
#include <gtest/gtest.h>

#include "../tile/arena_fixture.h"
#include "rules/clearing.h"
#include "rules/scoring.h"

namespace {

struct SquareFixture : ArenaFixture {
  SquareFixture() { arena.fallSpeed = -1.0f; }  // level 0: m = 12
  // Rewrites the color of the piece and of its blocks together, so both agree on the rank. The at
  // lookup throws for a letter that index does not hold.
  void rank(char letter, int r) {
    Piece& p = arena.pieces[static_cast<std::size_t>(index.at(letter))];
    p.color = r;
    for (Block& b : p.blocks) {
      b.color = r;
      b.flags &= ~colorClearable;
    }
  }
  std::map<char, int> index;
};

TEST(Squares, FourFlatIsWeldIntoOneSilverPiece) {
  SquareFixture f;
  f.load({"AAAA", "BBBB", "CCCC", "DDDD"});
  squareScan(f.arena);
  EXPECT_EQ(f.arena.stats.score, 96);
  EXPECT_EQ(f.arena.stats.silverSquares, 1);
  EXPECT_EQ(f.render(), (std::vector<std::string>(4, "aaaa")));
  int withBlocks = 0;
  for (const Piece& p : f.arena.pieces) withBlocks += !p.blocks.empty();
  EXPECT_EQ(withBlocks, 1);
  ASSERT_EQ(f.events.popups.size(), 1u);
  EXPECT_EQ(f.events.popups[0], " silver square (x8): +96");
  EXPECT_EQ(f.events.count(SoundEffect::Lines3), 1);
  EXPECT_EQ(f.billboards.items.size(), 16u * 5) << "five per cell, billboards option or not";
}

TEST(Squares, APieceCrossingTheBorderOrUnderControlSpoilsTheSquare) {
  SquareFixture f;
  // D reaches into column 4, so the four-by-four area holds only part of that piece.
  f.load({"AAAA.", "BBBB.", "CCCC.", "DDDDD"});
  squareScan(f.arena);
  EXPECT_EQ(f.arena.stats.silverSquares, 0);

  SquareFixture g;
  g.load({"AAAA", "BBBB", "CCCC", "DDDD"});
  // The layout is the one that welds in the first test, so the active piece alone prevents the
  // square.
  g.arena.pieces[1].active = 1;
  squareScan(g.arena);
  EXPECT_EQ(g.arena.stats.silverSquares, 0);
}

TEST(Squares, ASilverWithFilledAreaBesideItBecomesGoldInTheSameVisit) {
  SquareFixture f;
  f.load({"AAAAHHHH", "BBBBIIII", "CCCCJJJJ", "DDDDKKKK"});
  squareScan(f.arena);
  EXPECT_EQ(f.arena.stats.silverSquares, 1);
  EXPECT_EQ(f.arena.stats.goldSquares, 1);
  // The silver pays 96 and the gold 192, 288 in all, because one scan goes on from the first weld
  // to the second.
  EXPECT_EQ(f.arena.stats.score, 8 * 12 + 16 * 12);
  EXPECT_EQ(f.render(), (std::vector<std::string>(4, "bbbbbbbb")));
}

TEST(Squares, TwoSilversSideBySideBecomeGoldWithoutPayingSilverAgain) {
  SquareFixture f;
  f.index = f.load({"AAAABBBB", "AAAABBBB", "AAAABBBB", "AAAABBBB"});
  f.rank('A', kSilver);
  f.rank('B', kSilver);
  squareScan(f.arena);
  EXPECT_EQ(f.arena.stats.silverSquares, 0);
  EXPECT_EQ(f.arena.stats.goldSquares, 1);
  EXPECT_EQ(f.arena.stats.score, 16 * 12);
}

TEST(Squares, FourSilversInTwoByTwoBecomeGoldThenBigGolden) {
  SquareFixture f;
  std::vector<std::string> rows;
  for (int i = 0; i < 4; ++i) rows.push_back("CCCCDDDD");
  for (int i = 0; i < 4; ++i) rows.push_back("AAAABBBB");
  f.index = f.load(rows);
  for (char c : {'A', 'B', 'C', 'D'}) f.rank(c, kSilver);
  squareScan(f.arena);
  // Only one pair of silvers turns gold before the eight-by-eight area is welded, so the score is
  // 192 + 384 = 576.
  EXPECT_EQ(f.arena.stats.goldSquares, 1);
  EXPECT_EQ(f.arena.stats.bigGoldSquares, 1);
  EXPECT_EQ(f.arena.stats.score, 16 * 12 + 32 * 12);
  EXPECT_EQ(f.render(), (std::vector<std::string>(8, "cccccccc")));
  EXPECT_EQ(f.events.popups.back(), " BIG GOLDEN square (x32): +384");
  EXPECT_EQ(f.events.count(SoundEffect::Lines4), 1);
}

TEST(Squares, SquaresAreClearedFromTheClearArea) {
  // A silver covers 16 cells: an area of 16 still clears it, 17 asks for more than it has, and 0
  // turns clearing off.
  struct Case {
    int area;
    bool cleared;
  } cases[] = {{0, false}, {8, true}, {16, true}, {17, false}};
  for (const Case& c : cases) {
    SquareFixture f;
    f.options.squareClearArea = c.area;
    f.load({"AAAA", "BBBB", "CCCC", "DDDD"});
    squareScan(f.arena);
    // The conditional yields a copy, which the reference keeps alive; an empty cell gives a
    // default Block instead of a null dereference.
    const Block& b = f.arena.blockAt(f.arena.cell(0, 0)) ? *f.arena.blockAt(f.arena.cell(0, 0)) : Block{};
    EXPECT_EQ(b.dying != 0, c.cleared) << "area " << c.area;
    if (c.cleared) {
      EXPECT_FLOAT_EQ(b.clearTimer, 1.48f * 0.5f);
    }
  }
}

}  // namespace
