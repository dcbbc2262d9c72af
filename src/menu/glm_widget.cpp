/*
 * Supplies the placement, fading and growing that the widgets build on, with helpers for outlines,
 * text lines and pointer positions. show() only sets targets and starting values; the ticks that
 * follow move the displayed colour and size towards them, and draw_box() uses the displayed
 * values, not the targets.
 */
#include "menu/glm_widget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fx/physics_dt.h"

void Glm_Widget::centre_on_parent() {
  if (parent == nullptr) return;
  x = parent->x + (parent->w - w) / 2;
  y = parent->y + (parent->h - h) / 2;
}

Glm_Widget_Box::Glm_Widget_Box() {
  x = 0;
  y = 0;
  w = 15;
  h = 15;
}

void Glm_Widget_Box::show(bool v) {
  Glm_Widget::show(v);
  if (v) {
    // Each show restarts the fade from transparent, even if the box was still fading out.
    color = GlmColor{0, 0, 0, 0};
    glide_to(baseColor, 10);
    shownW = shownH = 2 * radius;
    animateSize = true;
  } else {
    // Only the target's alpha goes to 0, so the box keeps its hue while it fades, at half the
    // speed of the fade-in.
    GlmColor t = target;
    t.a = 0;
    glide_to(t, 5);
  }
}

void Glm_Widget_Box::glide_to(const GlmColor& t, float speed) {
  target = t;
  colorSpeed = speed;
}

bool Glm_Widget_Box::grown() const { return std::fabs(shownH - h) <= 2; }

void Glm_Widget_Box::tick() {
  const float dt = physics_dt;
  if (animateSize) {
    // Each step covers a fixed share of what is left: with dt = 0.01, a difference of 100 shrinks
    // to 90, then 81. It stops within 0.2 pixels.
    if (std::fabs(w - shownW) > 0.2f) shownW += (w - shownW) * 10 * dt;
    if (std::fabs(h - shownH) > 0.2f) shownH += (h - shownH) * 10 * dt;
  } else {
    shownW = w;
    shownH = h;
  }
  // A k above 1 would carry the colour past its target.
  const float k = colorSpeed * dt;
  color.r += k * (target.r - color.r);
  color.g += k * (target.g - color.g);
  color.b += k * (target.b - color.b);
  color.a += k * (target.a - color.a);
}

void Glm_Widget_Box::draw_box(GlmPainter& painter, float alpha) const {
  painter.polygon(roundedBoxOutline(x + w / 2, y + h / 2, shownW, shownH, radius, segments), withAlpha(color, alpha));
}

std::vector<GlmPoint> roundedBoxOutline(float cx, float cy, float w, float h, float r, int segments) {
  // A 40 x 20 box with radius 15 gets 10; a negative size gives 0.
  r = std::max(0.0f, std::min({r, w / 2, h / 2}));
  segments = std::max(1, segments);
  const float hx = w / 2 - r, hy = h / 2 - r;
  // Corner centres counter-clockwise from the upper right, each with the angle its quarter circle starts at.
  const struct {
    float x, y, start;
  } corners[4] = {{cx + hx, cy + hy, 0}, {cx - hx, cy + hy, 90}, {cx - hx, cy - hy, 180}, {cx + hx, cy - hy, 270}};
  std::vector<GlmPoint> points;
  // Both ends of every quarter circle are included, so 10 segments give 4 * 11 = 44 points.
  points.reserve(static_cast<std::size_t>(4 * (segments + 1)));
  for (const auto& c : corners)
    for (int i = 0; i <= segments; ++i) {
      const float a =
          (c.start + 90.0f * static_cast<float>(i) / static_cast<float>(segments)) * std::numbers::pi_v<float> / 180.0f;
      points.push_back(GlmPoint{c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
  return points;
}

std::vector<std::string> splitLines(const std::string& text) {
  // Starting with one line means that empty text yields one empty line, and "a\n" yields "a" and
  // an empty one.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c == '\t')
      lines.back() += "    ";
    else
      lines.back() += c;
  }
  return lines;
}

bool eventPointer(const MediaEvent& e, float& px, float& py) {
  if (e.type == media_event::MouseMotion) {
    px = e.motion.x;
    py = e.motion.y;
    return true;
  }
  if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    px = e.button.x;
    py = e.button.y;
    return true;
  }
  // px and py are left untouched here, so callers must check the result first.
  return false;
}
