/*
 * Moves the arena's pieces by their fall speed, counts down dying blocks and separates pieces
 * whose blocks no longer hang together. gameOverStep shows the order: applyGravity changes speeds,
 * pieceStep turns them into movement, splitPass puts detached parts into arena.newPieces, and
 * removeEmptyPieces closes the gaps before the grid is rebuilt. Pieces are known by list index, so
 * a removal has to renumber the grid and the grabs.
 */
#include "tile/physics.h"

#include <cmath>

#include "fx/billboards.h"
#include "s/random.h"
#include "tile/game_context.h"

void pieceStep(Piece& piece, Arena& arena) {
  const Options& o = opts(arena);
  const float dt = physics_dt;
  piece.hasDyingBlocks = 0;
  for (Block& b : piece.blocks) {
    if (b.dying) {
      // A block dies one step after its timer has run out, not in the step that brings it to zero
      // or below.
      if (b.clearTimer > 0.0f) {
        b.clearTimer -= dt;
      } else {
        b.alive = 0;
        b.clearTimer = 0.0f;
      }
    }
    if (!b.alive || b.dying) piece.hasDyingBlocks = 1;
  }
  piece.drawPos.y = piece.pos.y;
  const float k = dt * o.animationSpeed;
  if (o.smoothMovement) {
    // Covers the fraction k of the remaining distance, so the drawn piece slows as it nears its
    // place: with k = 0.25 a gap of 1 becomes 0.75, then 0.5625.
    piece.drawPos.x += (piece.pos.x - piece.drawPos.x) * k;
    piece.drawPos.z += (piece.pos.z - piece.drawPos.z) * k;
  } else {
    piece.drawPos.x = piece.pos.x;
    piece.drawPos.z = piece.pos.z;
  }
  // At most one cell per sub-step, so a fast piece never passes through a one-cell obstacle; the loop ends at the
  // latest when the piece is blocked by the floor.
  float e = dt * piece.velocityY;
  while (std::fabs(e) > 0.0001f) {
    // A move of -2.5 is tried as -1, -1 and -0.5; whatever is left when a try fails is dropped.
    float s = std::clamp(e, -1.0f, 1.0f);
    if (fits(arena, piece, piece.pos.x, piece.pos.y + s)) {
      piece.pos.y += s;
      piece.landed = 0;
      e -= s;
      if (std::isinf(e)) e = std::copysign(1.0f, e) * 1.0e6f;  // an endless speed still moves cell by cell
      continue;
    }
    piece.velocityY = 0.0f;
    // A blocked piece settles towards the whole row in shrinking moves: from y = 3.5, f is 0.5 and
    // y becomes 3.2, then 3.08 if blocked again. f is measured before the move, and once it is
    // under snapTolerance the piece snaps.
    float f = piece.pos.y - std::floor(piece.pos.y);
    piece.pos.y -= 0.6f * f;
    if (f < o.snapTolerance) {
      piece.pos.y = std::floor(piece.pos.y);
      // Only the change to landed counts, so a resting piece that is blocked again in later steps
      // adds no further landing.
      if (!piece.landed) ++arena.landings;
      piece.landed = 1;
    }
    break;
  }
  if (o.smoothMovement) {
    Vec3f d{piece.spinTarget.x - piece.spin.x, piece.spinTarget.y - piece.spin.y, piece.spinTarget.z - piece.spin.z};
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > o.snapTolerance) {
      piece.spin.x += d.x * k;
      piece.spin.y += d.y * k;
      piece.spin.z += d.z * k;
    } else {
      piece.spin = piece.spinTarget;
    }
  } else {
    piece.spin = piece.spinTarget;
  }
}

void applyGravity(Arena& arena) {
  const float dv = opts(arena).gravity * 20.0f * physics_dt;
  for (Piece& p : arena.pieces)
    if (p.falls) p.velocityY -= dv;
}

