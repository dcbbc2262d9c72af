#include "rules/clearing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fx/billboards.h"
#include "rules/flashes.h"
#include "rules/scoring.h"
#include "s/log.h"
#include "s/random.h"
#include "tile/game_context.h"

namespace {
bool liveBlock(const Block* b) { return b && b->alive && !b->dying; }

// The live block in a cell whose piece is settled, or null.
Block* settledLiveBlock(Arena& arena, int column, int row) {
  const Cell& c = arena.cellFast(column, row);
  Piece* p = arena.pieceAt(c.piece);
  if (!p || !isSettled(*p)) return nullptr;
  Block* b = Arena::blockOf(p, c);
  return liveBlock(b) ? b : nullptr;
}

// A live block of a settled piece that may start a colour line (in a cell or not: a cheap test that errs only
// towards scanning).
bool anyColorLineStart(const Arena& arena) {
  for (const Piece& p : arena.pieces) {
    if (!isSettled(p)) continue;
    for (const Block& b : p.blocks)
      if ((b.flags & colorClearable) && liveBlock(&b)) return true;
  }
  return false;
}

void appendOnce(Arena& arena, const std::shared_ptr<SPECIAL_EFFECT_BASE>& e) {
  if (std::find(arena.effects.begin(), arena.effects.end(), e) == arena.effects.end()) arena.effects.push_back(e);
}
}  // namespace

void burst(Arena& arena, int count, int color, Vec3f centre, float delay) {
  if (!arena.billboards() || count <= 0) return;
  const Options& o = opts(arena);
  spawn_billboards(*arena.billboards(), arena.billboards()->explosionKind, count, blockRGB(o, color), centre, delay,
                   o.gravity);
}

int clearFullRows(Arena& arena) {
  const Options& o = opts(arena);
  auto effect = make_effect();
  int count = 0;
  for (int row = 0; row < arena.rows; ++row) {
    bool full = true;
    for (int col = 0; col < arena.columns && full; ++col) {
      Block* b = settledLiveBlock(arena, col, row);
      full = b && (b->flags & lineClearable);
    }
    if (!full) continue;
    for (int col = 0; col < arena.columns; ++col) {
      Block* b = arena.blockAt(arena.cell(col, row));
      effect->add_particle(b->color, Vec3f{static_cast<float>(col), static_cast<float>(row), 0.0f});
      if (o.billboards)
        burst(arena, o.effectAmount, b->color, Vec3f{col + 0.5f, row + 0.5f, 0.5f}, static_cast<float>(col) * 0.05f);
      markBlockDying(*b, o.clearTime);
    }
    // One effect per pass, listed once however many rows it holds.
    appendOnce(arena, effect);
    ++count;
    arena.lastClearPos = Vec3f{static_cast<float>(arena.columns) * 0.5f, static_cast<float>(row), 0.0f};
  }
  if (count > 0) {
    logInfo("\n lines deleted:", count);
    flashRowsCleared(arena, count);
    if (count == 1) {
      playSound(arena, SoundEffect::Lines1, 1.0f);
    } else if (count == 2) {
      playSound(arena, SoundEffect::Lines2, 1.0f);
    } else {
      playSound(arena, SoundEffect::Lines1, 1.0f);
      playSound(arena, count == 3 ? SoundEffect::Lines3 : SoundEffect::Lines4, 1.0f);
    }
  }
  arena.stats.lines += count;
  return count;
}

