/*
 * Builds flat symbols out of triangles in face coordinates and draws them over a piece's blocks.
 * Small helpers append shapes to a triangle list, and buildSymbols combines them into a table
 * indexed by colour. draw_shape_cues fetches each living block's symbol through shapeCueTriangles,
 * picks black or white to contrast with the block's colour, and shifts the triangles to the
 * block's offset.
 */
#include "render/shape_cues.h"

#include <array>
#include <cmath>
#include <numbers>

#include "render/bevel.h"
#include "render/gl.h"
#include "stored/palettes.h"
#include "tile/arena.h"

namespace {

using Triangles = std::vector<CueTriangle>;

// The symbol spans the middle of the face (0.25 .. 0.75), inside the bevels.
constexpr float kLo = 0.25f, kHi = 0.75f, kMid = 0.5f;

// Splits along the diagonal from a to c, so the corners must follow the outline in order. The
// callers here go counter-clockwise, which makes the symbols front-facing under GL's default when
// back faces are culled.
void quad(Triangles& t, CuePoint a, CuePoint b, CuePoint c, CuePoint d) {
  t.push_back({a, b, c});
  t.push_back({a, c, d});
}
void rect(Triangles& t, float x0, float y0, float x1, float y1) { quad(t, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}); }
// A ring between radii r0 and r1 (r0 = 0: a disc) around (cx, cy).
void ring(Triangles& t, float cx, float cy, float r0, float r1, int segments = 16) {
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / static_cast<float>(segments);
    const CuePoint o0{cx + r1 * std::cos(a0), cy + r1 * std::sin(a0)},
        o1{cx + r1 * std::cos(a1), cy + r1 * std::sin(a1)};
    if (r0 <= 0) {
      t.push_back({{cx, cy}, o0, o1});
    } else {
      quad(t, {cx + r0 * std::cos(a0), cy + r0 * std::sin(a0)}, o0, o1,
           {cx + r0 * std::cos(a1), cy + r0 * std::sin(a1)});
    }
  }
}
// A bar of width w from (x0, y0) to (x1, y1).
void bar(Triangles& t, float x0, float y0, float x1, float y1, float w) {
  const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  // Half the width along the bar's unit normal: from (0.25, 0.5) to (0.75, 0.5) with w 0.14, ny is
  // 0.07 and the bar covers y 0.43 to 0.57. The two ends must differ, since len is a divisor.
  const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
  quad(t, {x0 + nx, y0 + ny}, {x0 - nx, y0 - ny}, {x1 - nx, y1 - ny}, {x1 + nx, y1 + ny});
}

std::array<Triangles, 13> buildSymbols() {
  std::array<Triangles, 13> s;
  constexpr float w = 0.12f;             // stroke width
  ring(s[1], kMid, kMid, 0, 0.25f);      // disc
  ring(s[2], kMid, kMid, 0.15f, 0.26f);  // ring
  rect(s[3], 0.3f, 0.3f, 0.7f, 0.7f);    // square
  rect(s[4], kLo, kLo, kHi, kLo + w);    // frame
  rect(s[4], kLo, kHi - w, kHi, kHi);
  // The side strokes run only from 0.37 to 0.63, between the bottom and top ones, so the corners
  // are not covered twice.
  rect(s[4], kLo, kLo + w, kLo + w, kHi - w);
  rect(s[4], kHi - w, kLo + w, kHi, kHi - w);
  bar(s[5], kLo, kMid, kHi, kMid, w + 0.02f);  // plus
  bar(s[5], kMid, kLo, kMid, kHi, w + 0.02f);
  bar(s[6], kLo, kLo, kHi, kHi, w + 0.02f);  // cross
  bar(s[6], kLo, kHi, kHi, kLo, w + 0.02f);
  quad(s[7], {kMid, 0.2f}, {0.8f, kMid}, {kMid, 0.8f}, {0.2f, kMid});  // diamond
  s[8].push_back({{0.22f, 0.27f}, {0.78f, 0.27f}, {kMid, 0.76f}});     // triangle
  ring(s[9], 0.33f, kMid, 0, 0.11f, 12);                               // two dots
  ring(s[9], 0.67f, kMid, 0, 0.11f, 12);
  rect(s[10], 0.22f, 0.43f, 0.78f, 0.57f);  // bar
  for (int i = 0; i < 4; ++i) {             // star: four strokes through the middle
    // Steps of 45 degrees over half a turn are enough, as each stroke runs both ways from the
    // middle.
    const float a = std::numbers::pi_v<float> * static_cast<float>(i) / 4.0f;
    bar(s[11], kMid - 0.27f * std::cos(a), kMid - 0.27f * std::sin(a), kMid + 0.27f * std::cos(a),
        kMid + 0.27f * std::sin(a), 0.08f);
  }
  for (float x : {0.3f, 0.7f})  // four dots
    for (float y : {0.3f, 0.7f}) ring(s[12], x, y, 0, 0.09f, 12);
  return s;
}

}  // namespace

// The table is built on the first call and kept until exit, so the returned reference stays valid.
// It has 13 entries, so kPaletteColorCount must not exceed 12.
const std::vector<CueTriangle>& shapeCueTriangles(int color) {
  static const std::array<Triangles, 13> symbols = buildSymbols();
  static const Triangles none;
  return color >= 1 && color <= kPaletteColorCount ? symbols[static_cast<std::size_t>(color)] : none;
}

float shapeCueGrey(const float* rgb) {
  // Brightness weighted by channel: pure green gives 0.7152 and a black symbol, pure red 0.2126
  // and a white one.
  const float luma = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
  return luma > 0.45f ? 0.0f : 1.0f;
}

void draw_shape_cues(const Options& o, const Piece& piece) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_TRIANGLES);
  for (std::uint32_t i = 0; i < piece.blocks.size(); ++i) {
    const Block& b = piece.blocks[i];
    if (!b.alive) continue;
    const std::vector<CueTriangle>& symbol = shapeCueTriangles(b.color);
    if (symbol.empty()) continue;
    const float grey = shapeCueGrey(pieceColor(o, b.color));
    glColor4f(grey, grey, grey, blockAlpha(b.dying != 0, b.alpha, b.clearTimer));
    const float x = static_cast<float>(b.offset.x), y = static_cast<float>(b.offset.y);
    // The extra 0.01 lifts the symbol off the face at offset z + 1; at equal depth the two would
    // compete in the depth test.
    const float z = static_cast<float>(b.offset.z) + 1.01f;
    for (const CueTriangle& t : symbol)
      for (const CuePoint& p : {t.a, t.b, t.c}) glVertex3f(x + p.x, y + p.y, z);
  }
  glEnd();
  glPopAttrib();
}
