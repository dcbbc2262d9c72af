#pragma once

#include <cstdint>
#include <vector>

#include "fx/effects.h"
#include "fx/trail.h"
#include "fx/vec3.h"
#include "s/ary2d.h"
#include "s/vector_stack_allocated.h"
#include "tile/game_statistics.h"

struct Options;
class GameEvents;
struct BillboardList;

// Block flags: which clearing rules a block takes part in.
enum BlockFlag : std::int32_t {
  colorClearable = 1 << 0,  // may start a colour line
  lineClearable = 1 << 1,   // counts towards a full row
};

// One unit cube, owned by a piece.
struct Block {
  std::uint8_t alive = 1;  // 0: removed by the next compaction
  std::uint8_t dying = 0;  // marked by a clearing rule; blinks while clearTimer runs
  std::int32_t flags = 0;  // BlockFlag bits
  std::int32_t color = 0;  // colour index; 10, 11, 12 are silver, gold, big golden
  Vec3i offset;            // cell relative to the piece position
  float alpha = 1.0f;
  float clearTimer = 0.0f;  // seconds, counts down while dying
};

constexpr std::uint32_t kMaxBlocksPerPiece = 64;

// A rigid group of blocks that moves as one. Plain and byte-copyable (the queue and the split pass copy it).
struct Piece {
  vector_stack_allocated<Block, kMaxBlocksPerPiece> blocks;
  Vec3f extentMin;  // smallest block offset per axis (all 0 without blocks)
  Vec3f extentMax;
  std::uint8_t needsSplit = 0;      // compaction removed blocks: the split pass checks the piece
  std::uint8_t landed = 0;          // came to rest; cleared whenever it moves down
  std::uint8_t hasDyingBlocks = 0;  // some block is dying or dead
  std::uint8_t active = 0;          // a player's current piece
  std::uint8_t falls = 1;           // gravity acts on it
  std::int32_t color = 0;           // piece colour (fusing compares it; squares set their rank)
  float alpha = 1.0f;
  float velocityY = 0.0f;  // cells per second, negative = down
  Vec3f drawPos;           // eases towards pos
  Vec3f pos;               // logical position; blocks lie at floor(pos) + offset
  Vec3f pivot;             // rotation centre relative to the origin
  Vec3f spin;              // displayed extra rotation (degrees), eases to spinTarget
  Vec3f spinTarget;
};

constexpr int kNoPiece = -1;

// A player's piece with its control state.
struct PlayerPiece : Piece {
  std::uint8_t gunHeld = 0;
  // The arena piece the gravity gun holds, as an index into Arena::pieces (kNoPiece: none). An index rather than a
  // pointer because `pieces` grows during a step; removeEmptyPieces renumbers it when it erases pieces.
  std::int32_t grabbed = kNoPiece;
  float lockTimer = 0.0f;  // remaining lock delay while resting
  std::uint8_t lockRequested = 0;
  std::uint8_t gravityDrop = 0;
  std::uint8_t softDrop = 0;
  std::int32_t player = 0;
};

// Which piece covers a cell. Cells refer to pieces by index, never by pointer: Arena::pieces is a growable array of
// values, so pointers would dangle whenever it reallocates. A reference is valid until the next rebuild; the few
// operations that renumber pieces (removeEmptyPieces) renumber the grid with them.
struct PieceRef {
  std::int32_t index = kNoPiece;  // into pieces, or into players when isPlayer
  std::int32_t isPlayer = 0;
  bool operator==(const PieceRef&) const = default;
};

struct Cell {
  std::int32_t mark = 0;    // scratch of the colour-cluster search; 0 after every rebuild
  std::int32_t block = -1;  // block index within the piece, -1 when empty
  PieceRef piece;
  bool empty() const { return piece.index == kNoPiece; }
};

struct PieceGenerator;

// What a game reads and reaches beyond its arena: the options record (never null while a game runs) and the
// platform's services, each of which may be null (nothing is played, shown or logged). One per game runner (its
// session is the context), or per test; not re-wired per step.
struct ArenaContext {
  Options* options = nullptr;
  GameEvents* events = nullptr;
  BillboardList* billboards = nullptr;
  TrailEntries* trail = nullptr;        // the motion-blur flashes
  std::vector<int>* dealLog = nullptr;  // every piece dealt into any player's queue (shape number, or size)
};

