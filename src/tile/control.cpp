/*
 * Sets up the playfield and carries out what players do with their pieces. Key presses and
 * releases either act at once (moves, turns, drops) or leave flags and armed timers, which
 * updatePlayer works through on each step. It also runs the lock delay and ends by setting
 * lockRequested; spawnNext then turns a player's piece into an ordinary arena piece and deals the
 * next into the same slot. Moves and turns are tested against the grid, so the grid has to match
 * the pieces beforehand.
 */
#include "tile/control.h"

#include <algorithm>
#include <cmath>

#include "fx/billboards.h"
#include "s/random.h"
#include "stored/palettes.h"
#include "tile/game_context.h"
#include "tile/generator.h"
#include "tile/gravity_gun.h"
#include "tile/physics.h"

const float* blockRGB(const Options& options, int index) { return pieceColor(options, index); }

PieceRules pieceRulesFor(const Arena& arena) {
  const Options& o = opts(arena);
  PieceRules r;
  r.flags = (o.delColors ? colorClearable : 0) | (o.delLines ? lineClearable : 0);
  r.delColors = o.delColors != 0;
  r.fuseStyle = isStyle(arena, enum_game_style::Fuse);
  r.colors = o.colors;
  r.lockDelay = o.playerSettings[0].lockDelay;
  return r;
}

void setUpPlayfield(Arena& arena, int rows, int columns) {
  Options& o = mutableOpts(arena);
  arena.rows = rows;
  arena.columns = columns;
  arena.grid.resize(rows, columns);
  clearGrid(arena);
  arena.pieces.clear();
  arena.newPieces.clear();
  arena.players.clear();
  arena.generators.clear();
  arena.gameOver = 0;
  arena.landings = 0;
  arena.explodeTimer = 0.02f;
  int players = std::clamp(o.players, 1, kMaxPlayers);

  if (players > 1) {
    Piece wall;
    resetPiece(wall);
    // The wall has one block per row and stops at 25: 20 rows give 20 blocks, 30 rows give 25.
    for (int u = 0; u < 64 && u < 25 && u < rows; ++u) {
      Block b;
      b.flags = lineClearable;
      b.color = 8;
      b.offset = Vec3i{0, u, 0};
      wall.blocks.push_back(b);
    }
    computeExtent(wall);
    for (int i = 1; i < players; ++i) {
      Piece w = wall;
      // With 20 columns, two players get a wall at column 10, three players at columns 6 and 13.
      float x = std::floor(static_cast<float>(columns) * static_cast<float>(i) / static_cast<float>(players));
      w.pos = w.drawPos = Vec3f{x, 0.0f, 0.0f};
      arena.pieces.push_back(w);
      // In the grid at once, so that the first pieces' start columns see the walls.
      placePiece(arena, arena.pieces.back());
    }
  }

  PieceRules rules = pieceRulesFor(arena);
  arena.generators.resize(static_cast<std::size_t>(players));
  for (int i = 0; i < players; ++i) {
    PieceGenerator& gen = arena.generators[static_cast<std::size_t>(i)];
    gen.tileStyle = o.tileStyle;
    gen.rules = rules;
    gen.dealLog = arena.dealLog();
    initGenerator(gen);
    PieceRules placeholderRules = rules;
    placeholderRules.flags = 0;
    // The placeholder's column serves spawnNext as the place of the "last locked" piece: 20
    // columns and two players give 6 and 12.
    float x = static_cast<float>(nearestInt(static_cast<double>(columns) * (i + 1) / (players + 1)) - 1);
    PlayerPiece pp = makeShapePiece(0, x, static_cast<float>(rows - 3), 0.0f, placeholderRules);
    pp.lockTimer = o.playerSettings[0].lockDelay;
    pp.player = i;
    arena.players.push_back(pp);
    o.playerSettings[i].leftTimer.disarm();
    o.playerSettings[i].rightTimer.disarm();
  }
  for (int i = 0; i < players; ++i) spawnNext(arena, i);
  // Each spawnNext call pushed one placeholder onto the end of pieces, even if it returned early.
  // Popping one per player leaves just the walls, and the rebuild clears the placeholders' cells.
  for (int i = 0; i < players && !arena.pieces.empty(); ++i) arena.pieces.pop_back();
  rebuildGrid(arena);
  arena.arenaAtRest = 1;
}

