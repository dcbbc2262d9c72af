/*
 * Keeps the grid as an index over the blocks, so that a cell tells at once which piece and block
 * cover it. The pieces own the positions; placePiece writes them into the grid, removePiece takes
 * them out and fits tests a position against it. rebuildGrid starts over from the pieces, once
 * compact has dropped their dead blocks. Code that changes a position or offset must update the
 * grid as well, or fits answers from old cells.
 */
#include "tile/arena.h"

#include <cmath>

#include "s/log.h"
#include "s/random.h"
#include "tile/generator.h"

Arena::Arena() = default;

Arena::~Arena() {
  if (rows > 0 || columns > 0) logInfo("\nplayfield-tiles free'd.");
}

PieceRef Arena::refOf(const Piece& p) const {
  if (!pieces.empty() && &p >= pieces.data() && &p < pieces.data() + pieces.size())
    return {static_cast<int>(&p - pieces.data()), 0};
  // Players are compared one by one; a piece outside both vectors, such as a local copy, gets the
  // empty reference.
  for (std::size_t i = 0; i < players.size(); ++i)
    if (&p == static_cast<const Piece*>(&players[i])) return {static_cast<int>(i), 1};
  return {};
}

int blockColumn(const Piece& p, const Block& b) { return floorToInt(p.pos.x) + b.offset.x; }
int blockRow(const Piece& p, const Block& b) { return floorToInt(p.pos.y) + b.offset.y; }

void clearGrid(Arena& arena) { arena.grid.fill(Cell{}); }

// False means that some block lies outside the grid, but the blocks inside are written all the
// same.
bool placePiece(Arena& arena, Piece& piece) {
  PieceRef ref = arena.refOf(piece);
  int bx = floorToInt(piece.pos.x);
  int by = floorToInt(piece.pos.y);
  bool allInside = true;
  for (std::uint32_t i = 0; i < piece.blocks.size(); ++i) {
    int c = bx + piece.blocks[i].offset.x;
    int r = by + piece.blocks[i].offset.y;
    if (arena.inGrid(c, r)) {
      Cell& cell = arena.cell(c, r);
      cell.mark = 0;
      cell.block = static_cast<int>(i);
      cell.piece = ref;
    } else {
      allInside = false;
    }
  }
  return allInside;
}

// Call this before pos or the offsets change, because the cells to empty are worked out from them.
void removePiece(Arena& arena, Piece& piece) {
  // Truncated, not floored: positions are never negative in play.
  int bx = static_cast<int>(piece.pos.x);
  int by = static_cast<int>(piece.pos.y);
  for (const Block& b : piece.blocks) {
    int c = bx + b.offset.x;
    int r = by + b.offset.y;
    if (arena.inGrid(c, r)) arena.cell(c, r) = Cell{};
  }
}

// A piece's own cells do not block it, but one the arena does not hold is blocked by every
// occupied cell. Rows above the top count as free, which lets pieces enter there.
bool fits(const Arena& arena, const Piece& piece, float x, float y) {
  int bx = floorToInt(x);
  int by = floorToInt(y);
  PieceRef self = arena.refOf(piece);
  for (const Block& b : piece.blocks) {
    int c = bx + b.offset.x;
    int r = by + b.offset.y;
    if (arena.inGrid(c, r)) {
      const Cell& cell = arena.cell(c, r);
      if (!cell.empty() && (self.index == kNoPiece || !(cell.piece == self))) return false;
    } else if (c < 0 || c >= arena.columns || r < 0) {
      return false;
    }
  }
  return true;
}

void rebuildGrid(Arena& arena) {
  clearGrid(arena);
  for (Piece& p : arena.pieces) {
    // Comes before placing, since compact changes the block indices that cells store.
    compact(p);
    placePiece(arena, p);
  }
  for (PlayerPiece& p : arena.players) placePiece(arena, p);
}

void computeExtent(Piece& piece) {
  if (piece.blocks.empty()) {
    piece.extentMin = {};
    piece.extentMax = {};
    return;
  }
  Vec3f mn{1000.0f, 1000.0f, 1000.0f};
  Vec3f mx{-1000.0f, -1000.0f, -1000.0f};
  for (const Block& b : piece.blocks) {
    mn.x = std::min(mn.x, static_cast<float>(b.offset.x));
    mn.y = std::min(mn.y, static_cast<float>(b.offset.y));
    mn.z = std::min(mn.z, static_cast<float>(b.offset.z));
    mx.x = std::max(mx.x, static_cast<float>(b.offset.x));
    mx.y = std::max(mx.y, static_cast<float>(b.offset.y));
    mx.z = std::max(mx.z, static_cast<float>(b.offset.z));
  }
  piece.extentMin = mn;
  piece.extentMax = mx;
}

bool compact(Piece& piece) {
  piece.hasDyingBlocks = 0;
  bool removed = false;
  for (std::uint32_t i = 0; i < piece.blocks.size();) {
    if (piece.blocks[i].alive) {
      if (piece.blocks[i].dying) piece.hasDyingBlocks = 1;
      ++i;
    } else {
      removed = true;
      piece.needsSplit = 1;
      // The last block fills the gap and i stays, so that block is checked next: A, dead, C, D
      // becomes A, D, C.
      piece.blocks[i] = piece.blocks.back();
      piece.blocks.pop_back();
    }
  }
  if (piece.needsSplit) computeExtent(piece);
  (void)removed;
  return piece.needsSplit != 0;
}

void resetPiece(Piece& piece) {
  piece.drawPos = {};
  piece.pos = {};
  piece.pivot = {};
  piece.spin = {};
  piece.spinTarget = {};
  piece.velocityY = 0.0f;
  piece.color = nearestInt(game_random::uniform() * 6.0 + 1.0);
  piece.alpha = 1.0f;
  piece.landed = 0;
  piece.hasDyingBlocks = 0;
  piece.needsSplit = 0;
  piece.active = 0;
  piece.falls = 1;
  piece.blocks.clear();
  piece.extentMin = {};
  piece.extentMax = {};
}

void markBlockDying(Block& block, float clearTime) {
  block.clearTimer = clearTime;
  block.dying = 1;
  if (clearTime <= 0.0f) block.alive = 0;
}

void killBlock(Block& block) {
  block.clearTimer = 0.0f;
  block.dying = 1;
  block.alive = 0;
}