namespace {
// Scratch of the split pass: block index + 1 at (25 + offset.y, 25 + offset.x), 0 when empty. Empty between uses.
ary2d<int>& blockScratch() {
  static ary2d<int> scratch(50, 50);
  return scratch;
}
}  // namespace

// Keeps in piece the blocks linked side by side to blocks[0] and moves the rest to part; returns
// false, leaving part alone, if there is no rest. Offsets in z play no role in the links.
bool splitPiece(Piece& piece, Piece& part) {
  piece.needsSplit = 0;
  if (piece.blocks.empty()) return false;
  ary2d<int>& grid = blockScratch();
  for (std::uint32_t i = 0; i < piece.blocks.size(); ++i) {
    int c = 25 + piece.blocks[i].offset.x, r = 25 + piece.blocks[i].offset.y;
    if (grid.in_range(r, c)) grid(r, c) = static_cast<int>(i) + 1;
  }
  std::uint32_t count = 0;
  int c0 = 25 + piece.blocks[0].offset.x, r0 = 25 + piece.blocks[0].offset.y;
  if (grid.in_range(r0, c0)) {
    // Flood fill over right, left, up, down, emptying each cell as it is reached.
    int stack[2500][2];
    int top = 0;
    // Cells are emptied when pushed, so none enters the stack twice and 2500 entries cover the 50
    // x 50 grid.
    grid(r0, c0) = 0;
    ++count;
    stack[top][0] = c0;
    stack[top][1] = r0;
    ++top;
    static const int kDir[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (top > 0) {
      --top;
      int c = stack[top][0], r = stack[top][1];
      for (const auto& d : kDir) {
        int nc = c + d[0], nr = r + d[1];
        if (grid.in_range(nr, nc) && grid(nr, nc) != 0) {
          grid(nr, nc) = 0;
          ++count;
          stack[top][0] = nc;
          stack[top][1] = nr;
          ++top;
        }
      }
    }
  }
  if (count == piece.blocks.size()) return false;

  // The copy hands over position, speed and the other piece fields, and the blocks keep their
  // offsets, so the part stays where it was.
  part = piece;
  part.blocks.clear();
  int* cells = grid.data();
  for (int idx = 0; idx < 2500; ++idx) {
    if (cells[idx] == 0) continue;
    Block& b = piece.blocks[static_cast<std::uint32_t>(cells[idx] - 1)];
    part.blocks.push_back(b);
    killBlock(b);
    cells[idx] = 0;
  }
  compact(piece);
  computeExtent(piece);
  piece.needsSplit = 0;
  // The part may itself be several groups: of A, B and C, the first split keeps A and puts B and C
  // together in part; a later pass separates them.
  part.needsSplit = 1;
  computeExtent(part);
  return true;
}

bool splitPass(Arena& arena) {
  bool any = false;
  Piece part;
  for (std::size_t i = 0; i < arena.pieces.size(); ++i) {
    if (!arena.pieces[i].needsSplit) continue;
    if (splitPiece(arena.pieces[i], part)) {
      arena.newPieces.push_back(part);
      any = true;
    }
  }
  return any;
}

void removeEmptyPieces(Arena& arena) {
  std::vector<int> newIndex(arena.pieces.size(), kNoPiece);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < arena.pieces.size(); ++i) {
    if (arena.pieces[i].blocks.empty()) continue;
    if (kept != i) arena.pieces[kept] = arena.pieces[i];
    // For a list of full, empty, full, the map becomes 0, kNoPiece, 1; the kept pieces stay in
    // order.
    newIndex[i] = static_cast<int>(kept++);
  }
  if (kept == arena.pieces.size()) return;
  arena.pieces.resize(kept);
  // Grid cells and grabs refer to pieces by index: renumber them with the pieces.
  auto renumber = [&](int index) {
    return index >= 0 && index < static_cast<int>(newIndex.size()) ? newIndex[static_cast<std::size_t>(index)]
                                                                   : kNoPiece;
  };
  Cell* cells = arena.grid.data();
  for (int i = 0, n = arena.rows * arena.columns; i < n; ++i) {
    Cell& c = cells[i];
    if (c.piece.index < 0 || c.piece.isPlayer) continue;
    c.piece.index = renumber(c.piece.index);
    if (c.piece.index == kNoPiece) c = Cell{};
  }
  for (PlayerPiece& pp : arena.players) pp.grabbed = renumber(pp.grabbed);
}