// In the cooperative styles a new piece starts where the player's last piece locked. A wide piece there can
// overlap a divider wall, which reaches the top row: it would land on the wall above the arena and end the game
// within its first second. When the piece cannot come down wholly into the arena at that column, it starts at the
// nearest column where it can (towards the player's own lane first); when there is none, the column stays and the
// game ends as usual.
static float coopSpawnX(Arena& arena, const PlayerPiece& next, float lockedX) {
  const float y = next.pos.y;
  // Entering means coming down until the whole piece is inside the arena.
  const int height = static_cast<int>(next.extentMax.y - next.extentMin.y) + 1;
  // The piece starts with its lowest block in row `rows`. If it is two rows tall, height is 2, and
  // at d = 2 its top block lies in row rows - 1, wholly inside.
  auto canEnter = [&](float x) {
    for (int d = 0; d <= height; ++d)
      if (!fits(arena, next, x, y - static_cast<float>(d))) return false;
    return true;
  };
  if (canEnter(lockedX)) return lockedX;
  const int players = static_cast<int>(arena.players.size());
  // With 20 columns and two players the lane centres are 5 and 15.
  const float laneCentre = static_cast<float>(arena.columns) * (2.0f * static_cast<float>(next.player) + 1.0f) /
                           (2.0f * static_cast<float>(players));
  const float towardsLane = laneCentre >= lockedX ? 1.0f : -1.0f;
  // Distance grows by one and both sides are tried, so the first hit is the nearest. From column
  // 10 with the lane centre at 5 the order is 9, 11, 8, 12.
  for (int k = 1; k < arena.columns; ++k) {
    for (float dir : {towardsLane, -towardsLane}) {
      const float x = lockedX + dir * static_cast<float>(k);
      if (canEnter(x)) return x;
    }
  }
  return lockedX;
}

// Returns false when the old piece sticks out of the grid or the new one overlaps something at its
// start. In the first case the slot still holds the old piece and nothing is dealt.
bool spawnNext(Arena& arena, int i) {
  PlayerPiece& cur = arena.players[static_cast<std::size_t>(i)];
  float lockedX = cur.pos.x;
  cur.active = 0;
  // Copies just the Piece part, without the control state. The push may reallocate pieces, so
  // pointers into it do not survive this call.
  arena.pieces.push_back(static_cast<const Piece&>(cur));
  if (!placePiece(arena, arena.pieces.back())) return false;

  PlayerPiece next = dealNext(arena.generators[static_cast<std::size_t>(i)], arena.level);
  next.player = i;
  next.lockTimer = opts(arena).playerSettings[0].lockDelay;
  // The drawn piece starts beyond the top right corner and glides in from there, while pos is
  // already at the start column.
  next.drawPos = Vec3f{static_cast<float>(arena.columns) - next.extentMin.x + 1.0f,
                       static_cast<float>(arena.rows) - next.extentMin.y, 0.0f};
  next.pos.y = static_cast<float>(arena.rows) - next.extentMin.y;
  if (arena.players.size() == 1) {
    // With 10 columns the leftmost block goes to column 3, so a piece four wide covers 3 to 6. One
    // two wide moves on by one and covers 4 and 5.
    float x = std::floor(static_cast<float>(arena.columns) / 2.0f) - 2.0f - next.extentMin.x;
    if (next.extentMax.x - next.extentMin.x + 1.0f == 2.0f) x += 1.0f;
    next.pos.x = x;
  } else {
    next.pos.x = coopSpawnX(arena, next, lockedX);
  }
  PlayerPiece& slot = arena.players[static_cast<std::size_t>(i)];
  slot = next;
  if (!fits(arena, slot, slot.pos.x, slot.pos.y)) return false;
  placePiece(arena, slot);
  return true;
}

void setFallVelocity(Arena& arena, int player) {
  PlayerPiece& pp = arena.players[static_cast<std::size_t>(player)];
  const Options& o = opts(arena);
  // The first match wins, so gameLength 3 gives no fall speed even in the Grow and Puzzle styles.
  if (o.gameLength == 3)
    pp.velocityY = 0.0f;
  else if (isStyle(arena, enum_game_style::Grow))
    pp.velocityY = -1.0f;
  else if (isStyle(arena, enum_game_style::Puzzle))
    pp.velocityY = -0.5f;
  else
    pp.velocityY = arena.fallSpeed;
}