int clearColorLines(Arena& arena) {
  const Options& o = opts(arena);
  // A line length below 1 (a damaged options file) would divide by zero; one block is the shortest line.
  const int N = std::max(1, o.colorLineLength);
  auto effect = make_effect();  // drawn whether or not a line is found: the random source moves on the same
  // A line starts at a live block of a settled piece that may start one; most steps of most styles have none, and
  // then the cell tables below need not be built.
  if (!anyColorLineStart(arena)) return 0;
  bool found = false;
  int marked = 0;
  int lineColor = 0;  // of the last line found: the pass's one flash takes it
  static const int kDirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
  // The colour of each cell's live block of a settled piece (-1: none), taken once for the pass. Marking a run is
  // the only change during the pass, and it is written here too.
  static std::vector<int> live;
  static std::vector<std::uint8_t> startable;  // the live block may start a colour line
  const std::size_t cells = static_cast<std::size_t>(arena.rows * arena.columns);
  live.assign(cells, -1);
  startable.assign(cells, 0);
  auto liveAt = [&](int c, int r) -> int& { return live[static_cast<std::size_t>(c + r * arena.columns)]; };
  for (int row = 0; row < arena.rows; ++row)
    for (int col = 0; col < arena.columns; ++col)
      if (Block* b = settledLiveBlock(arena, col, row)) {
        liveAt(col, row) = b->color;
        startable[static_cast<std::size_t>(col + row * arena.columns)] = (b->flags & colorClearable) != 0;
      }
  for (int row = 0; row < arena.rows; ++row) {
    for (int col = 0; col < arena.columns; ++col) {
      const int C = liveAt(col, row);
      if (C < 0 || !startable[static_cast<std::size_t>(col + row * arena.columns)]) continue;
      bool qualified = false;
      for (const auto& d : kDirs) {
        // A run whose end lies outside the arena never qualifies. The start cell is tested again: a run found in
        // an earlier direction has made it dying.
        bool ok = arena.inGrid(col + d[0] * (N - 1), row + d[1] * (N - 1));
        for (int k = 0; k < N && ok; ++k) {
          int c = col + d[0] * k, r = row + d[1] * k;
          ok = arena.inGrid(c, r) && liveAt(c, r) == C;
        }
        if (!ok) continue;
        int inRun = 0;
        for (int c = col, r = row; arena.inGrid(c, r); c += d[0], r += d[1]) {
          Block* b = arena.blockAt(arena.cell(c, r));
          if (!b || b->color != C) break;
          effect->add_particle(b->color, Vec3f{static_cast<float>(c), static_cast<float>(r), 0.0f});
          if (o.billboards)
            burst(arena, o.effectAmount, b->color, Vec3f{c + 0.5f, r + 0.5f, 0.5f}, inRun * 0.1f + 0.5f);
          markBlockDying(*b, o.clearTime);
          liveAt(c, r) = -1;
          ++inRun;
        }
        marked += inRun;
        found = true;
        lineColor = C;
        qualified = true;
      }
      if (qualified || found) arena.lastClearPos = Vec3f{static_cast<float>(col), static_cast<float>(row), 0.0f};
    }
  }
  if (!effect->particles.empty()) arena.effects.push_back(effect);
  if (!found) return 0;
  playSound(arena, SoundEffect::ColorDel, 1.0f, 0.5f);
  flashColorLine(arena, lineColor);
  return marked / N;
}

void fusePieces(Arena& arena) {
  const Options& o = opts(arena);
  const bool fuseStyle = isStyle(arena, enum_game_style::Fuse);
  static const int kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (std::size_t pi = 0; pi < arena.pieces.size(); ++pi) {
    Piece& P = arena.pieces[pi];
    if (!isSettled(P)) continue;
    const PieceRef pref{static_cast<int>(pi), 0};
    bool merged = true;
    while (merged && isSettled(P)) {
      merged = false;
      for (std::uint32_t bi = 0; bi < P.blocks.size() && !merged; ++bi) {
        int col = blockColumn(P, P.blocks[bi]), row = blockRow(P, P.blocks[bi]);
        for (const auto& n : kNeighbours) {
          int c = col + n[0], r = row + n[1];
          if (!arena.inGrid(c, r)) continue;
          Cell& cell = arena.cell(c, r);
          if (cell.empty() || cell.piece == pref || !arena.blockAt(cell)) continue;
          Piece* R = arena.pieceAt(cell);
          if (!R || R->color != P.color || !isSettled(*R)) continue;
          std::uint32_t live = 0;
          for (const Block& b : R->blocks) live += b.alive ? 1u : 0u;
          if (P.blocks.size() + live > kMaxBlocksPerPiece) continue;  // would overflow the piece: no fusing
          int dx = static_cast<int>(std::floor(R->pos.x)) - static_cast<int>(std::floor(P.pos.x));
          int dy = static_cast<int>(std::floor(R->pos.y)) - static_cast<int>(std::floor(P.pos.y));
          for (Block& b : R->blocks) {
            if (!b.alive) continue;
            Block nb;
            nb.flags = b.flags;
            nb.color = b.color;
            nb.offset = Vec3i{b.offset.x + dx, b.offset.y + dy, b.offset.z};
            P.blocks.push_back(nb);
            killBlock(b);
          }
          compact(*R);
          computeExtent(P);
          placePiece(arena, P);  // the absorbed cells now belong to P
          merged = true;
          if (fuseStyle && P.blocks.size() >= 16) {
            for (Block& b : P.blocks) markBlockDying(b, o.clearTime);
            P.hasDyingBlocks = 1;  // no longer settled: it fuses no further
            playSound(arena, SoundEffect::ColorDel, 1.0f);
          }
          break;
        }
      }
    }
  }
}

