#include "tile/gravity_gun.h"

#include <algorithm>
#include <cmath>

#include "fx/billboards.h"
#include "s/log.h"
#include "s/random.h"
#include "tile/control.h"
#include "tile/game_context.h"

namespace {
// The beam takes the colour of the big golden squares.
constexpr int kBeamColor = 12;

Billboard beamBillboard(const Arena& arena) {
  const float* rgb = blockRGB(opts(arena), kBeamColor);
  Billboard b;
  b.color[0] = rgb[0];
  b.color[1] = rgb[1];
  b.color[2] = rgb[2];
  b.alpha = 1.0f;
  return b;
}

bool showsBillboards(const Arena& arena) { return arena.billboards() && opts(arena).billboards; }

// Sparks along the underside of the player's piece while it holds something.
void beam(Arena& arena, const PlayerPiece& pp) {
  for (float d = pp.extentMin.x + 0.5f; d < pp.extentMax.x + 0.5f; d += 0.2f + 0.6f * game_random::uniform()) {
    Billboard b = beamBillboard(arena);
    b.size = 0.4f;
    b.position.x = pp.drawPos.x + d;
    b.position.y = pp.drawPos.y + pp.extentMin.y - 0.5f + 1.5f * game_random::uniform() - 1.0f;
    b.position.z = pp.drawPos.z + 1.0f;
    b.velocity.x = 4.0f * game_random::uniform() - 2.0f;
    b.velocity.y = -game_random::uniform();
    b.velocity.z = game_random::uniform();
    b.fadeRate = 0.8f + 1.2f * game_random::uniform();
    arena.billboards()->items.push_back(b);
  }
}

// The glow left in the row a pulled piece has just passed; it fades fastest near where the piece started.
void pullTrail(Arena& arena, const PlayerPiece& pp, const Piece& p, float span) {
  float fade = std::clamp((pp.pos.y - p.pos.y) * 1.5f / span + 0.2f, 0.2f, 3.0f);
  for (int j = truncToInt(p.extentMin.x); j <= static_cast<int>(p.extentMax.x); ++j) {
    Billboard b = beamBillboard(arena);
    b.size = 2.5f;
    b.position.x = p.pos.x + static_cast<float>(j) + 0.5f + 0.5f * game_random::uniform() - 0.25f;
    b.position.y = p.pos.y + 0.5f;
    b.position.z = p.pos.z + 0.5f;
    b.fadeRate = fade;
    arena.billboards()->items.push_back(b);
  }
}
}  // namespace

PieceRef pieceBelow(Arena& arena, int column, const Piece& piece) {
  if (column < 0 || column >= arena.columns) return {};
  PieceRef self = arena.refOf(piece);
  // Rows above the grid hold nothing.
  int top = std::min(static_cast<int>(std::floor(piece.pos.y)), arena.rows - 1);
  for (int row = top; row >= 0; --row) {
    const PieceRef r = arena.cell(column, row).piece;
    if (r.index != kNoPiece && !(self.index != kNoPiece && r == self)) return r;
  }
  return {};
}

Piece* heldPiece(Arena& arena, PlayerPiece& pp) {
  if (pp.grabbed == kNoPiece) return nullptr;
  Piece* p = arena.pieceAt(PieceRef{pp.grabbed, 0});
  if (!p || p->blocks.empty()) {
    if (p) p->falls = 1;
    pp.grabbed = kNoPiece;
    return nullptr;
  }
  return p;
}

void gunStep(Arena& arena, PlayerPiece& pp) {
  Piece* held = heldPiece(arena, pp);
  if (held) {
    if (showsBillboards(arena)) beam(arena, pp);
    held->landed = 0;
    held->velocityY = pp.velocityY;
    return;
  }

  // Columns x, x, x+1, x-1, x+2, x-2, ... as far as the piece reaches to either side.
  const int reach = static_cast<int>(std::max(pp.extentMax.x, -pp.extentMin.x));
  PieceRef found;
  for (int k = 0; k <= reach && found.index == kNoPiece; ++k) {
    found = pieceBelow(arena, truncToInt(pp.pos.x + static_cast<float>(k)), pp);
    if (found.index == kNoPiece) found = pieceBelow(arena, truncToInt(pp.pos.x - static_cast<float>(k)), pp);
  }
  // Only a resting arena piece: never another player's piece, a falling one or one that is being cleared.
  if (found.index == kNoPiece || found.isPlayer) return;
  Piece* p = arena.pieceAt(found);
  if (!p || p->blocks.empty() || !p->landed || p->active || p->hasDyingBlocks) return;

  float span = pp.pos.y - p->pos.y;
  if (span == 0.0f) span = 0.1f;
  int pulls = 0;
  bool moved = moveWithPush(*p, 0, +1, arena, true, 0);
  while (moved && p->pos.y < static_cast<float>(arena.rows)) {
    if (showsBillboards(arena)) pullTrail(arena, pp, *p, span);
    if (++pulls > arena.rows) {
      logInfo("\n", "\"bug encountered in gravgun\"", " = ", "bug encountered in gravgun");
      break;
    }
    moved = moveWithPush(*p, 0, +1, arena, true, 0);
  }
  p->falls = 0;
  p->velocityY = pp.velocityY;
  moveWithPush(*p, 0, -1, arena, true, 0);
  pp.grabbed = found.index;
}

void gunRelease(Arena& arena, PlayerPiece& pp) {
  if (Piece* p = heldPiece(arena, pp)) p->falls = 1;
  pp.grabbed = kNoPiece;
}
