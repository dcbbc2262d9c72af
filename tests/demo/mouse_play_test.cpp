#include "tile/mouse_play.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "stored/game_style.h"
#include "tile/control.h"
#include "tile/generator.h"
#include "tile/physics.h"

namespace {

MousePointer at(int column, int row) { return MousePointer{GridPoint{column, row}, 100, 100}; }

MouseEvent down(MouseButton b, MousePointer p) { return {MouseEventType::ButtonDown, b, false, p}; }
MouseEvent up(MouseButton b, MousePointer p) { return {MouseEventType::ButtonUp, b, false, p}; }
MouseEvent drag(MousePointer p) { return {MouseEventType::Motion, MouseButton::None, true, p}; }
MouseEvent move(MousePointer p) { return {MouseEventType::Motion, MouseButton::None, false, p}; }

void frame(MouseState& m, Arena& a, std::vector<MouseEvent> events, MousePointer now) {
  MouseFrame f;
  f.events = events;
  f.pointer = now;
  updateMousePlay(m, a, f);
}

struct MouseFixture : DemoFixture {
  MouseState mouse;
  explicit MouseFixture(enum_game_style style) {
    options.gameStyle = static_cast<int>(style);
    options.delColors = 1;
    options.colorLineLength = 5;
  }
  // A click whose press and release arrive within one frame.
  void click(int column, int row) {
    frame(mouse, arena, {down(MouseButton::Left, at(column, row)), up(MouseButton::Left, at(column, row))},
          at(column, row));
  }
};

TEST(MousePlay, ClickDeletesAClusterOfAtLeastTheLineLength) {
  struct Case {
    std::vector<std::string> rows;
    int clickColumn, clickRow;
    std::vector<std::string> after;
    int pendingClears;
  } cases[] = {
      // Five of colour 1 joined through their sides; the 1 apart from them stays.
      {{"1.....", "11..1.", ".112.."}, 1, 1, {"#.....", "##..1.", ".##2.."}, 1},
      // Four is not enough.
      {{"......", "11..1.", ".112.."}, 1, 1, {"......", "11..1.", ".112.."}, 0},
      // A falling block of the colour does not count towards the cluster, nor is it removed.
      {{"a.....", "11..1.", ".112.."}, 0, 1, {"1.....", "11..1.", ".112.."}, 0},
      // An empty cell or one outside the grid does nothing.
      {{"1.....", "11..1.", ".112.."}, 3, 1, {"1.....", "11..1.", ".112.."}, 0},
      {{"1.....", "11..1.", ".112.."}, -1, 1, {"1.....", "11..1.", ".112.."}, 0},
  };
  for (const Case& c : cases) {
    MouseFixture f(enum_game_style::MouseOMania);
    f.load(c.rows);
    f.addPlayer({{5, 2}});  // the player's piece, away from the cluster
    f.click(c.clickColumn, c.clickRow);
    std::vector<std::string> after = f.render();
    after[0][5] = c.after[0][5];  // the player's own cell
    EXPECT_EQ(after, c.after) << c.rows[0] << " click " << c.clickColumn;
    EXPECT_EQ(f.arena.pendingClears, c.pendingClears);
  }
}

TEST(MousePlay, ColourClustersNeedColourDeletionOn) {
  MouseFixture f(enum_game_style::MouseOMania);
  f.options.delColors = 0;
  f.load({"11111"});
  f.addPlayer({{0, 0}});
  f.arena.players[0].pos.y = 5.0f;  // above the arena
  rebuildGrid(f.arena);
  f.click(2, 0);
  EXPECT_EQ(f.arena.pendingClears, 0);
}

TEST(MousePlay, DragPushesUpToThreePiecesAndSkipsRefusedSteps) {
  struct Case {
    std::string row;
    int from, to;
    std::string after;
  } cases[] = {
      {"1.234.....", 0, 3, "...1234..."},  // the last two steps push three pieces
      {"1.2345....", 0, 3, ".12345...."},  // a fourth piece in the chain: those steps are refused
      {"......1234", 6, 9, "......1234"},  // against the wall nothing moves
      {"...1.2....", 3, 0, "1....2...."},  // leftwards to the wall
  };
  for (const Case& c : cases) {
    MouseFixture f(enum_game_style::MouseOMania);
    f.load({"..........", c.row});
    f.addPlayer({{9, 1}});
    frame(f.mouse, f.arena, {down(MouseButton::Left, at(c.from, 0)), drag(at(c.to, 0))}, at(c.to, 0));
    EXPECT_EQ(f.render()[1], c.after) << c.row;
    EXPECT_EQ(f.mouse.pressColumn, c.to) << "the drag goes on from the pointer's column";
    EXPECT_TRUE(f.mouse.dragging);
    // Releasing after a drag deletes nothing.
    frame(f.mouse, f.arena, {up(MouseButton::Left, at(c.to, 0))}, at(c.to, 0));
    EXPECT_FALSE(f.mouse.dragging);
    EXPECT_EQ(f.arena.pendingClears, 0);
  }
}

TEST(MousePlay, DragKeepsItsPieceWhenThePieceListIsRenumbered) {
  MouseFixture f(enum_game_style::MouseOMania);
  auto index = f.load({"A.........", "B........."});
  f.addPlayer({{9, 1}});
  frame(f.mouse, f.arena, {down(MouseButton::Left, at(0, 0)), drag(at(1, 0))}, at(1, 0));
  // Between two frames the piece before it in the list is cleared away, which renumbers the rest.
  f.arena.pieces[static_cast<std::size_t>(index.at('A'))].blocks.clear();
  removeEmptyPieces(f.arena);
  rebuildGrid(f.arena);
  frame(f.mouse, f.arena, {drag(at(3, 0))}, at(3, 0));
  EXPECT_EQ(f.render()[1], "...2......");
}

TEST(MousePlay, DragDoesNotMoveThePlayersPiece) {
  MouseFixture f(enum_game_style::MouseOMania);
  f.load({".........."});
  PlayerPiece& pp = f.addPlayer({{2, 0}});
  frame(f.mouse, f.arena, {down(MouseButton::Left, at(2, 0)), drag(at(5, 0))}, at(5, 0));
  EXPECT_EQ(pp.pos.x, 2.0f);
}

TEST(MousePlay, RightButtonTurnsThePieceUnderThePointer) {
  MouseFixture f(enum_game_style::MouseOMania);
  f.load({"....", "....", "A...", "AA.."});
  f.addPlayer({{3, 3}});
  frame(f.mouse, f.arena, {down(MouseButton::Right, at(0, 0)), up(MouseButton::Right, at(0, 0))}, at(0, 0));
  rebuildGrid(f.arena);
  // A quarter turn counter-clockwise about the corner block: the arm that pointed up now points left, which the
  // wall refuses, so the first kick (+1, 0) takes it.
  EXPECT_EQ(f.render(), (std::vector<std::string>{"...@", "....", ".1..", "11.."}));
}

TEST(MousePlay, SteeringTakesHoldFollowsThePointerAndDrops) {
  MouseFixture f(enum_game_style::Classic);
  std::vector<std::string> rows(14, "..........");
  rows[3] = "........1.";  // row 10, column 8
  f.load(rows);
  PlayerPiece& pp = f.addPlayer({{4, 10}, {5, 10}});

  // Hovering over the piece offers it.
  f.events.popups.clear();
  frame(f.mouse, f.arena, {}, at(5, 10));
  ASSERT_EQ(f.events.popups.size(), 1u);
  EXPECT_EQ(f.events.popups[0], "click");
  EXPECT_FALSE(f.mouse.mouseSteering);

  // A click on it takes hold, without dropping it.
  f.click(5, 10);
  EXPECT_TRUE(f.mouse.mouseSteering);
  EXPECT_FALSE(pp.gravityDrop);

  // The piece jumps to every column where it fits.
  frame(f.mouse, f.arena, {move(at(1, 3))}, at(1, 3));
  EXPECT_EQ(pp.pos.x, 1.0f);
  EXPECT_EQ(pp.drawPos.x, 1.0f);
  frame(f.mouse, f.arena, {move(at(7, 3))}, at(7, 3));
  EXPECT_EQ(pp.pos.x, 1.0f) << "columns 7 and 8 are blocked in its row";
  frame(f.mouse, f.arena, {move(at(6, 3))}, at(6, 3));
  EXPECT_EQ(pp.pos.x, 6.0f);

  // Two wheel steps within one frame are two turns.
  frame(f.mouse, f.arena, {down(MouseButton::WheelDown, at(6, 3)), down(MouseButton::WheelDown, at(6, 3))}, at(6, 3));
  EXPECT_EQ(pp.blocks[1].offset.x, -1) << "half a turn";

  // First click: gravity drop; second: hard drop and lock.
  f.click(6, 3);
  EXPECT_TRUE(pp.gravityDrop);
  EXPECT_FALSE(pp.lockRequested);
  f.click(6, 3);
  EXPECT_TRUE(pp.lockRequested);
  EXPECT_EQ(pp.lockTimer, 0.0f);
  EXPECT_EQ(pp.pos.y, 0.0f);

  // A key press lets go: the pointer no longer moves the piece.
  mouseKeyPressed(f.mouse);
  frame(f.mouse, f.arena, {move(at(2, 0))}, at(2, 0));
  EXPECT_EQ(pp.pos.x, 6.0f);
}

// Before the player acts, Mouse-O-Mania shows what a click would delete (exactly what clickDeleteCluster then
// deletes) and outlines the piece a drag would move; the hint stays until the first button press.
TEST(MousePlay, HighlightShowsTheClusterAClickDeletesAndThePieceADragMoves) {
  const auto sorted = [](std::vector<GridPoint> v) {
    std::sort(v.begin(), v.end(),
              [](GridPoint a, GridPoint b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return v;
  };
  MouseFixture f(enum_game_style::MouseOMania);
  f.load({"1.....", "11..1.", ".112.."});
  f.addPlayer({{5, 2}});
  EXPECT_FALSE(mouseHint(f.mouse, f.arena).empty());
  frame(f.mouse, f.arena, {}, at(1, 1));
  MouseHighlight h = mouseHighlight(f.mouse, f.arena);
  const std::vector<GridPoint> cluster = sorted(h.cluster);
  EXPECT_EQ(cluster, (std::vector<GridPoint>{{1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}));
  EXPECT_EQ(h.piece, (std::vector<GridPoint>{{1, 1}}));
  // Over the lone block of colour 1 (too few to delete): no cluster, its piece outlined.
  frame(f.mouse, f.arena, {}, at(4, 1));
  h = mouseHighlight(f.mouse, f.arena);
  EXPECT_TRUE(h.cluster.empty());
  EXPECT_EQ(h.piece, (std::vector<GridPoint>{{4, 1}}));
  // Over the player's piece, an empty cell or outside the arena: nothing.
  for (const MousePointer& p : {at(5, 2), at(3, 1), MousePointer{}}) {
    frame(f.mouse, f.arena, {}, p);
    h = mouseHighlight(f.mouse, f.arena);
    EXPECT_TRUE(h.cluster.empty() && h.piece.empty());
  }
  // The click deletes what was lit; the hint has gone.
  f.click(1, 1);
  EXPECT_TRUE(mouseHint(f.mouse, f.arena).empty());
  std::vector<std::string> after = f.render();
  after[0][5] = '.';
  EXPECT_EQ(after, (std::vector<std::string>{"#.....", "##..1.", ".##2.."}));

  // A piece of several blocks is outlined whole; nothing while a drag goes on; nothing in other styles.
  MouseFixture g(enum_game_style::MouseOMania);
  g.load({"....", "A...", "AA.."});
  g.addPlayer({{3, 2}});
  frame(g.mouse, g.arena, {}, at(1, 0));
  EXPECT_EQ(sorted(mouseHighlight(g.mouse, g.arena).piece), (std::vector<GridPoint>{{0, 0}, {1, 0}, {0, 1}}));
  frame(g.mouse, g.arena, {down(MouseButton::Left, at(1, 0)), drag(at(1, 0))}, at(1, 0));
  EXPECT_TRUE(mouseHighlight(g.mouse, g.arena).piece.empty());
  MouseFixture c(enum_game_style::Classic);
  c.load({"11111"});
  c.addPlayer({{0, 1}});
  frame(c.mouse, c.arena, {}, at(2, 0));
  EXPECT_TRUE(mouseHighlight(c.mouse, c.arena).cluster.empty());
  EXPECT_TRUE(mouseHint(c.mouse, c.arena).empty());
}

TEST(MousePlay, OutlineOnlyOverBlocks) {
  MouseFixture f(enum_game_style::Classic);
  f.load({"....", "1..."});
  f.addPlayer({{3, 1}});
  frame(f.mouse, f.arena, {}, at(0, 0));
  MouseOutline o = mouseOutline(f.mouse, f.arena);
  EXPECT_TRUE(o.show);
  EXPECT_EQ(o.cell, (GridPoint{0, 0}));
  EXPECT_FALSE(o.wide);
  frame(f.mouse, f.arena, {}, at(1, 0));
  EXPECT_FALSE(mouseOutline(f.mouse, f.arena).show);
  frame(f.mouse, f.arena, {}, MousePointer{});
  EXPECT_FALSE(mouseOutline(f.mouse, f.arena).show);
}

TEST(MousePlay, SeedingDropsPiecesWithinTheWalls) {
  MouseFixture f(enum_game_style::MouseOMania);
  f.load(std::vector<std::string>(20, ".........."));
  PieceGenerator g;
  initGenerator(g);
  f.arena.generators.push_back(g);

  seedPieces(f.arena, 10, 11, true);
  ASSERT_GT(f.arena.pieces.size(), 3u);
  EXPECT_LE(f.arena.pieces.size(), 10u);
  int blocks = 0;
  for (const Piece& p : f.arena.pieces) {
    EXPECT_TRUE(p.landed);
    EXPECT_FALSE(p.active);
    EXPECT_FALSE(fits(f.arena, p, p.pos.x, p.pos.y - 1.0f)) << "dropped to rest";
    for (const Block& b : p.blocks) {
      EXPECT_GE(blockColumn(p, b), 0);
      EXPECT_LT(blockColumn(p, b), 10);
      EXPECT_LT(blockRow(p, b), 20);
    }
    blocks += static_cast<int>(p.blocks.size());
  }
  int cells = 0;
  for (const std::string& r : f.render())
    cells += static_cast<int>(r.size()) - static_cast<int>(std::count(r.begin(), r.end(), '.'));
  EXPECT_EQ(cells, blocks) << "no two seeded pieces overlap";

  // Not dropped: they stay where they were put, below the given row.
  const std::size_t before = f.arena.pieces.size();
  seedPieces(f.arena, 3, 20, false);
  for (std::size_t i = before; i < f.arena.pieces.size(); ++i) {
    EXPECT_FALSE(f.arena.pieces[i].landed);
    EXPECT_LE(f.arena.pieces[i].pos.y, 20.0f);
    EXPECT_EQ(f.arena.pieces[i].drawPos.x, 0.0f) << "glides in from the left";
  }
}

TEST(MousePlay, SeedingAFullArenaGivesUp) {
  MouseFixture f(enum_game_style::MouseOMania);
  f.load({"1111", "1111", "1111"});
  PieceGenerator g;
  initGenerator(g);
  f.arena.generators.push_back(g);
  const std::size_t before = f.arena.pieces.size();
  seedPieces(f.arena, 5, 3, true);
  EXPECT_EQ(f.arena.pieces.size(), before);
}

}  // namespace
