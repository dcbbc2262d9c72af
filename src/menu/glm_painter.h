#pragma once

#include <string>
#include <vector>

// What the Glm_ widgets draw with. The widgets lay themselves out and decide what to draw without GL; a painter
// turns that into pixels (glm_painter_gl.h in the game, a recording painter in the tests). Coordinates are window
// pixels with y counted upwards from the bottom.

struct GlmColor {
  float r = 0, g = 0, b = 0, a = 0;
};

struct GlmPoint {
  float x = 0, y = 0;
};

// The font metrics that layout needs.
class GlmMetrics {
 public:
  virtual ~GlmMetrics() = default;
  virtual float lineHeight() const = 0;
  virtual float textWidth(const std::string& text) const = 0;
};

class GlmPainter : public GlmMetrics {
 public:
  // Alpha-only fonts take the widget's text colour; colour fonts are drawn white (their own colours show).
  virtual bool alphaOnlyFont() const = 0;
  // A filled convex polygon, untextured.
  virtual void polygon(const std::vector<GlmPoint>& points, const GlmColor& color) = 0;
  // One line of text with its lower left corner at (x, y).
  virtual void text(float x, float y, const std::string& text, const GlmColor& color) = 0;
};

// The colour `c` with its alpha multiplied by `alpha`.
inline GlmColor withAlpha(GlmColor c, float alpha) {
  c.a *= alpha;
  return c;
}
