/*
 * Makes the pieces that players are dealt, either from a table of fixed shapes or by growing a
 * random connected group of blocks. buildShapeTables turns the text drawings into rows and
 * colours, and makeShapePiece runs it itself if the table is still empty. Both makers place blocks
 * around an origin near the middle, measure the extent and finish in asPlayerPiece. They share one
 * random source, so adding or reordering a draw changes the outcome of later ones.
 */
#include "tile/shapes.h"

#include <cmath>

#include "s/log.h"
#include "s/programming_error.h"
#include "s/random.h"

namespace {
struct ShapeDef {
  // Rows of one shape must be equally long, because makeShapePiece takes the width from a single
  // row.
  const char* rows;  // top row first, "/" between rows, "." for a blank
  int color;         // 0: drawn at random when the table is built
  bool centredPivot;
};

// Order matters: tile styles deal a prefix of this table, so style 0, ending at 7, gets the first
// seven entries. Fewer entries than kShapeCount would leave null rows, which buildShapeTables
// reads through.
const ShapeDef kShapes[kShapeCount] = {
    {"0000/....", 5, true},
    {"00/00", 4, true},
    {".0./000/...", 6, false},
    {".00/00./...", 2, false},
    {"00./.00/...", 1, false},
    {"0../000/...", 3, false},
    {"..0/000/...", 7, false},
    {"0/0/0/0/0", 0, false},
    {".../.0./00./.0./.0.", 0, false},
    {".../.0./.00/.0./.0.", 0, false},
    {".../00./.0./.0./.0.", 0, false},
    {".../.00/.0./.0./.0.", 0, false},
    {"0.0/000/...", 0, false},
    {".00/.00/..0", 0, false},
    {"00./00./0..", 0, false},
    {"00./.0./.00", 0, false},
    {".00/.0./00.", 0, false},
    {".00/00./.0.", 0, false},
    {"00./.00/.0.", 0, false},
    {"000/.0./.0.", 0, false},
    {"00./.00/..0", 0, false},
    {".00/00./0..", 0, false},
    {"000/0../0..", 0, false},
    {".0./000/.0.", 0, false},
    {"0.0/000/.0.", 0, false},
    {"0.0/000/0..", 0, false},
    {"0.0/000/..0", 0, false},
    {".../.00/00./.0./.0.", 0, false},
    {".../00./.00/.0./.0.", 0, false},
    {"00../.00./..00", 0, false},
    {"000/.0./000", 0, false},
    {"...0.../.0.0.0./.0.0.0./00.0.00", 0, false},
};

// Scratch grid of the growing-piece generator; 50 x 50, centre (25, 25).
ary2d<int>& blockCache2() {
  static ary2d<int> cache(50, 50);
  return cache;
}

// Works on its own copy and gives it to player 0; a piece meant for another player needs player
// and lockTimer set afterwards.
PlayerPiece asPlayerPiece(PlayerPiece p, float lockDelay) {
  p.gunHeld = 0;
  p.grabbed = kNoPiece;
  p.lockRequested = 0;
  p.gravityDrop = 0;
  p.softDrop = 0;
  p.player = 0;
  p.lockTimer = lockDelay;
  p.active = 1;
  return p;
}
}  // namespace

ShapeTables& shapeTables() {
  static ShapeTables tables;
  return tables;
}

void buildShapeTables() {
  ShapeTables& t = shapeTables();
  t.shapeRows.clear();
  t.shapeColor.clear();
  t.shapePivot.clear();
  for (const ShapeDef& def : kShapes) {
    std::vector<std::string> top;
    std::string row;
    for (const char* c = def.rows;; ++c) {
      if (*c == '/' || *c == '\0') {
        top.push_back(row);
        row.clear();
        if (*c == '\0') break;
      } else {
        row.push_back(*c == '.' ? ' ' : *c);
      }
    }
    // Reversed so that the index grows upwards like y: 00./.00/... ends up with its blank row at 0
    // and 00. at 2.
    t.shapeRows.emplace_back(top.rbegin(), top.rend());
    // A random colour is 1 to 6: a draw of 0.5 makes 4.0, hence colour 4.
    t.shapeColor.push_back(def.color != 0 ? def.color : truncToInt(1.0 + 6.0 * game_random::uniform()));
    t.shapePivot.push_back(def.centredPivot ? Vec3f{0.5f, 0.5f, 0.0f} : Vec3f{});
  }
  const int ends[6] = {7, 24, 30, 31, 0, 32};
  for (int s = 0; s < 6; ++s)
    if (s != kGrowingTileStyle) t.tileStyleEnd[s] = ends[s];
}

