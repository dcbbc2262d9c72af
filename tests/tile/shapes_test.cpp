/*
 * Checks that shape tables, grown pieces and the piece generator give the expected blocks, colours
 * and deal order. The tests that build shape pieces or bags call buildShapeTables first, while the
 * grown-piece test runs without it. Pieces are compared through their sorted block offsets, and
 * bags through a count per entry. Random results are checked by properties that hold for whatever
 * is drawn, such as ranges, connectivity and exact bag contents, not by fixed sequences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "arena_fixture.h"
#include "s/random.h"
#include "tile/generator.h"
#include "tile/shapes.h"

namespace {

// Sorting makes the comparison independent of block order; a duplicate offset stays in the list
// and so still fails a match.
std::vector<std::pair<int, int>> offsets(const Piece& p) {
  std::vector<std::pair<int, int>> v;
  for (const Block& b : p.blocks) v.push_back({b.offset.x, b.offset.y});
  std::sort(v.begin(), v.end());
  return v;
}

TEST(Shapes, OffsetsAreCentredOnTheShapeIncludingEmptyRows) {
  buildShapeTables();
  PieceRules rules;
  using V = std::vector<std::pair<int, int>>;
  // An even width puts the extra cell on the negative side: four cells span -2 to 1, while three,
  // as in shape 2, span -1 to 1.
  EXPECT_EQ(offsets(makeShapePiece(0, 0, 0, 0, rules)), (V{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}));
  EXPECT_EQ(offsets(makeShapePiece(1, 0, 0, 0, rules)), (V{{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}));
  EXPECT_EQ(offsets(makeShapePiece(2, 0, 0, 0, rules)), (V{{-1, 0}, {0, 0}, {0, 1}, {1, 0}}));
  for (int s = 2; s <= 6; ++s) {
    PlayerPiece p = makeShapePiece(s, 0, 0, 0, rules);
    // Extents are the lowest and highest block offsets, not outer edges, so two rows give 0 and 1.
    EXPECT_EQ(p.extentMin.y, 0.0f) << "shape " << s;
    EXPECT_EQ(p.extentMax.y, 1.0f) << "shape " << s;
  }
  PlayerPiece p = makeShapePiece(31, 3, 4, 0, rules);
  EXPECT_EQ(p.blocks.size(), 12u);
  EXPECT_TRUE(p.active);
  EXPECT_EQ(p.pos.x, 3.0f);
  EXPECT_EQ(p.lockTimer, 0.4f);
}

TEST(Shapes, ColoursComeFromTheShapeOrPerBlockWithColourClearing) {
  buildShapeTables();
  PieceRules rules;
  PlayerPiece plain = makeShapePiece(4, 0, 0, 0, rules);
  EXPECT_EQ(plain.color, 1);
  for (const Block& b : plain.blocks) EXPECT_EQ(b.color, 1);
  rules.delColors = true;
  rules.colors = 4;
  std::set<int> seen;
  // Fifty pieces of four blocks give 200 draws, so a missing colour is very unlikely if the four
  // are equally likely.
  for (int i = 0; i < 50; ++i)
    for (const Block& b : makeShapePiece(0, 0, 0, 0, rules).blocks) seen.insert(b.color);
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

TEST(Shapes, GrownPiecesAreConnectedAndOfTheirSize) {
  PieceRules rules;
  rules.colors = 6;
  testing::internal::CaptureStdout();
  for (int size = 1; size <= 16; ++size) {
    PlayerPiece p = makeGrownPiece(size, 0, 0, 0, rules);
    // Must be an ASSERT: with no blocks, the flood fill below would dereference the begin of an
    // empty set.
    ASSERT_EQ(p.blocks.size(), static_cast<unsigned>(size));
    std::set<std::pair<int, int>> cells;
    for (const Block& b : p.blocks) {
      cells.insert({b.offset.x, b.offset.y});
      // With colors = 6 the range starts at 3 and ends at 3 + 6 - 1 = 8.
      EXPECT_GE(b.color, 3);
      EXPECT_LE(b.color, 8);
    }
    EXPECT_EQ(cells.size(), static_cast<unsigned>(size)) << "no two blocks share a cell";
    // Flood fill from the first block reaches every block.
    std::set<std::pair<int, int>> seen{*cells.begin()};
    std::vector<std::pair<int, int>> todo{*cells.begin()};
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      for (auto n : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
        if (cells.count(n) && seen.insert(n).second) todo.push_back(n);
    }
    EXPECT_EQ(seen.size(), cells.size());
  }
  std::string log = testing::internal::GetCapturedStdout();
  // The sizes add up to 1 + 2 + ... + 16 = 136 blocks.
  EXPECT_GE(std::count(log.begin(), log.end(), '#'), 136) << "one # per attempt, at least one per block";
}

std::map<int, int> bagCounts(int tileStyle, int level) {
  PieceGenerator g;
  g.tileStyle = tileStyle;
  refillBag(g, level);
  std::map<int, int> counts;
  for (int k : g.bag) ++counts[k];
  return counts;
}

TEST(Generator, BagsHoldEachShapeOrSizeTwice) {
  buildShapeTables();
  struct Case {
    int tileStyle, level;
    // Inclusive range of bag entries. The style 4 rows fit level + 4 capped at 16: level 1 ends at
    // 5, levels 12 and 40 at 16.
    int first, last;
  } cases[] = {{0, 0, 0, 6}, {1, 0, 0, 23}, {2, 0, 0, 29}, {5, 0, 0, 31}, {4, 1, 1, 5}, {4, 12, 1, 16}, {4, 40, 1, 16}};
  for (const Case& c : cases) {
    auto counts = bagCounts(c.tileStyle, c.level);
    // The number of distinct entries together with the smallest and largest rules out gaps in the
    // range.
    EXPECT_EQ(counts.size(), static_cast<unsigned>(c.last - c.first + 1)) << "tile style " << c.tileStyle;
    EXPECT_EQ(counts.begin()->first, c.first);
    EXPECT_EQ(counts.rbegin()->first, c.last);
    for (auto [k, n] : counts) EXPECT_EQ(n, 2) << "tile style " << c.tileStyle << " entry " << k;
  }
}

TEST(Generator, QueueKeepsSevenAndDealsTheLastOne) {
  buildShapeTables();
  PieceGenerator g;
  std::vector<int> log;
  // Set before initGenerator, because filling the queue already logs seven draws.
  g.dealLog = &log;
  g.tileStyle = 0;
  initGenerator(g);
  ASSERT_EQ(g.queue.size(), 7u);
  ASSERT_EQ(log.size(), 7u);
  // The first piece dealt is the next one; fourteen pieces of one bag hold each shape twice.
  PlayerPiece first = dealNext(g, 0);
  EXPECT_EQ(offsets(first), offsets(makeShapePiece(log[0], 0, 0, 0, PieceRules{})));
  EXPECT_EQ(g.queue.size(), 7u);
  // The extent is one less than the row count, so a two-row piece has extent 1 and scrollOffset
  // -2.
  EXPECT_EQ(first.extentMax.y - first.extentMin.y, -g.scrollOffset - 1.0f);
  // Seven draws from the start, one from the first deal and six here make the 14 log entries read
  // below, exactly one bag.
  for (int i = 0; i < 6; ++i) dealNext(g, 0);
  std::map<int, int> counts;
  for (int i = 0; i < 14; ++i) ++counts[log[static_cast<std::size_t>(i)]];
  EXPECT_EQ(counts.size(), 7u);
  for (auto [k, n] : counts) EXPECT_EQ(n, 2);
  // Only the copy is destroyed during the capture; g lives until the test ends.
  testing::internal::CaptureStdout();
  { PieceGenerator gone = g; }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\npreviewtiles free'd.");
}

}  // namespace
