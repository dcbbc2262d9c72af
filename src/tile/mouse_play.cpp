/*
 * Turns mouse events into play, in one of two ways chosen by the game style. In MouseOMania the
 * left button drags settled or falling pieces and a click without a drag clears a colour cluster;
 * in other styles a click on the first player's piece makes it follow the pointer, and further
 * clicks drop it. updateMousePlay handles the frame's events in order and leaves the last pointer
 * in MouseState, from which the highlight, hint and outline functions work out what to show
 * without changing the arena.
 */
#include "tile/mouse_play.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "fx/game_events.h"
#include "s/log.h"
#include "s/random.h"
#include "tile/control.h"
#include "tile/game_context.h"
#include "tile/generator.h"

namespace {
// Dragging shoves at most this many pieces, whatever the style's push depth.
constexpr int kDragPushDepth = 3;
// Two marks are needed because a cluster is filled twice: the deleting fill must be able to enter
// cells that the counting fill has already marked.
constexpr std::int32_t kCountMark = 1;
constexpr std::int32_t kDeleteMark = 2;

// A block that a cluster may include: live, of the colour, in a settled piece, and not yet reached by this fill.
bool clusterCell(Arena& arena, int column, int row, int color, std::int32_t mark) {
  if (!arena.inGrid(column, row)) return false;
  Cell& cell = arena.cell(column, row);
  if (cell.mark == mark) return false;
  const Block* b = arena.blockAt(cell);
  const Piece* p = arena.pieceAt(cell);
  return b && p && b->alive && !b->dying && b->color == color && isSettled(*p);
}

// Four-way fill from a cell, marking every cell reached with `mark`; returns the cells in visiting order.
std::vector<GridPoint> fillCluster(Arena& arena, int column, int row, int color, std::int32_t mark) {
  std::vector<GridPoint> reached;
  if (!clusterCell(arena, column, row, color, mark)) return reached;
  std::vector<GridPoint> todo{{column, row}};
  // A cell is marked when it is put on the list, not when it is visited, so two neighbours cannot
  // both add it.
  arena.cell(column, row).mark = mark;
  while (!todo.empty()) {
    GridPoint at = todo.back();
    todo.pop_back();
    reached.push_back(at);
    static const int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kDirs) {
      int c = at.column + d[0], r = at.row + d[1];
      if (!clusterCell(arena, c, r, color, mark)) continue;
      arena.cell(c, r).mark = mark;
      todo.push_back({c, r});
    }
  }
  return reached;
}

PieceRef pieceUnder(Arena& arena, const std::optional<GridPoint>& cell) {
  if (!cell || !arena.inGrid(cell->column, cell->row)) return {};
  return arena.cell(cell->column, cell->row).piece;
}

bool isFirstPlayer(const Arena& arena, PieceRef r) { return r.isPlayer && r.index == 0 && !arena.players.empty(); }

// Keeps the size, colour and position besides the reference, because isPressed recognises the
// piece by these. They are copied unchanged, so its exact float comparison holds until the piece
// moves.
void rememberPressed(MouseState& m, PieceRef ref, const Piece& p) {
  m.pressedPiece = ref;
  m.pressedBlocks = p.blocks.size();
  m.pressedColor = p.color;
  m.pressedX = p.pos.x;
  m.pressedY = p.pos.y;
}

// Whether `p` (under the press cell now) is the piece pressed, even if the piece list was renumbered since.
bool isPressed(const MouseState& m, const Piece& p) {
  return m.pressedPiece.index != kNoPiece && p.blocks.size() == m.pressedBlocks && p.color == m.pressedColor &&
         p.pos.x == m.pressedX && p.pos.y == m.pressedY;
}

// Turns a piece with the kicks and keeps the grid in step with it, so later events of the frame pick right.
void turnInGrid(Arena& arena, Piece& piece, float angle) {
  removePiece(arena, piece);
  rotatePiece(piece, 2, angle, arena);
  placePiece(arena, piece);
}