PlayerPiece makeShapePiece(int shape, float x, float y, float z, const PieceRules& rules) {
  ShapeTables& t = shapeTables();
  if (t.shapeRows.empty()) buildShapeTables();
  PlayerPiece p;
  resetPiece(p);
  p.drawPos = p.pos = Vec3f{x, y, z};
  p.color = t.shapeColor[static_cast<std::size_t>(shape)];
  p.pivot = t.shapePivot[static_cast<std::size_t>(shape)];
  if (rules.fuseStyle) p.color = nearestInt(1.0 + game_random::uniform() * (rules.colors - 1));
  const auto& rows = t.shapeRows[static_cast<std::size_t>(shape)];
  int n = static_cast<int>(rows.size());
  int w = static_cast<int>(rows[0].size());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < w; ++j) {
      if (rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != '0') continue;
      Block b;
      b.flags = rules.flags;
      // Halves are cut: a width of 3 gives columns -1 to 1, a width of 4 gives -2 to 1.
      b.offset = Vec3i{j - w / 2, i - n / 2, 0};
      // With 4 colours the draw spans 1.0 to 4.0 before rounding, so 1 and 4 come up half as often
      // as 2 and 3.
      b.color = rules.delColors ? nearestInt(1.0 + game_random::uniform() * (rules.colors - 1)) : p.color;
      p.blocks.push_back(b);
    }
  }
  computeExtent(p);
  return asPlayerPiece(p, rules.lockDelay);
}

PlayerPiece makeGrownPiece(int size, float x, float y, float z, const PieceRules& rules) {
  ary2d<int>& grid = blockCache2();
  // With at most 24 blocks, a straight run from 25 stays within 2 to 48, clear of the border. Only
  // the upper bound is tested here; size must be at least 1, as the mean below divides by the
  // block count.
  CUBELUNE_CHECK(size < 0.5 * grid.dim1() && size < 0.5 * grid.dim2(),
                 "number_of_blocks<0.5*_block_cache2.dim1() && number_of_blocks<0.5*_block_cache2.dim2()", "src/tile");
  PlayerPiece p;
  resetPiece(p);
  p.drawPos = p.pos = Vec3f{x, y, z};
  grid.fill(0);
  auto marked = [&](int cx, int cy) { return grid.in_range(cy, cx) && grid(cy, cx) != 0; };
  auto acceptable = [&](int cx, int cy) {
    // Cells next to the scratch border are refused too, so that every neighbour test stays inside the grid.
    if (cx < 1 || cy < 1 || cx >= grid.dim2() - 1 || cy >= grid.dim1() - 1 || marked(cx, cy)) return false;
    int around = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && marked(cx + dx, cy + dy)) ++around;
    // Up to three of the eight neighbours may be taken, which lets a 2 x 2 square close but
    // refuses denser spots.
    return around <= 3;
  };
  static const int kDir[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  int cx = 25, cy = 25;
  for (int k = 0; k < size; ++k) {
    Block b;
    b.flags = rules.flags;
    b.color = nearestInt(3.0 + game_random::uniform() * (rules.colors - 1));
    // These are scratch coordinates for now, which the growth reads back to find neighbours; the
    // shift at the end makes them relative to the piece.
    b.offset = Vec3i{cx, cy, 0};
    p.blocks.push_back(b);
    grid(cy, cx) = 1;
    // The random walk may in theory find no free cell; after this many attempts the first acceptable neighbour in
    // block order is taken instead, so that generation always ends.
    constexpr int kMaxAttempts = 100000;
    // The search also runs after the last block. Its cell goes unused, but its draws and log marks
    // still happen.
    bool found = false;
    for (int attempt = 0; attempt < kMaxAttempts && !found; ++attempt) {
      int count = static_cast<int>(p.blocks.size());
      int bi = nearestInt(game_random::uniform() * (count - 1));
      int d = nearestInt(3.0 * game_random::uniform());
      logInfo("#");
      const Block& from = p.blocks[static_cast<std::uint32_t>(bi)];
      int nx = from.offset.x + kDir[d][0], ny = from.offset.y + kDir[d][1];
      if (acceptable(nx, ny)) {
        cx = nx;
        cy = ny;
        found = true;
      }
    }
    for (std::uint32_t i = 0; i < p.blocks.size() && !found; ++i)
      for (const auto& dir : kDir)
        if (!found && acceptable(p.blocks[i].offset.x + dir[0], p.blocks[i].offset.y + dir[1])) {
          cx = p.blocks[i].offset.x + dir[0];
          cy = p.blocks[i].offset.y + dir[1];
          found = true;
        }
    if (!found) break;  // nowhere left to grow; the piece keeps the blocks it has
  }
  double sx = 0, sy = 0, sz = 0;
  for (const Block& b : p.blocks) {
    sx += b.offset.x;
    sy += b.offset.y;
    sz += b.offset.z;
  }
  double n = static_cast<double>(p.blocks.size());
  // Rounding keeps the blocks on whole cells: columns 25, 26, 26 average 25.67, so 26 is taken off
  // and they become -1, 0, 0.
  int mx = nearestInt(sx / n), my = nearestInt(sy / n), mz = nearestInt(sz / n);
  for (Block& b : p.blocks) {
    b.offset.x -= mx;
    b.offset.y -= my;
    b.offset.z -= mz;
  }
  computeExtent(p);
  return asPlayerPiece(p, rules.lockDelay);
}
