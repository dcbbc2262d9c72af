#pragma once

#include <string>
#include <vector>

#include "render/layout_report.h"
#include "s/fingerprint.h"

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

// A painter that draws nothing and keeps the bounds of what it is asked to draw, with another's metrics: what a
// widget covers, from its own drawing code.
class GlmBoundsPainter : public GlmPainter {
 public:
  explicit GlmBoundsPainter(const GlmMetrics& metrics) : _metrics(metrics) {}
  float lineHeight() const override { return _metrics.lineHeight(); }
  float textWidth(const std::string& text) const override { return _metrics.textWidth(text); }
  bool alphaOnlyFont() const override { return true; }
  void polygon(const std::vector<GlmPoint>& points, const GlmColor& color) override {
    if (color.a <= 0.01f) return;
    for (const GlmPoint& p : points) bounds.add(LayoutBox{p.x, p.y, 0.001f, 0.001f});
  }
  void text(float x, float y, const std::string& text, const GlmColor& color) override {
    if (color.a <= 0.01f || text.empty()) return;
    bounds.add(LayoutBox{x, y, textWidth(text), lineHeight()});
  }
  LayoutBounds bounds;

 private:
  const GlmMetrics& _metrics;
};

// A painter that draws nothing and feeds every polygon and text it is asked for into a fingerprint, with another's
// metrics: equal fingerprints, the same picture.
class GlmFingerprintPainter : public GlmPainter {
 public:
  GlmFingerprintPainter(const GlmMetrics& metrics, Fingerprint& print) : _metrics(metrics), _print(print) {}
  float lineHeight() const override { return _metrics.lineHeight(); }
  float textWidth(const std::string& text) const override { return _metrics.textWidth(text); }
  bool alphaOnlyFont() const override { return true; }
  void polygon(const std::vector<GlmPoint>& points, const GlmColor& color) override {
    _print.add(points.size()).bytes(points.data(), points.size() * sizeof(GlmPoint)).add(color);
  }
  void text(float x, float y, const std::string& text, const GlmColor& color) override {
    _print.add(x).add(y).add(text).add(color);
  }

 private:
  const GlmMetrics& _metrics;
  Fingerprint& _print;
};

// The colour `c` with its alpha multiplied by `alpha`.
inline GlmColor withAlpha(GlmColor c, float alpha) {
  c.a *= alpha;
  return c;
}
