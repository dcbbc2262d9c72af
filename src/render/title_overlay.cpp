/*
 * Animates a title with a byline and draws both as OpenGL line strips. step advances the animation
 * state, layout turns that state and the window size into pixel positions, and draw passes those
 * positions to drawStroke. layout centres and right-aligns by strokeTextWidth, so that function
 * and drawStroke must advance by the same amounts, blanks included. layout and draw change none of
 * the state, so they can run any number of times between steps.
 */
#include "render/title_overlay.h"

#include <algorithm>
#include <cstdint>

#include "render/gl.h"

namespace {

// Glyphs as line strips of 16-bit coordinates on a 20 x 20 design grid (scale 1/32768 of the glyph size: 32767 is
// the full cell). A strip ends with the point (-1, -1); a glyph ends with two of them.
constexpr std::int16_t U = 32767 / 20;  // one design unit
#define P(x, y) static_cast<std::int16_t>((x) * U), static_cast<std::int16_t>((y) * U)
// No grid point is negative, so this pair cannot be mistaken for one. Each strips array needs two
// in a row at its end, or drawStroke would read past the array.
#define END -1, -1

struct StrokeGlyph {
  char c;
  float advance;  // in cells
  const std::int16_t* strips;
};

const std::int16_t kA[] = {P(1, 0), P(7, 20), P(13, 0), END, P(3, 7), P(11, 7), END, END};
const std::int16_t kB[] = {P(2, 0), P(2, 20), P(10, 20), P(13, 17), P(13, 13), P(10, 10), P(2, 10), END,
                           P(10, 10), P(14, 7), P(14, 3), P(11, 0), P(2, 0), END, END};
const std::int16_t kC[] = {P(14, 17), P(11, 20), P(5, 20), P(1, 16), P(1, 4), P(5, 0), P(11, 0), P(14, 3), END, END};
const std::int16_t kD[] = {P(2, 0), P(2, 20), P(9, 20), P(14, 15), P(14, 5), P(9, 0), P(2, 0), END, END};
const std::int16_t kE[] = {P(13, 20), P(2, 20), P(2, 0), P(13, 0), END, P(2, 10), P(10, 10), END, END};
const std::int16_t kK[] = {P(2, 0), P(2, 20), END, P(13, 20), P(2, 8), END, P(6, 12), P(13, 0), END, END};
const std::int16_t kL[] = {P(2, 20), P(2, 0), P(12, 0), END, END};
const std::int16_t kN[] = {P(2, 0), P(2, 20), P(13, 0), P(13, 20), END, END};
const std::int16_t kR[] = {P(2, 0), P(2, 20), P(10, 20), P(13, 17), P(13, 13), P(10, 10), P(2, 10), END,
                           P(8, 10), P(13, 0), END, END};
const std::int16_t kS[] = {P(13, 17), P(10, 20), P(4, 20), P(1, 17), P(1, 13), P(4, 10), P(10, 10), P(13, 7),
                           P(13, 3), P(10, 0), P(4, 0), P(1, 3), END, END};
const std::int16_t kT[] = {P(0, 20), P(14, 20), END, P(7, 20), P(7, 0), END, END};
const std::int16_t kU[] = {P(2, 20), P(2, 4), P(5, 0), P(10, 0), P(13, 4), P(13, 20), END, END};
const std::int16_t k3[] = {P(2, 18), P(5, 20), P(10, 20), P(13, 17), P(13, 13), P(10, 10), P(6, 10), END,
                           P(10, 10), P(13, 7), P(13, 3), P(10, 0), P(5, 0), P(2, 2), END, END};

const StrokeGlyph kGlyphs[] = {
    {'A', 0.75f, kA}, {'B', 0.8f, kB},  {'C', 0.8f, kC},  {'D', 0.8f, kD}, {'E', 0.75f, kE},
    {'K', 0.75f, kK}, {'L', 0.7f, kL},  {'N', 0.8f, kN},  {'R', 0.8f, kR}, {'S', 0.8f, kS},
    {'T', 0.75f, kT}, {'U', 0.8f, kU},  {'3', 0.8f, k3},
};
#undef P
#undef END

const StrokeGlyph* glyphOf(char c) {
  for (const StrokeGlyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

constexpr float kBlankAdvance = 0.5f;

// Draws the text with its baseline-left at the origin, one cell = `scale` pixels.
void drawStroke(const std::string& text, float scale) {
  float pen = 0;
  for (char c : text) {
    const StrokeGlyph* g = glyphOf(c);
    if (g == nullptr) {
      pen += kBlankAdvance * scale;
      continue;
    }
    const std::int16_t* p = g->strips;
    // Here p stands at the start of a strip, so a terminator found now is the second in a row and
    // ends the glyph.
    while (!(p[0] == -1 && p[1] == -1)) {
      glBegin(GL_LINE_STRIP);
      for (; !(p[0] == -1 && p[1] == -1); p += 2)
        glVertex2f(pen + static_cast<float>(p[0]) / 32768.0f * scale, static_cast<float>(p[1]) / 32768.0f * scale);
      glEnd();
      // Steps over the terminator of the strip just drawn.
      p += 2;
    }
    pen += g->advance * scale;
  }
}

}  // namespace

bool strokeHasGlyph(char c) { return glyphOf(c) != nullptr; }

// Sums the advances for a scale of 1; "CUBELUNE" gives 0.8 + 0.8 + 0.8 + 0.75 + 0.7 + 0.8 + 0.8 +
// 0.75 = 6.2 cells.
float strokeTextWidth(const std::string& text) {
  float w = 0;
  for (char c : text) {
    const StrokeGlyph* g = glyphOf(c);
    w += g != nullptr ? g->advance : kBlankAdvance;
  }
  return w;
}

void TitleOverlay::restart() {
  alpha = 0;
  size = 1.0f;
  height = 1.0f;
  byline = 0;
  fadeOut = false;
}

// One phase runs per call, and time left over when a phase ends is not carried into the next. From
// restart the fade takes 5 s, the shrinking 0.7 / 0.4 = 1.75 s and the rise 0.5 / 0.8 = 0.625 s.
void TitleOverlay::step(float dt) {
  // Size, height and byline stay frozen, so the title fades where it stands until restart clears
  // the flag.
  if (fadeOut) {
    alpha = std::max(0.0f, alpha - 0.4f * dt);
    return;
  }
  if (alpha < 1) {
    alpha = std::min(1.0f, alpha + 0.2f * dt);
  } else if (size > 0.3f) {
    size = std::max(0.3f, size - 0.4f * dt);
  } else if (height > 0.5f) {
    height = std::max(0.5f, height - 0.8f * dt);
    byline = std::min(1.0f, byline + 1.6f * dt);
  } else {
    byline = std::min(1.0f, byline + 1.6f * dt);
  }
}

TitleOverlay::Layout TitleOverlay::layout(int width, int heightPx) const {
  Layout l;
  const float w = static_cast<float>(width), h = static_cast<float>(heightPx);
  const float labelW = strokeTextWidth(label);
  // The untouched layout has scale 0, which draw takes as nothing to show. The width test also
  // keeps the division below from dividing by zero.
  if (alpha <= 0 || labelW <= 0) return l;
  // With the 6.2 cell label, a 1240 pixel window and size 1 this is 1240 * 0.9 / 6.2 = 180; at
  // size 0.3 it is 54.
  l.scale = size * w * 0.9f / labelW;  // pixels per cell
  // From the middle of the window (height 1) up to the top edge (height 0.5); letters are one cell tall.
  const float t = std::clamp((1.0f - height) / 0.5f, 0.0f, 1.0f);
  // At t = 0 the letters are centred vertically; at t = 1 their tops are 12 pixels below the upper
  // edge.
  l.baseline = (h * 0.5f - l.scale * 0.5f) * (1 - t) + (h - l.scale - 12) * t;
  l.x = (w - labelW * l.scale) / 2;
  l.label = LayoutBox{l.x, l.baseline, labelW * l.scale, l.scale};
  if (byline > 0) {
    l.small = l.scale * 0.35f;
    const float bw = strokeTextWidth(bylineText) * l.small;
    l.bylineX = l.x + labelW * l.scale - bw;
    // Byline letters are one small cell tall, so a drop of 1.4 cells leaves a gap of 0.4 under the
    // label.
    l.bylineY = l.baseline - l.small * 1.4f;
    l.byline = LayoutBox{l.bylineX, l.bylineY, bw, l.small};
  }
  return l;
}

void TitleOverlay::draw(int width, int heightPx) const {
  const Layout l = layout(width, heightPx);
  if (l.scale <= 0) return;
  const float scale = l.scale, x = l.x, baseline = l.baseline;
  // Comes after the early return so that each push meets its pop. No projection is set here, so
  // the caller must provide one with a unit per pixel.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  // Strokes thicken with the letters: scale 180 gives about 12.9 pixels, and below scale 21 the
  // minimum holds.
  glLineWidth(std::max(1.5f, scale / 14.0f));
  glColor4f(1, 1, 1, alpha * 0.85f);
  glPushMatrix();
  glTranslatef(x, baseline, 0);
  drawStroke(label, scale);
  glPopMatrix();
  if (byline > 0) {
    const float small = l.small;
    glLineWidth(std::max(1.0f, small / 12.0f));
    // Multiplying by the title's alpha makes the byline fade out together with the label.
    glColor4f(1, 1, 1, alpha * byline * 0.85f);
    glPushMatrix();
    glTranslatef(l.bylineX, l.bylineY, 0);
    drawStroke(bylineText, small);
    glPopMatrix();
  }
  glPopAttrib();
}
