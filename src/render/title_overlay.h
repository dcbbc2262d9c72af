#pragma once

#include <string>

#include "render/layout_report.h"

// The title over the start menu: the site label in the program's own stroke font, centred, with a byline in smaller
// letters right-aligned under it, drawn additively in white.
struct TitleOverlay {
  float alpha = 0.0f;     // fades in by 0.2 per second to 1
  float size = 1.0f;      // width as a fraction of the window width: 1.0, then down by 0.4 per second to 0.3
  float height = 1.0f;    // how far down from the top the title sits: then down by 0.8 per second to 0.5
  float byline = 0.0f;    // the byline's alpha, raised by 1.6 per second meanwhile
  bool fadeOut = false;   // requested: alpha falls by 0.4 per second
  std::string label = "CUBELUNE";
  std::string bylineText = "3D STACKRUN";

  // Where the label and the byline go at the current animation state (empty boxes while it is not shown).
  struct Layout {
    float scale = 0, x = 0, baseline = 0;  // label: pixels per cell, lower left corner
    float small = 0, bylineX = 0, bylineY = 0;
    LayoutBox label, byline;
  };
  Layout layout(int width, int height) const;
  void step(float dt);
  void draw(int width, int height) const;
  // Back to the start of the animation (the start menu shows again).
  void restart();
};

// Advance of a text in the stroke font, in glyph units (a glyph cell is 1 x 1, advances are fractions of it).
float strokeTextWidth(const std::string& text);
// Whether the stroke font has a glyph for `c` (others advance as a blank).
bool strokeHasGlyph(char c);
