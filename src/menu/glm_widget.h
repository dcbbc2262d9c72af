#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu/glm_painter.h"
#include "stored/media_event.h"

// The root of the in-game widget toolkit. Widgets are retained objects: the menu system ticks them once per physics
// step (animations, pending actions), gives them events (window pixels, y up), lays them out with the font's
// metrics after the events and steps, and draws them every frame from that layout.
class Glm_Widget {
 public:
  virtual ~Glm_Widget() = default;

  virtual void show(bool visible) { this->visible = visible ? 1 : 0; }
  // One physics step (physics_dt): animations, and actions that were triggered by the last events.
  virtual void tick() {}
  // Sizes and places itself (and what it holds) with the font's metrics: the draw reads where it is.
  virtual void layout(const GlmMetrics& metrics) { (void)metrics; }
  // Draws with the painter's font where the last layout put it; `alpha` multiplies every colour.
  virtual void draw(GlmPainter& painter, float alpha) const {
    (void)painter;
    (void)alpha;
  }
  virtual void draw_box(GlmPainter& painter, float alpha) const {
    (void)painter;
    (void)alpha;
  }
  // A handled event that nothing else should see is consumed: its type becomes 0 (media_event::NoEvent).
  virtual void on_event(MediaEvent& event) { (void)event; }

  // Centres a w x h rectangle on the parent (or leaves the position when there is none).
  void centre_on_parent();
  // Whether the point lies inside x..x+w, y..y+h.
  bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }

  float x = 10, y = 10, w = 20, h = 20;
  std::string name;
  Glm_Widget* parent = nullptr;
  int visible = 0;
};

// A box with rounded corners whose colour and displayed size glide towards their targets every step, so that
// widgets fade and grow in and out.
class Glm_Widget_Box : public Glm_Widget {
 public:
  Glm_Widget_Box();

  // Shown: fades in from transparent black to the base colour and grows from a small rounded square.
  // Hidden: fades out (the size stays).
  void show(bool visible) override;
  void tick() override;
  void draw(GlmPainter& painter, float alpha) const override { draw_box(painter, alpha); }
  void draw_box(GlmPainter& painter, float alpha) const override;

  // Sets the target colour and the speed at which the current colour follows it.
  void glide_to(const GlmColor& target, float speed);
  // The box has grown to its height (within 2 pixels).
  bool grown() const;
  // Hidden and faded out: a dialog in this state can go.
  bool faded_out() const { return visible == 0 && color.a < 0.05f; }

  GlmColor color{0, 0, 0, 0};
  GlmColor target{0, 0, 0, 0};
  float colorSpeed = 0;
  GlmColor baseColor{0, 0, 0, 1};
  float radius = 5;
  int segments = 10;
  bool animateSize = true;
  float shownW = 10, shownH = 10;
};

// The outline of a rectangle of size w x h centred on (cx, cy) with quarter circles of radius r in its corners,
// each traced with `segments` - 1 points between its ends; the radius shrinks to fit a smaller rectangle.
std::vector<GlmPoint> roundedBoxOutline(float cx, float cy, float w, float h, float r, int segments);

// Where a mouse motion or button event happened; false for other events.
bool eventPointer(const MediaEvent& event, float& px, float& py);
// A key press of `sym`.
inline bool isKeyDown(const MediaEvent& e, std::uint32_t sym) {
  return e.type == media_event::KeyDown && e.key.keysym.sym == sym;
}
// A press of Return or the keypad's Enter.
inline bool isReturnDown(const MediaEvent& e) { return isKeyDown(e, keys::Return) || isKeyDown(e, keys::KpEnter); }

// The font's text split at newlines, tabs widened to four blanks (the fonts have no tab glyph).
std::vector<std::string> splitLines(const std::string& text);