void landingSound(Arena& arena) {
  if (arena.landings == 1)
    playSound(arena, SoundEffect::Drop1, 0.4f);
  else if (arena.landings >= 2 && arena.landings <= 6)
    playSound(arena, SoundEffect::Drop2, 0.6f);
  else if (arena.landings >= 7)
    playSound(arena, SoundEffect::Drop3, 0.8f);
  arena.landings = 0;
}

void gravityDropSparks(Arena& arena, const Piece& piece) {
  if (!arena.billboards()) return;
  const float* rgb = blockRGB(opts(arena), piece.color);
  int width = static_cast<int>(piece.extentMax.x - piece.extentMin.x);
  // The extents are inclusive cells: from -1 to 1 the width is 2, but g runs from 0 to 2 and three
  // columns shed 10 sparks apiece.
  for (int g = 0; g <= width; ++g) {
    for (int n = 0; n < 10; ++n) {
      Billboard b;
      b.size = 0.4f;
      b.color[0] = rgb[0];
      b.color[1] = rgb[1];
      b.color[2] = rgb[2];
      b.velocity.y = 4.0f * game_random::uniform();
      b.velocity.x = 6.0f * game_random::uniform() - 3.0f;
      b.velocity.z = 0.5f;
      float jitter = 0.5f * game_random::uniform() - 0.25f;
      b.position = Vec3f{piece.pos.x + piece.extentMin.x + static_cast<float>(g) + 0.5f + jitter, piece.pos.y + 0.5f,
                         piece.pos.z};
      b.fadeRate = 0.5f + game_random::uniform();
      arena.billboards()->items.push_back(b);
    }
  }
}

bool gameOverStep(Arena& arena) {
  if (arena.pieces.empty()) return false;
  const Options& o = opts(arena);
  applyGravity(arena);
  for (std::size_t i = 0; i < arena.pieces.size(); ++i) pieceStep(arena.pieces[i], arena);
  // Parts split off in the previous step join here, after the movement, so they first move in the
  // next step but can already be split again below.
  for (Piece& p : arena.newPieces) arena.pieces.push_back(p);
  arena.newPieces.clear();
  advance_effects(arena.effects, physics_dt, o.gravity);
  splitPass(arena);
  removeEmptyPieces(arena);
  landingSound(arena);
  rebuildGrid(arena);
  // One piece goes at a time, the front one; the timer then has to count from 0.1 to below zero
  // before the next.
  if (arena.explodeTimer < 0.0f) {
    arena.explodeTimer = 0.1f;
    if (!arena.pieces.empty()) {
      Piece& p = arena.pieces.front();
      auto effect = make_effect(0.5f);
      // This is the number per block, not per piece: an effectAmount of 52 gives 10.
      int count = truncToInt(o.effectAmount * 0.2);
      for (Block& b : p.blocks) {
        Vec3f at{p.pos.x + static_cast<float>(b.offset.x), p.pos.y + static_cast<float>(b.offset.y),
                 p.pos.z + static_cast<float>(b.offset.z)};
        effect->add_particle(b.color, at);
        if (arena.billboards())
          spawn_billboards(*arena.billboards(), arena.billboards()->explosionKind, count, blockRGB(o, b.color),
                           Vec3f{at.x + 0.5f, at.y + 0.5f, at.z + 0.5f}, 0.0f, o.gravity);
        killBlock(b);
      }
      playSound(arena, SoundEffect::Flashbulb, 0.3f);
      arena.effects.push_back(effect);
    }
  } else {
    arena.explodeTimer -= physics_dt;
  }
  return true;
}