void mouseStyleEvent(MouseState& m, Arena& arena, const MouseEvent& ev) {
  const std::optional<GridPoint>& cell = ev.pointer.cell;
  if (ev.type == MouseEventType::ButtonDown) m.acted = 1;
  if (ev.type == MouseEventType::ButtonDown && ev.button == MouseButton::Right) {
    if (Piece* p = arena.pieceAt(pieceUnder(arena, cell))) turnInGrid(arena, *p, 90.0f);
    logInfo("\nrotate");
  }
  if (ev.type == MouseEventType::ButtonDown && ev.button == MouseButton::Left) {
    m.pressX = static_cast<float>(ev.pointer.x);
    m.pressY = static_cast<float>(ev.pointer.y);
    // A press outside the field stores -1, which fails the inGrid test when a drag looks up the
    // pressed piece.
    m.pressColumn = cell ? cell->column : -1;
    m.pressRow = cell ? cell->row : -1;
    PieceRef under = pieceUnder(arena, cell);
    if (const Piece* p = arena.pieceAt(under)) {
      if (!isFirstPlayer(arena, under)) m.mouseSteering = 0;
      rememberPressed(m, under, *p);
    }
  }
  if (ev.type == MouseEventType::ButtonUp && ev.button == MouseButton::Left) {
    // Runs before the dragging flag is reset, so the release that ends a drag does not clear a
    // cluster as well.
    if (!m.dragging && opts(arena).delColors && cell)
      clickDeleteCluster(arena, cell->column, cell->row, opts(arena).colorLineLength);
    m.dragging = 0;
    m.pressedPiece = {};
  }
  if (ev.type != MouseEventType::Motion || !ev.leftHeld) return;
  // Set before the cell is checked: moving outside the field with the button held also turns the
  // click into a drag.
  m.dragging = 1;
  if (!cell) return;
  // Drag the pressed piece towards the pointer's column, one cell at a time; a refused step is skipped.
  PieceRef at = arena.inGrid(m.pressColumn, m.pressRow) ? arena.cell(m.pressColumn, m.pressRow).piece : PieceRef{};
  Piece* p = arena.pieceAt(at);
  if (p && !isFirstPlayer(arena, at) && isPressed(m, *p)) {
    // Pressed in column 3 with the pointer now in column 6, d is 3 and the piece gets three steps
    // of +1. With d = 0 the loop does not run, so the sign of step is irrelevant.
    int d = cell->column - m.pressColumn;
    int step = d > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(d); ++i)
      if (moveWithPush(*p, step, 0, arena, false, kDragPushDepth))
        moveWithPush(*p, step, 0, arena, true, kDragPushDepth);
    // The move changed the position, and without storing it again the next motion event would no
    // longer recognise the piece.
    rememberPressed(m, at, *p);
  }
  // The column follows the pointer even when steps were refused, so the next d counts from here
  // and refused steps are not made up later. The row stays that of the press.
  m.pressColumn = cell->column;
}

// Runs once per event with `ev` set and `frame` null, then once per frame the other way round. The
// frame pass keeps the piece under a resting pointer and is the one that can show the pointer text
// or end the hovering.
void steeringPass(MouseState& m, Arena& arena, const MouseEvent* ev, const MousePointer& pointer,
                  const MouseFrame* frame) {
  PlayerPiece& p0 = arena.players[0];
  const std::optional<GridPoint>& cell = pointer.cell;
  const bool leftDown = ev && ev->type == MouseEventType::ButtonDown && ev->button == MouseButton::Left;
  if (m.mouseSteering && cell) {
    const auto column = static_cast<float>(cell->column);
    // Only the target column is tested, not those between, so the piece can jump past an obstacle
    // at its height. If it does not fit there, it stays where it is.
    if (fits(arena, p0, column, p0.pos.y)) {
      removePiece(arena, p0);
      p0.pos.x = column;
      p0.drawPos.x = column;
      placePiece(arena, p0);
    }
  }
  if (m.mouseSteering && ev && ev->type == MouseEventType::ButtonDown) {
    if (leftDown) {
      p0.pos.x = std::floor(p0.pos.x);
      p0.drawPos.x = p0.pos.x;
      // The first click starts a gravity drop; another one while that drop is running puts the
      // piece down at once and asks for the lock.
      if (p0.gravityDrop) {
        hardDrop(p0, arena, true);
        p0.lockTimer = 0.0f;
        p0.lockRequested = 1;
      } else {
        p0.gravityDrop = 1;
      }
      m.hovering = 0;
    } else if (ev->button == MouseButton::Right || ev->button == MouseButton::WheelUp) {
      turnInGrid(arena, p0, -90.0f);
    } else if (ev->button == MouseButton::WheelDown) {
      turnInGrid(arena, p0, 90.0f);
    }
  }
  if (!cell) return;
  // Over the piece: within its height and width spans of its position.
  const bool over = std::fabs(static_cast<float>(cell->row) - p0.pos.y) <= p0.extentMax.y - p0.extentMin.y &&
                    std::fabs(static_cast<float>(cell->column) - p0.pos.x) <= p0.extentMax.x - p0.extentMin.x;
  // The spans count to both sides of the position: a piece at column 4, row 10 with spans of 3 and
  // 1 is hit in columns 1 to 7 and rows 9 to 11.
  if (!over) {
    if (!ev) m.hovering = 0;
    return;
  }
  if (m.mouseSteering) {
    m.hovering = 1;
  } else if (frame && arena.events()) {
    arena.events()->pointerText("click", pointer.x, pointer.y);
  }
  // Comes after the drop handling above, so the click that takes hold of the piece does not also
  // drop it.
  if (leftDown) {
    m.mouseSteering = 1;
    m.hovering = 1;
  }
}
}  // namespace