namespace {
struct SquareKind {
  int width, height, rank, factor;
  const char* text;
  SoundEffect sound;
};
constexpr SquareKind kSquareKinds[4] = {
    {4, 4, kSilver, 8, " silver square (x8): +", SoundEffect::Lines3},
    {4, 8, kGold, 16, " gold square (x16): +", SoundEffect::Lines3},
    {8, 4, kGold, 16, " gold square (x16): +", SoundEffect::Lines3},
    {8, 8, kBigGold, 32, " BIG GOLDEN square (x32): +", SoundEffect::Lines4},
};
}  // namespace

namespace {
// Counts of the cells that hold a block of an inactive piece, as a summed-area table ((rows + 1) x (columns + 1)).
// Welding moves blocks between pieces but never empties or fills a cell, so one table serves a whole scan.
struct FillTable {
  std::vector<int> sums;
  int stride = 0;
  void build(Arena& arena) {
    const int columns = arena.columns, rows = arena.rows;
    stride = columns + 1;
    sums.assign(static_cast<std::size_t>((rows + 1) * stride), 0);
    const Cell* cell = arena.grid.data();
    int* below = sums.data() + 1;  // row r's sums, column c at below[c]
    for (int r = 0; r < rows; ++r) {
      int* here = below + stride;
      int rowSum = 0;
      for (int c = 0; c < columns; ++c, ++cell) {
        Piece* p = arena.pieceAt(cell->piece);
        rowSum += p && Arena::blockOf(p, *cell) && !p->active ? 1 : 0;
        here[c] = below[c] + rowSum;
      }
      below = here;
    }
  }
  int count(int c0, int r0, int c1, int r1) const {  // inclusive cell rectangle
    auto at = [&](int r, int c) { return sums[static_cast<std::size_t>(r * stride + c)]; };
    return at(r1 + 1, c1 + 1) - at(r0, c1 + 1) - at(r1 + 1, c0) + at(r0, c0);
  }
};

bool findSquareImpl(Arena& arena, int column, int row, int width, int height, int rank, const FillTable* fill);

// Whether some width x height rectangle of the arena has every cell occupied: a row by row pass keeping, per column,
// how many cells up to this row are occupied without a gap, and looking for `width` neighbouring columns with at
// least `height`.
bool anyOccupiedRectangle(const Arena& arena, int width, int height) {
  static std::vector<int> runs;
  const int columns = arena.columns;
  runs.assign(static_cast<std::size_t>(columns), 0);
  const Cell* cell = arena.grid.data();
  for (int r = 0; r < arena.rows; ++r) {
    int wide = 0;
    for (int c = 0; c < columns; ++c, ++cell) {
      int& run = runs[static_cast<std::size_t>(c)];
      run = cell->empty() ? 0 : run + 1;
      wide = run >= height ? wide + 1 : 0;
      if (wide >= width) return true;
    }
  }
  return false;
}
}  // namespace

bool findSquare(Arena& arena, int column, int row, int width, int height, int rank) {
  return findSquareImpl(arena, column, row, width, height, rank, nullptr);
}