void updatePlayer(Arena& arena, PlayerPiece& pp) {
  Options& o = mutableOpts(arena);
  if (pp.softDrop) pp.velocityY = -25.0f;
  if (pp.gunHeld) gunStep(arena, pp);
  Piece* grabbed = arena.pieceAt(PieceRef{pp.grabbed, 0});
  if (grabbed) grabbed->landed = 0;
  pieceStep(pp, arena);
  int owner = std::clamp(pp.player, 0, kMaxPlayers - 1);
  if (pp.landed) {
    // The delay runs down only while the piece rests and is refilled on a step where it does not.
    // The step that uses it up does not lock yet; the next one does. The sound is skipped if
    // lockNow has already made the request.
    if (pp.lockTimer > 0.0f) {
      pp.lockTimer -= physics_dt;
    } else {
      if (!pp.lockRequested) playSound(arena, SoundEffect::Lock, 1.0f);
      pp.lockRequested = 1;
      // Looked up again by index, because the earlier pointer would dangle if pieces had grown
      // since.
      grabbed = arena.pieceAt(PieceRef{pp.grabbed, 0});
      if (grabbed) grabbed->falls = 1;
      pp.pos.x = std::floor(pp.pos.x);
    }
  } else {
    pp.lockTimer = o.playerSettings[owner].lockDelay;
    pp.lockRequested = 0;
  }
  if (!pp.lockRequested) {
    auto now = static_cast<std::int32_t>(arena.clockMs);
    if (o.playerSettings[owner].leftTimer.step(now)) stepLeft(arena, pp);
    if (o.playerSettings[owner].rightTimer.step(now)) stepRight(arena, pp);
  }
}

// Takes the piece out of the grid, tests each target cell and puts it back whether or not it
// moved. While it is out, neither its own blocks nor a neighbour being pushed can collide with it.
// With `really` false no position changes.
bool moveWithPush(Piece& piece, int dx, int dy, Arena& arena, bool really, int depth) {
  if (piece.blocks.empty()) return false;
  removePiece(arena, piece);
  int bx = static_cast<int>(std::floor(piece.pos.x));
  int by = static_cast<int>(std::floor(piece.pos.y));
  bool ok = true;
  for (const Block& b : piece.blocks) {
    int c = b.offset.x + bx + dx;
    int r = b.offset.y + by + dy;
    if (arena.inGrid(c, r)) {
      Cell& cell = arena.cell(c, r);
      if (cell.empty()) continue;
      Piece* other = arena.pieceAt(cell);
      // Depth counts how many pieces may be pushed in a chain: at 0 any occupied cell blocks, at 1
      // a neighbour may move but not push another. A stale reference blocks too.
      if (depth < 1 || !other || other == &piece || !moveWithPush(*other, dx, dy, arena, really, depth - 1)) {
        ok = false;
        break;
      }
    } else if (c < 0 || c >= arena.columns || r < 0) {
      ok = false;
      break;
    }
  }
  if (ok && really) {
    piece.pos.x += static_cast<float>(dx);
    piece.pos.y += static_cast<float>(dy);
  }
  placePiece(arena, piece);
  return ok;
}

namespace {
void sideStep(Arena& arena, PlayerPiece& pp, int dx) {
  const Options& o = opts(arena);
  Piece* grabbed = arena.pieceAt(PieceRef{pp.grabbed, 0});
  if (grabbed) moveWithPush(*grabbed, dx, 0, arena, true, 0);
  // The trial run is needed because a real one moves neighbours as it meets them. If one block had
  // pushed a neighbour and the next then hit the wall, the neighbour would have moved and this
  // piece not.
  bool moved = moveWithPush(pp, dx, 0, arena, false, o.pushDepth);
  if (moved) moveWithPush(pp, dx, 0, arena, true, o.pushDepth);
  if (o.moveSound) playSound(arena, moved ? SoundEffect::Move : SoundEffect::CantMove, 0.3f);
}
}  // namespace

void stepLeft(Arena& arena, PlayerPiece& pp) { sideStep(arena, pp, -1); }
void stepRight(Arena& arena, PlayerPiece& pp) { sideStep(arena, pp, +1); }

void moveFar(Arena& arena, PlayerPiece& pp, int dx) {
  // Ends at the latest at the wall: every successful move takes the piece one column further.
  while (moveWithPush(pp, dx, 0, arena, true, 0)) {
  }
  playSound(arena, SoundEffect::CantMove, 0.3f);
}