// Counts the cluster first and marks blocks dying only if it is large enough. A start block that
// is dying, not alive or in an unsettled piece gives an empty cluster and so false. Repeating a
// click on a too small cluster before the grid is rebuilt meets the old count marks and is refused
// again.
bool clickDeleteCluster(Arena& arena, int column, int row, int minimum) {
  if (!arena.inGrid(column, row)) return false;
  const Block* start = arena.blockAt(arena.cell(column, row));
  if (!start) return false;
  const int color = start->color;
  // The marks stay until the grid is rebuilt at the end of the step.
  std::vector<GridPoint> cluster = fillCluster(arena, column, row, color, kCountMark);
  // The empty test matters when `minimum` is 0 or less, where the size test alone would let an
  // empty cluster through.
  if (static_cast<int>(cluster.size()) < minimum || cluster.empty()) return false;
  const float clearTime = opts(arena).clearTime;
  // The second fill is complete before the loop marks its first block; marking during the fill
  // would cut it short, since dying blocks do not join.
  for (const GridPoint& at : fillCluster(arena, column, row, color, kDeleteMark))
    if (Block* b = arena.blockAt(arena.cell(at.column, at.row))) markBlockDying(*b, clearTime);
  ++arena.pendingClears;
  // The combo's pop-up rises where the player clicked.
  arena.lastClearPos = Vec3f{static_cast<float>(column), static_cast<float>(row), 0.0f};
  return true;
}

// Tries random places until `count` pieces lie in the grid or 4 * count attempts are used, so it
// may place fewer. An attempt that does not fit still uses up a piece of the first generator.
void seedPieces(Arena& arena, int count, int maxRow, bool dropDown) {
  if (arena.generators.empty() || count <= 0) return;
  int placed = 0;
  for (int attempt = 0; attempt < 4 * count && placed < count; ++attempt) {
    Piece p = static_cast<const Piece&>(dealNext(arena.generators[0], 0));
    p.active = 0;
    float r1 = game_random::uniform();
    float r2 = game_random::uniform();
    p.pos.y = static_cast<float>(truncToInt(r1 * static_cast<float>(maxRow)));
    // Keeps the whole width inside the grid: with 10 columns and x extents -1 to 2, r2 = 0 gives
    // column 1 and r2 = 0.5 gives 1 + 3 = 4, and the range ends at 7, where the right edge is in
    // column 9.
    p.pos.x = static_cast<float>(
        truncToInt(-p.extentMin.x + r2 * (static_cast<float>(arena.columns) - 1.0f - p.extentMax.x + p.extentMin.x)));
    p.pos.z = 0.0f;
    if (!fits(arena, p, p.pos.x, p.pos.y)) continue;
    if (dropDown) hardDrop(p, arena, false);
    arena.pieces.push_back(p);
    // Done after each piece so that the next fit test and drop see it.
    rebuildGrid(arena);
    ++placed;
  }
}