namespace {
bool findSquareImpl(Arena& arena, int column, int row, int width, int height, int rank, const FillTable* fill) {
  // The conditions have no side effects; they are tested cheapest and most selective first.
  if (!arena.inGrid(column, row) || column + width > arena.columns || row + height > arena.rows) return false;
  if (fill && fill->count(column, row, column + width - 1, row + height - 1) != width * height) return false;
  Block* corner = arena.blockAt(arena.cell(column, row));
  if (!corner || corner->color >= rank) return false;
  const int c1 = column + width - 1, r1 = row + height - 1;
  // A piece without needsSplit is connected, so it crosses the border exactly when it reaches outside the
  // rectangle: its extent answers that for the corner's piece at once.
  if (Piece* k = arena.pieceAt(arena.cellFast(column, row).piece); k && !k->needsSplit) {
    float kx = static_cast<float>(floorToInt(k->pos.x)), ky = static_cast<float>(floorToInt(k->pos.y));
    if (kx + k->extentMin.x < column || kx + k->extentMax.x > c1 || ky + k->extentMin.y < row ||
        ky + k->extentMax.y > r1)
      return false;
  }
  // No piece may cross the border.
  auto crosses = [&](int c, int r, int oc, int orow) {
    if (!arena.inGrid(oc, orow)) return false;
    const Cell& outside = arena.cellFast(oc, orow);
    return !outside.empty() && outside.piece == arena.cellFast(c, r).piece;
  };
  for (int c = column; c <= c1; ++c)
    if (crosses(c, row, c, row - 1) || crosses(c, r1, c, r1 + 1)) return false;
  for (int r = row; r <= r1; ++r)
    if (crosses(column, r, column - 1, r) || crosses(c1, r, c1 + 1, r)) return false;
  // Every cell must hold a block of no active piece (already known when the scan's table was consulted).
  for (int c = column; c <= c1 && !fill; ++c) {
    for (int r = row; r <= r1; ++r) {
      const Cell& cell = arena.cellFast(c, r);
      Piece* p = arena.pieceAt(cell.piece);
      if (!p || !Arena::blockOf(p, cell) || p->active) return false;
    }
  }

  const Options& o = opts(arena);
  const PieceRef kref = arena.cell(column, row).piece;
  Piece& K = *arena.pieceAt(kref);
  std::vector<PieceRef> others;
  for (int c = column; c <= c1; ++c) {
    for (int r = row; r <= r1; ++r) {
      Cell& cell = arena.cell(c, r);
      Block* b = arena.blockAt(cell);
      burst(arena, 5, b->color, Vec3f{c + 0.5f, r + 0.5f, 0.5f}, 0.0f);
      if (cell.piece == kref) continue;
      Piece* other = arena.pieceAt(cell);
      if (K.blocks.size() < kMaxBlocksPerPiece) {
        Block copy = *b;
        copy.offset.x += truncToInt(other->pos.x - K.pos.x);
        copy.offset.y += truncToInt(other->pos.y - K.pos.y);
        copy.offset.z += truncToInt(other->pos.z - K.pos.z);
        K.blocks.push_back(copy);
      }
      killBlock(*b);
      if (std::find(others.begin(), others.end(), cell.piece) == others.end()) others.push_back(cell.piece);
    }
  }
  for (PieceRef r : others)
    if (Piece* p = arena.pieceAt(r)) compact(*p);
  const bool cleared = o.squareClearArea > 0 && o.squareClearArea <= width * height;
  K.color = rank;
  const float timer = (1.0f + 0.03f * static_cast<float>(width * height)) * o.clearTime;
  for (Block& b : K.blocks) {
    b.color = rank;
    b.flags &= ~colorClearable;
    if (cleared) {
      b.dying = 1;
      b.clearTimer = timer;
      if (timer <= 0.0f) b.alive = 0;
    }
  }
  computeExtent(K);
  placePiece(arena, K);
  return true;
}
}  // namespace

void squareScan(Arena& arena) {
  // Every kind covers the smallest one at the same corner: where that is not filled, or does not fit, none is.
  constexpr int kMinWidth = 4, kMinHeight = 4;
  static_assert([] {
    for (const SquareKind& k : kSquareKinds)
      if (k.width < kMinWidth || k.height < kMinHeight) return false;
    return true;
  }());
  // A filled cell is an occupied one: where no smallest square is even occupied (most steps), the exact table,
  // which resolves every cell's piece, is not needed.
  if (!anyOccupiedRectangle(arena, kMinWidth, kMinHeight)) return;
  static FillTable fill;  // reused from step to step: no allocation once sized
  fill.build(arena);
  for (int row = 0; row + kMinHeight <= arena.rows; ++row) {
    for (int col = 0; col + kMinWidth <= arena.columns; ++col) {
      if (fill.count(col, row, col + kMinWidth - 1, row + kMinHeight - 1) != kMinWidth * kMinHeight) continue;
      if (!settledLiveBlock(arena, col, row)) continue;  // only a candidate corner is tested
      // A connected corner piece reaching left of or below the corner, or wider or higher than eight, crosses the
      // border of every rectangle here: none of the four tests can succeed.
      const Piece& k = *arena.pieceAt(arena.cellFast(col, row).piece);
      if (!k.needsSplit && (floorToInt(k.pos.x) + k.extentMin.x < col || floorToInt(k.pos.y) + k.extentMin.y < row ||
                            k.extentMax.x - k.extentMin.x >= 8.0f || k.extentMax.y - k.extentMin.y >= 8.0f))
        continue;
      for (const SquareKind& k : kSquareKinds) {
        if (!findSquareImpl(arena, col, row, k.width, k.height, k.rank, &fill)) continue;
        int points = k.factor * levelMultiplier(arena);
        arena.stats.score += points;
        if (k.rank == kSilver) ++arena.stats.silverSquares;
        if (k.rank == kGold) ++arena.stats.goldSquares;
        if (k.rank == kBigGold) ++arena.stats.bigGoldSquares;
        playSound(arena, k.sound, 1.0f);
        announce(arena, k.text + std::to_string(points),
                 Vec3f{col - arena.columns * 0.5f, row - arena.rows * 0.5f, 0.0f}, 175.0f, 3.0f);
      }
    }
  }
}
