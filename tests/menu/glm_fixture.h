/*
 * Gives the menu tests a painter that stores what is drawn instead of showing it, and builders for
 * input events. The fixed font metrics let tests work out layouts by hand. The records grow with
 * every frame until a test clears them.
 */
#pragma once

#include <string>
#include <vector>

#include "menu/glm_painter.h"
#include "stored/media_event.h"

// A painter with round metrics (every character 8 pixels wide, lines 16 high) that records what is drawn.
struct RecordingPainter : GlmPainter {
  struct Text {
    float x, y;
    std::string text;
    GlmColor color;
  };
  std::vector<Text> texts;
  std::vector<std::vector<GlmPoint>> polygons;
  std::vector<GlmColor> polygonColors;  // one per polygon

  float lineHeight() const override { return 16; }
  // Counts bytes, which suits field text with one byte for each character.
  float textWidth(const std::string& t) const override { return 8.0f * static_cast<float>(t.size()); }
  bool alphaOnlyFont() const override { return true; }
  void polygon(const std::vector<GlmPoint>& points, const GlmColor& c) override {
    polygons.push_back(points);
    polygonColors.push_back(c);
  }
  void text(float x, float y, const std::string& t, const GlmColor& c) override { texts.push_back({x, y, t, c}); }
  // Needs the whole string to match, in any frame recorded so far.
  bool drew(const std::string& t) const {
    for (const Text& x : texts)
      if (x.text == t) return true;
    return false;
  }
};

inline MediaEvent keyEvent(std::uint8_t type, std::uint32_t sym, std::uint32_t mod = 0, std::uint16_t unicode = 0) {
  MediaEvent e{};
  e.key.type = type;
  // Any type other than KeyDown is marked as released.
  e.key.state = type == media_event::KeyDown ? media_event::Pressed : media_event::Released;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.keysym.unicode = unicode;
  return e;
}

inline MediaEvent motionEvent(float x, float y) {
  MediaEvent e{};
  e.motion.type = media_event::MouseMotion;
  // The cast cuts off the fraction, 328.2 to 328, so coordinates must not be negative.
  e.motion.x = static_cast<std::uint16_t>(x);
  e.motion.y = static_cast<std::uint16_t>(y);
  return e;
}

inline MediaEvent buttonEvent(std::uint8_t type, float x, float y, std::uint8_t button = media_event::ButtonLeft) {
  MediaEvent e{};
  e.button.type = type;
  e.button.button = button;
  e.button.x = static_cast<std::uint16_t>(x);
  e.button.y = static_cast<std::uint16_t>(y);
  return e;
}