void updateMousePlay(MouseState& m, Arena& arena, const MouseFrame& frame) {
  // steeringPass reads players[0] without a check of its own, so an arena without players must
  // stop here.
  if (arena.players.empty() || arena.rows <= 0) return;
  const bool mouseStyle = isStyle(arena, enum_game_style::MouseOMania);
  for (const MouseEvent& ev : frame.events) {
    m.pointer = ev.pointer;
    if (mouseStyle)
      mouseStyleEvent(m, arena, ev);
    else
      steeringPass(m, arena, &ev, ev.pointer, nullptr);
  }
  m.pointer = frame.pointer;
  if (!mouseStyle) steeringPass(m, arena, nullptr, frame.pointer, &frame);
}

// Takes the piece away from the mouse; it follows the pointer again only after a left click on it.
void mouseKeyPressed(MouseState& m) {
  m.mouseSteering = 0;
  m.hovering = 0;
}

MouseHighlight mouseHighlight(const MouseState& m, const Arena& arena) {
  MouseHighlight h;
  const std::optional<GridPoint>& cell = m.pointer.cell;
  if (m.dragging || !cell || !arena.inGrid(cell->column, cell->row)) return h;
  if (!isStyle(arena, enum_game_style::MouseOMania)) return h;
  const Cell& at = arena.cell(cell->column, cell->row);
  const Block* start = arena.blockAt(at);
  const Piece* piece = arena.pieceAt(at.piece);
  // These are the conditions clusterCell sets for a block, so a lit cluster is one that a click
  // would accept.
  if (!start || !piece || !start->alive || start->dying || !isSettled(*piece)) return h;
  // The cluster as clickDeleteCluster finds it, without marking the grid.
  if (opts(arena).delColors) {
    std::vector<char> seen(static_cast<std::size_t>(arena.columns * arena.rows), 0);
    const auto index = [&arena](int c, int r) { return static_cast<std::size_t>(r * arena.columns + c); };
    const auto joins = [&](int c, int r) {
      // The grid test has to come first, because index is valid only for cells inside: with 10
      // columns, cell (3, 2) is entry 23.
      if (!arena.inGrid(c, r) || seen[index(c, r)]) return false;
      const Cell& x = arena.cell(c, r);
      const Block* b = arena.blockAt(x);
      const Piece* p = arena.pieceAt(x.piece);
      return b && p && b->alive && !b->dying && b->color == start->color && isSettled(*p);
    };
    std::vector<GridPoint> todo{*cell};
    seen[index(cell->column, cell->row)] = 1;
    while (!todo.empty()) {
      const GridPoint g = todo.back();
      todo.pop_back();
      h.cluster.push_back(g);
      static const int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& d : kDirs) {
        const int c = g.column + d[0], r = g.row + d[1];
        if (!joins(c, r)) continue;
        seen[index(c, r)] = 1;
        todo.push_back({c, r});
      }
    }
    // A click on a cluster below this size clears nothing, so it is not lit either.
    if (static_cast<int>(h.cluster.size()) < opts(arena).colorLineLength) h.cluster.clear();
  }
  // The piece a drag would move: any resting piece but the first player's.
  if (!isFirstPlayer(arena, at.piece))
    for (int r = 0; r < arena.rows; ++r)
      for (int c = 0; c < arena.columns; ++c) {
        // Matches cells by piece reference, so the list holds the cells the grid assigns to the
        // piece, from row 0 upwards.
        const Cell& x = arena.cell(c, r);
        if (x.piece == at.piece && arena.blockAt(x)) h.piece.push_back({c, r});
      }
  return h;
}

// Shown until the first button press, which sets `acted`; moving the mouse alone does not remove
// it.
std::string mouseHint(const MouseState& m, const Arena& arena) {
  if (m.acted || !isStyle(arena, enum_game_style::MouseOMania)) return {};
  return "drag pieces sideways - click a lit cluster - right button turns";
}

MouseOutline mouseOutline(const MouseState& m, const Arena& arena) {
  MouseOutline o;
  const std::optional<GridPoint>& cell = m.pointer.cell;
  if (!cell || !arena.inGrid(cell->column, cell->row) || !arena.blockAt(arena.cell(cell->column, cell->row))) return o;
  o.show = true;
  o.cell = *cell;
  o.wide = m.mouseSteering != 0;
  // Red needs both steering and hovering, so a thin outline is not red even if hovering is still
  // set.
  o.red = o.wide && m.hovering != 0;
  return o;
}
