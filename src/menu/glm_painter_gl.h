#pragma once

#include "menu/glm_painter.h"

class glFont;

// Draws the widgets with OpenGL and one of the game's fonts, in the 2D mode of render/font.h (begin_2d).
class GlmGlPainter : public GlmPainter {
 public:
  explicit GlmGlPainter(const glFont& font) : _font(font) {}

  float lineHeight() const override;
  float textWidth(const std::string& text) const override;
  bool alphaOnlyFont() const override { return true; }  // the glyph sheets are alpha masks
  void polygon(const std::vector<GlmPoint>& points, const GlmColor& color) override;
  void text(float x, float y, const std::string& text, const GlmColor& color) override;

 private:
  const glFont& _font;
};
