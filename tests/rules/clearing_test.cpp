/*
 * Loads small arenas drawn as text and runs the clearing rules on them: full rows, colour lines
 * and the fusing of pieces. Most tests call one rule directly; arenaStep is used where the order
 * between two rules matters. The arena is then read back through render, and the counters, sounds
 * and effects kept by the fixture are compared. Clearing only marks blocks as dying, so right
 * after the call they still stand in the picture as '#'.
 */
#include "rules/clearing.h"

#include <gtest/gtest.h>

#include <set>

#include "../tile/arena_fixture.h"
#include "rules/scoring.h"
#include "rules/session.h"
#include "stored/game_style.h"

namespace {

int dyingCount(ArenaFixture& f) {
  int n = 0;
  for (const auto& row : f.render()) n += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  return n;
}

TEST(Rows, FullRowsOfSettledPiecesClearTogether) {
  ArenaFixture f;
  f.load({"aaaa",  // full, but its piece is still falling
          "BBBB", "CCCC", "D.DD", "EEE."});
  testing::internal::CaptureStdout();
  EXPECT_EQ(clearFullRows(f.arena), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n lines deleted:2");
  EXPECT_EQ(f.render(), (std::vector<std::string>{"1111", "####", "####", "4.44", "555."}));
  EXPECT_EQ(f.arena.stats.lines, 2);
  EXPECT_EQ(f.events.count(SoundEffect::Lines2), 1);
  // The cleared rows are the third and fourth from the floor and cover heights 2 to 4, so 3 is
  // their middle; 2 is the middle of four columns.
  EXPECT_EQ(f.arena.lastClearPos.y, 3.0f);
  EXPECT_EQ(f.arena.lastClearPos.x, 2.0f);
  EXPECT_EQ(f.arena.effects.size(), 1u) << "one effect for the whole pass";
  // Eight blocks die, and each accounts for 20 billboards: 160 in all.
  EXPECT_EQ(f.billboards.items.size(), 8u * 20);
}

TEST(Rows, SoundsByCount) {
  struct Case {
    int rows;
    std::vector<SoundEffect> sounds;
  } cases[] = {{1, {SoundEffect::Lines1}},
               {3, {SoundEffect::Lines1, SoundEffect::Lines3}},
               {5, {SoundEffect::Lines1, SoundEffect::Lines4}}};
  for (const Case& c : cases) {
    ArenaFixture f;
    std::vector<std::string> rows;
    // Every row gets a letter of its own, so each is a separate piece and no piece spans two rows.
    for (int i = 0; i < c.rows; ++i) rows.push_back(std::string(3, static_cast<char>('A' + i)));
    f.load(rows);
    testing::internal::CaptureStdout();
    EXPECT_EQ(clearFullRows(f.arena), c.rows);
    testing::internal::GetCapturedStdout();
    std::vector<SoundEffect> got;
    for (const auto& s : f.events.sounds) got.push_back(s.id);
    EXPECT_EQ(got, c.sounds) << c.rows << " rows";
    EXPECT_EQ(f.arena.stats.lines, c.rows);
  }
}

TEST(Rows, BlocksWithoutTheLineFlagOrDyingBlocksKeepARow) {
  ArenaFixture f;
  // The blocks carry colorClearable as their only flag, so a full row is not enough to clear it.
  f.load({"AAAA"}, colorClearable);
  EXPECT_EQ(clearFullRows(f.arena), 0);
  ArenaFixture g;
  g.load({"1234"});
  // One dying block among four holds the whole row back. This also keeps a row that is already on
  // its way out from being counted again by the next call.
  markBlockDying(g.arena.pieces[2].blocks[0], 0.5f);
  EXPECT_EQ(clearFullRows(g.arena), 0);
}

TEST(ColorLines, RunsCountByLineLength) {
  struct Case {
    // Lines are the run length divided by five, rounded down, while the whole run dies: six blocks
    // give one line and six dying blocks. Columns and both diagonals count like rows.
    std::vector<std::string> rows;
    int lines, dying;
  } cases[] = {
      {{"11111"}, 1, 5},
      {{"111111"}, 1, 6},
      {{"1111111111"}, 2, 10},
      {{"11112"}, 0, 0},
      {{"11111.22222"}, 2, 10},
      {{"1", "1", "1", "1", "1"}, 1, 5},
      {{"....1", "...1.", "..1..", ".1...", "1...."}, 1, 5},
      {{"1....", ".1...", "..1..", "...1.", "....1"}, 1, 5},
      {{"11a11"}, 0, 0},  // a block of an unsettled piece breaks the run
  };
  for (const Case& c : cases) {
    ArenaFixture f;
    f.options.colorLineLength = 5;
    f.load(c.rows);
    // Lower-case letters are colour 1 too ('a' - 'a' = 0 -> colour 1).
    EXPECT_EQ(clearColorLines(f.arena), c.lines) << c.rows[0];
    EXPECT_EQ(dyingCount(f), c.dying) << c.rows[0];
    // One sound covers the whole pass, even when it finds two lines.
    EXPECT_EQ(f.events.count(SoundEffect::ColorDel), c.lines > 0 ? 1 : 0);
  }
}

TEST(ColorLines, OfAnLOnlyTheHorizontalArmGoes) {
  ArenaFixture f;
  f.options.colorLineLength = 5;
  f.load({"1....", "1....", "1....", "1....", "11111"});
  // Both arms are five long and share the corner block. Once the row has taken the corner, four
  // blocks are left in the column, too few for a line.
  EXPECT_EQ(clearColorLines(f.arena), 1);
  EXPECT_EQ(f.render(), (std::vector<std::string>{"1....", "1....", "1....", "1....", "#####"}));
  ASSERT_EQ(f.events.sounds.size(), 1u);
  EXPECT_EQ(f.events.sounds[0].delay, 0.5f);
}

TEST(ColorLines, SquareBlocksNeverStartALine) {
  ArenaFixture f;
  f.options.colorLineLength = 3;
  f.load({"111"});
  for (Piece& p : f.arena.pieces) p.blocks[0].flags &= ~colorClearable;
  EXPECT_EQ(clearColorLines(f.arena), 0);
}

TEST(ColorLines, ARowClearDefersAColourLineToTheNextStep) {
  ArenaFixture f;
  f.options.colorLineLength = 5;
  f.load({"55555.", "123412"});
  testing::internal::CaptureStdout();
  // The first step clears the full lower row and leaves the five 5s alone, although they already
  // form a line. The second step takes them, which raises pendingClears to 2, so both clears count
  // towards one combo.
  arenaStep(f.arena, 0);
  EXPECT_EQ(f.arena.pendingClears, 1);
  EXPECT_EQ(f.render()[0], "55555.");
  arenaStep(f.arena, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.arena.pendingClears, 2);
  EXPECT_EQ(f.render()[0], "#####.");
}

TEST(Fusing, SameColouredPiecesMergeAndGoAtSixteenBlocksInTheFuseStyle) {
  ArenaFixture f;
  f.options.gameStyle = static_cast<int>(enum_game_style::Fuse);
  f.options.fuse = 1;
  // A, H and O share colour 1; B is colour 2.
  f.load({"AAAAHHHH", "OOOOBBBB"});
  fusePieces(f.arena);
  std::multiset<unsigned> sizes;
  for (const Piece& p : f.arena.pieces) sizes.insert(p.blocks.size());
  // The merged piece takes over the blocks of the two others, which stay in the list with no
  // blocks. Code that walks the pieces must therefore accept empty ones.
  EXPECT_EQ(sizes, (std::multiset<unsigned>{0, 0, 4, 12})) << "B keeps its four blocks";
  EXPECT_EQ(dyingCount(f), 0) << "twelve blocks stay";

  ArenaFixture g;
  g.options.gameStyle = static_cast<int>(enum_game_style::Fuse);
  // V is colour 1 as well, so four pieces of four blocks reach sixteen exactly.
  g.load({"AAAAHHHH", "OOOOVVVV"});
  fusePieces(g.arena);
  EXPECT_EQ(dyingCount(g), 16);
  EXPECT_EQ(g.events.count(SoundEffect::ColorDel), 1);

  ArenaFixture other;  // fusing on in another style: merged pieces stay
  other.options.fuse = 1;
  other.load({"AAAAHHHH", "OOOOVVVV"});
  fusePieces(other.arena);
  EXPECT_EQ(dyingCount(other), 0);
}

}  // namespace