// Sine and cosine are rounded to whole numbers, so angles must be multiples of 90. The pivot is
// added before the turn and subtracted after: with pivot (-0.5, -0.5), offset (1, 0) turned by 90
// about axis 2 goes through (0.5, -0.5) and (0.5, 0.5) to (1, 1).
void turnBlocks(Piece& piece, int axis, float angle) {
  double theta = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
  int S = nearestInt(std::sin(theta));
  int C = nearestInt(std::cos(theta));
  for (Block& b : piece.blocks) {
    float x = static_cast<float>(b.offset.x) + piece.pivot.x;
    float y = static_cast<float>(b.offset.y) + piece.pivot.y;
    float z = static_cast<float>(b.offset.z) + piece.pivot.z;
    float nx = x, ny = y, nz = z;
    if (axis == 0) {
      ny = C * y - S * z;
      nz = S * y + C * z;
    } else if (axis == 1) {
      nx = C * x + S * z;
      nz = -S * x + C * z;
    } else {
      nx = C * x - S * y;
      ny = S * x + C * y;
    }
    b.offset = Vec3i{truncToInt(nx - piece.pivot.x), truncToInt(ny - piece.pivot.y), truncToInt(nz - piece.pivot.z)};
  }
  computeExtent(piece);
}

// Turns the blocks first, then takes the first of nine shifts that fits, in place before sideways.
// At the left wall a block in column -1 fails in place, and the shift (1, 0) saves the turn. The
// grid is not updated here.
bool rotatePiece(Piece& piece, int axis, float angle, Arena& arena) {
  static const int kKicks[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  turnBlocks(piece, axis, angle);
  for (const auto& k : kKicks) {
    float x = piece.pos.x + static_cast<float>(k[0]);
    float y = piece.pos.y + static_cast<float>(k[1]);
    if (fits(arena, piece, x, y)) {
      piece.pos.x = x;
      piece.pos.y = y;
      float* spin = axis == 0 ? &piece.spin.x : axis == 1 ? &piece.spin.y : &piece.spin.z;
      float* target = axis == 0 ? &piece.spinTarget.x : axis == 1 ? &piece.spinTarget.y : &piece.spinTarget.z;
      *spin += angle;
      *target = 0.0f;
      return true;
    }
  }
  // Turning back leaves a piece that fits nowhere as it was.
  turnBlocks(piece, axis, -angle);
  return false;
}

namespace {
void dropTrail(Arena& arena, const Piece& piece, int startRow) {
  if (!arena.billboards()) return;
  const float* rgb = blockRGB(opts(arena), piece.color);
  // The lower bound prevents a division by zero when the piece did not fall. After a fall of 10
  // rows the fade rate goes from 1.5 in the top row to 0.5 in the last.
  float c = std::clamp(static_cast<float>(startRow) - piece.pos.y, 0.01f, 100.0f);
  int width = static_cast<int>(piece.extentMax.x - piece.extentMin.x);
  for (int e = 0; piece.pos.y <= static_cast<float>(startRow - e); ++e) {
    int row = startRow - e;
    for (int g = 0; g <= width; ++g) {
      for (int n = 0; n < 6; ++n) {
        Billboard b;
        b.size = 1.0f;
        b.color[0] = rgb[0];
        b.color[1] = rgb[1];
        b.color[2] = rgb[2];
        b.velocity.x = 2.0f * game_random::uniform() - 1.0f;
        b.velocity.y = 1.0f;
        b.velocity.z = 0.5f;
        float rowJitter = 0.5f * game_random::uniform() - 0.25f;
        float colJitter = 0.5f * game_random::uniform() - 0.25f;
        b.position = Vec3f{piece.pos.x + piece.extentMin.x + static_cast<float>(g) + 0.5f + colJitter,
                           static_cast<float>(row) + 0.5f + rowJitter, 0.0f};
        b.fadeRate = std::clamp(1.5f - static_cast<float>(e) / c, 0.4f, 10.0f);
        arena.billboards()->items.push_back(b);
      }
    }
  }
}
}  // namespace

void hardDrop(Piece& piece, Arena& arena, bool trail) {
  int startRow = static_cast<int>(piece.pos.y);
  // Ends at the latest below row 0, which never fits; a piece without blocks fits everywhere, so it stays put.
  if (!piece.blocks.empty())
    while (fits(arena, piece, piece.pos.x, piece.pos.y - 1.0f)) piece.pos.y -= 1.0f;
  piece.pos.y = std::floor(piece.pos.y);
  piece.pos.x = std::floor(piece.pos.x);
  // Skips the easing, so the piece is drawn at its landing place at once.
  piece.drawPos = piece.pos;
  if (trail && opts(arena).billboards) dropTrail(arena, piece, startRow);
  if (!piece.landed) ++arena.landings;
  piece.landed = 1;
}

namespace {
// The request lasts only while the piece rests: if it is no longer landed in updatePlayer, both
// fields are reset there.
void lockNow(PlayerPiece& pp) {
  pp.lockTimer = 0.0f;
  pp.lockRequested = 1;
}

void rotateAction(Arena& arena, PlayerPiece& pp, int axis, float angle) {
  Piece* grabbed = arena.pieceAt(PieceRef{pp.grabbed, 0});
  // While the gun holds a piece, that piece turns instead of the player's own.
  rotatePiece(grabbed ? *grabbed : pp, axis, angle, arena);
  if (opts(arena).rotateSound) playSound(arena, SoundEffect::Rotate, 0.3f);
}
}  // namespace

void actionPress(Arena& arena, int player, GameAction action) {
  if (arena.gameOver || player < 0 || player >= static_cast<int>(arena.players.size())) return;
  Options& o = mutableOpts(arena);
  PlayerPiece& pp = arena.players[static_cast<std::size_t>(player)];
  PlayerSettings& ps = o.playerSettings[player];
  auto now = static_cast<std::int32_t>(arena.clockMs);
  switch (action) {
    case GameAction::GravityGun:
      pp.gunHeld = 1;
      break;
    case GameAction::MoveLeft:
      // An armed timer means the key is still down, so further presses are ignored until the
      // release disarms it. With a delay of 200 and an interval of 50, the piece moves at once,
      // again after more than 200 ms, then after more than 50 ms each.
      if (!ps.leftTimer.armed()) {
        stepLeft(arena, pp);
        ps.leftTimer.arm(now, static_cast<float>(o.keyRepeatMs), static_cast<float>(o.keyDelayMs));
      }
      break;
    case GameAction::MoveRight:
      if (!ps.rightTimer.armed()) {
        stepRight(arena, pp);
        ps.rightTimer.arm(now, static_cast<float>(o.keyRepeatMs), static_cast<float>(o.keyDelayMs));
      }
      break;
    case GameAction::MoveFarRight:
      moveFar(arena, pp, +1);
      break;
    case GameAction::MoveFarLeft:
      moveFar(arena, pp, -1);
      break;
    case GameAction::RotateXCcw:
      // Half turns about x and y keep a flat piece flat; a quarter turn would spread it in depth,
      // which the grid does not record.
      rotateAction(arena, pp, 0, 180.0f);
      break;
    case GameAction::RotateXCw:
      rotateAction(arena, pp, 0, -180.0f);
      break;
    case GameAction::RotateYCcw:
      rotateAction(arena, pp, 1, 180.0f);
      break;
    case GameAction::RotateYCw:
      rotateAction(arena, pp, 1, -180.0f);
      break;
    case GameAction::RotateCcw:
      rotateAction(arena, pp, 2, 90.0f);
      break;
    case GameAction::RotateCw:
      rotateAction(arena, pp, 2, -90.0f);
      break;
    case GameAction::SonicDrop:
      // The first press drops the piece and leaves it movable; a press while it rests locks it.
      if (pp.landed)
        lockNow(pp);
      else
        hardDrop(pp, arena, true);
      break;
    case GameAction::HardDrop:
      hardDrop(pp, arena, true);
      lockNow(pp);
      break;
    case GameAction::GravityDrop:
      if (pp.gravityDrop) {
        hardDrop(pp, arena, true);
        lockNow(pp);
      } else {
        pp.gravityDrop = 1;
      }
      break;
    case GameAction::MoveDown:
      pp.softDrop = 1;
      break;
    case GameAction::Hold:
      break;
  }
}

void actionRelease(Arena& arena, int player, GameAction action) {
  // Unlike presses, releases still count after the game is over, so no flag or timer stays set.
  if (player < 0 || player >= static_cast<int>(arena.players.size())) return;
  Options& o = mutableOpts(arena);
  PlayerPiece& pp = arena.players[static_cast<std::size_t>(player)];
  switch (action) {
    case GameAction::GravityGun:
      pp.gunHeld = 0;
      // Comes before grabbed is cleared, so that the call can still tell which piece was held.
      gunRelease(arena, pp);
      pp.grabbed = kNoPiece;
      break;
    case GameAction::MoveDown:
      pp.softDrop = 0;
      break;
    case GameAction::MoveLeft:
      o.playerSettings[player].leftTimer.disarm();
      break;
    case GameAction::MoveRight:
      o.playerSettings[player].rightTimer.disarm();
      break;
    default:
      break;
  }
}
