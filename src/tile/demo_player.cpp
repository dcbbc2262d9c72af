/*
 * Plays a player's piece without input. When a new piece is due, copies of it are turned, shifted,
 * hard-dropped and scored, and the best result becomes counts of turns and side steps in
 * DemoState. Later ticks use up the turns first, then the steps, and then start a gravity drop.
 * The next plan waits until that drop is over and the arena is at rest; dropStarted tells a piece
 * still to be dropped from one already on its way.
 */
#include "tile/demo_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "s/random.h"
#include "tile/control.h"
#include "tile/game_context.h"

// Level 5 gives 0.2 - 0.09 = 0.11 s, so 110 ms. The lower clamp keeps level 12 (0.2 - 0.216) from
// going negative.
float demoTickMs(int startLevel) {
  float seconds = std::clamp(0.2f - static_cast<float>(startLevel) * 0.18f / 10.0f, 0.0f, 1.0f);
  return seconds * 1000.0f;
}

namespace {
bool holdsBlock(Arena& arena, int column, int row) {
  return arena.inGrid(column, row) && !arena.cell(column, row).empty();
}

// Colour of the block in a cell, or -1 for an empty cell or one outside the grid.
int colorAt(Arena& arena, int column, int row) {
  if (!arena.inGrid(column, row)) return -1;
  const Block* b = arena.blockAt(arena.cell(column, row));
  return b ? b->color : -1;
}

int candidateColumn(const Piece& c, const Block& b) { return truncToInt(static_cast<float>(b.offset.x) + c.pos.x); }
int candidateRow(const Piece& c, const Block& b) { return truncToInt(static_cast<float>(b.offset.y) + c.pos.y); }

bool candidateCovers(const Piece& c, int column, int row) {
  for (const Block& b : c.blocks)
    if (candidateColumn(c, b) == column && candidateRow(c, b) == row) return true;
  return false;
}

// The candidate is not in the grid while it is scored, so a row is full when its blocks cover
// whatever cells are still empty.
bool rowFullWith(Arena& arena, const Piece& c, int row) {
  if (row < 0 || row >= arena.rows) return false;
  for (int column = 0; column < arena.columns; ++column)
    if (arena.cell(column, row).empty() && !candidateCovers(c, column, row)) return false;
  return true;
}
}  // namespace

// Sums run block by block, so with delLines on, a full row counts once per block the piece has in
// it: four blocks add 4 * 50 = 200. In a grid of 20 rows a block in row 0 adds 20 to the height
// sum and one in row 3 adds 17, so deeper scores higher. Walls and floor give no contact, since
// cells outside the grid hold no block.
float evaluate(Arena& arena, const Piece& c) {
  const Options& o = opts(arena);
  int height = 0, contact = 0, colour = 0, lines = 0;
  for (const Block& b : c.blocks) {
    int column = candidateColumn(c, b);
    int row = candidateRow(c, b);
    height += arena.rows - row;
    if (holdsBlock(arena, column, row - 1)) contact += 4;
    if (holdsBlock(arena, column - 1, row)) contact += 1;
    if (holdsBlock(arena, column + 1, row)) contact += 1;
    static const int kSides[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    static const int kCorners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& d : kSides)
      if (colorAt(arena, column + d[0], row + d[1]) == b.color) colour += 2;
    for (const auto& d : kCorners)
      if (colorAt(arena, column + d[0], row + d[1]) == b.color) colour += 1;
    if (rowFullWith(arena, c, row)) ++lines;
  }
  const auto H = static_cast<float>(height);
  const auto K = static_cast<float>(contact);
  const auto A = static_cast<float>(colour);
  if (isStyle(arena, enum_game_style::Coloris)) return 2.0f * A + K + H;
  if (isStyle(arena, enum_game_style::Fuse)) return 2.0f * A + H;
  return K + (o.delColors ? A : 0.0f) + 5.0f * H + (o.delLines ? 50.0f * static_cast<float>(lines) : 0.0f);
}

