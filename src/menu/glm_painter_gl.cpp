/*
 * Turns the widgets' polygons and lines of text into immediate-mode OpenGL calls, measuring with
 * the same font it draws with.
 */
#include "menu/glm_painter_gl.h"

#include "render/font.h"
#include "render/gl.h"

float GlmGlPainter::lineHeight() const { return static_cast<float>(_font.line_height()); }

float GlmGlPainter::textWidth(const std::string& text) const { return static_cast<float>(_font.text_width(text)); }

void GlmGlPainter::polygon(const std::vector<GlmPoint>& points, const GlmColor& c) {
  // Texturing and blending are set on each call and not restored, so whatever draws next has to
  // choose its own state.
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(c.r, c.g, c.b, c.a);
  glBegin(GL_POLYGON);
  for (const GlmPoint& p : points) glVertex2f(p.x, p.y);
  glEnd();
}

void GlmGlPainter::text(float x, float y, const std::string& text, const GlmColor& c) {
  if (text.empty()) return;
  begin_text(_font);
  glColor4f(c.r, c.g, c.b, c.a);
  _font.draw_text(x, y, text);
  end_text(_font);
}