// The playfield part of a game session.
struct Arena {
  Arena();
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  ary2d<Cell> grid;  // rows x columns, row 0 at the bottom
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::int32_t level = 0;
  float fallSpeed = 0.0f;  // cells per second, negative
  std::uint8_t gameOver = 0;
  std::uint8_t arenaAtRest = 1;
  std::int32_t landings = 0;  // pieces that came to rest since the last landing sound

  std::vector<Piece> pieces;     // every piece no player controls, walls included
  std::vector<Piece> newPieces;  // parts split off in this step, moved to pieces in the next
  std::vector<PlayerPiece> players;
  std::vector<PieceGenerator> generators;  // one per player
  float explodeTimer = 0.02f;
  EffectList effects;

  // Scoring and level state.
  float levelPeriod = 600.0f;  // seconds in which the level climbs by nine
  std::int32_t pendingClears = 0;
  std::int32_t comboDelay = 5;
  Vec3f lastClearPos;
  GameStatistics stats;

  // Where the game reads its options and parameters and reaches the platform (ArenaContext): the session the
  // arena belongs to, set when its game starts; tests point it at their own. Its services may be null.
  const ArenaContext* context = nullptr;
  GameEvents* events() const { return context ? context->events : nullptr; }
  BillboardList* billboards() const { return context ? context->billboards : nullptr; }
  TrailEntries* trail() const { return context ? context->trail : nullptr; }
  // The session's clocks, in milliseconds: the process clock (level, key repeat) and the tick counter (statistics).
  std::int64_t clockMs = 0;
  std::int64_t ticksMs = 0;
  std::vector<int>* dealLog() const { return context ? context->dealLog : nullptr; }

  // Resolving references; null for an empty cell or a reference that a compaction made stale.
  Piece* pieceAt(PieceRef r) {
    if (r.index < 0) return nullptr;
    if (r.isPlayer) return static_cast<std::size_t>(r.index) < players.size() ? &players[r.index] : nullptr;
    return static_cast<std::size_t>(r.index) < pieces.size() ? &pieces[r.index] : nullptr;
  }
  Block* blockAt(const Cell& c) {
    Piece* p = pieceAt(c.piece);
    return blockOf(p, c);
  }
  // The block of cell `c` within its piece `p` (as resolved from the cell), or null when stale.
  static Block* blockOf(Piece* p, const Cell& c) {
    if (!p || c.block < 0 || static_cast<std::uint32_t>(c.block) >= p->blocks.size()) return nullptr;
    return &p->blocks[static_cast<std::uint32_t>(c.block)];
  }
  Piece* pieceAt(const Cell& c) { return pieceAt(c.piece); }
  // The same for readers (drawing, the mouse outline).
  const Piece* pieceAt(PieceRef r) const { return const_cast<Arena*>(this)->pieceAt(r); }
  const Block* blockAt(const Cell& c) const { return const_cast<Arena*>(this)->blockAt(c); }
  const Cell& cell(int column, int row) const { return grid(row, column); }
  bool inGrid(int column, int row) const { return column >= 0 && column < columns && row >= 0 && row < rows; }
  Cell& cell(int column, int row) { return grid(row, column); }
  // Unchecked access for the per-step scans; the caller has tested inGrid.
  Cell& cellFast(int column, int row) { return grid.data()[column + row * columns]; }
  PieceRef refOf(const Piece& p) const;  // the reference of a piece held by this arena
};

// floor(x) as an integer without a library call (the scans do this for every cell); exact for |x| < 2^31.
inline int floorToInt(float x) {
  int i = static_cast<int>(x);
  return static_cast<float>(i) > x ? i - 1 : i;
}

// Cell of a block of `p`: floor(pos) + offset.
int blockColumn(const Piece& p, const Block& b);
int blockRow(const Piece& p, const Block& b);

void clearGrid(Arena& arena);
bool placePiece(Arena& arena, Piece& piece);
void removePiece(Arena& arena, Piece& piece);
bool fits(const Arena& arena, const Piece& piece, float x, float y);
void rebuildGrid(Arena& arena);
void computeExtent(Piece& piece);
bool compact(Piece& piece);
void resetPiece(Piece& piece);
inline bool isSettled(const Piece& piece) {
  return piece.blocks.size() > 0 && piece.landed && !piece.active && !piece.hasDyingBlocks;
}
// A block is dying from now on: clearTimer = clearTime, and dead at once when clearTime <= 0.
void markBlockDying(Block& block, float clearTime);
// Marks a block as gone without blinking (moved elsewhere or blown up).
void killBlock(Block& block);