DemoPlan planPlacement(Arena& arena, PlayerPiece& pp) {
  // The piece has to leave the grid first, or the trial drops and the scoring would meet its own
  // blocks.
  removePiece(arena, pp);
  float bestScore = 0.0f;
  int bestColumn = 0;
  int bestTurns = 0;
  const Piece own = static_cast<const Piece&>(pp);
  for (int turns = 0; turns < 4; ++turns) {
    Piece r = own;
    for (int t = 0; t < turns; ++t) rotatePiece(r, 2, -90.0f, arena);
    const float y0 = static_cast<float>(truncToInt(r.pos.y));
    // The distance penalty only sees how far this turn's kicks moved the piece.
    const float penalty = 0.01f * std::fabs(pp.pos.x - r.pos.x);
    // Rightwards from the turned piece's place (b = 0, 1, ...), then leftwards (b = -1, -2, ...), each walk
    // starting again with the turned piece itself and ending at the first column where the piece does not fit.
    for (int dir : {+1, -1}) {
      Piece c = r;
      // For an unkicked piece in column 4, the rightward walk drops at 4, 5, 6 and so on; the
      // leftward one drops at 4, at 4 again (b + 1 = 0), then at 3 and 2. The repeat is harmless,
      // as only a strictly better score replaces the best.
      for (int b = dir > 0 ? 0 : -1;; b += dir) {
        hardDrop(c, arena, false);
        float score = evaluate(arena, c) - penalty;
        if (score > bestScore) {
          bestScore = score;
          bestColumn = truncToInt(c.pos.x);
          bestTurns = turns;
        }
        // The drop moved c down, so the next column starts from a fresh copy at the undropped
        // height.
        c = r;
        c.pos.x = static_cast<float>(truncToInt(static_cast<float>(b + 1) + pp.pos.x));
        c.pos.y = y0;
        if (!fits(arena, c, c.pos.x, c.pos.y)) break;
      }
    }
  }
  placePiece(arena, pp);
  arena.landings = 0;
  return DemoPlan{static_cast<float>(bestColumn), static_cast<float>(bestTurns), 0.0f};
}

bool demoExecute(DemoState& state, Arena& arena, PlayerPiece& pp) {
  if (state.rotationsLeft > 0) {
    --state.rotationsLeft;
    rotatePiece(pp, 2, -90.0f, arena);
    return true;
  }
  if (state.movesLeft > 0) {
    --state.movesLeft;
    const auto dx = static_cast<float>(state.direction);
    // A step that has become impossible is skipped: the piece drops where it is.
    if (fits(arena, pp, pp.pos.x + dx, pp.pos.y)) {
      removePiece(arena, pp);
      pp.drawPos.x = pp.pos.x;
      pp.drawPos.y = pp.pos.y;
      pp.pos.x += dx;
      placePiece(arena, pp);
    }
    return true;
  }
  return false;
}

void demoStep(Arena& arena, DemoState& state, PlayerPiece& pp) {
  const std::int64_t now = arena.clockMs;
  if (static_cast<float>(now - state.lastTick) <= demoTickMs(opts(arena).startLevel)) return;
  if (demoExecute(state, arena, pp)) {
    // one turn or step per tick
  } else if (!state.dropStarted) {
    pp.gravityDrop = 1;
    state.dropStarted = 1;
  } else if (pp.gravityDrop || !arena.arenaAtRest) {
    // The dropped piece is still on its way, or the arena is still clearing: wait.
  } else {
    state.dropStarted = 0;
    DemoPlan plan = planPlacement(arena, pp);
    state.rotationsLeft = static_cast<std::int32_t>(plan.turns);
    float distance = plan.column - pp.pos.x;
    state.movesLeft = truncToInt(std::fabs(distance));
    // Going from column 5 to 2 gives distance -3, so 3 steps in direction -1. With no steps the
    // old direction stays, which avoids a division by zero.
    if (state.movesLeft != 0) state.direction = truncToInt(distance / static_cast<float>(state.movesLeft));
  }
  state.lastTick = static_cast<std::int32_t>(now);
}
