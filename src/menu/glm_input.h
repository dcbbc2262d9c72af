#pragma once

#include <functional>
#include <string>

#include "menu/glm_widget.h"

class TextClipboard;

// A one-line text field: typing (characters 32 to 255, stored as one byte each, the fonts' own code page),
// Backspace, Delete, Left, Right, Home, End, paste with Ctrl+V, Alt+V or Shift+Insert, Return to hand the text to
// the callback, Escape to leave. The cursor is a bar that pulses between transparent white and pale red.
class Glm_Widget_Input : public Glm_Widget {
 public:
  void tick() override;
  // Measures where the cursor stands.
  void layout(const GlmMetrics& metrics) override;
  void draw(GlmPainter& painter, float alpha) const override;
  // Key presses only, and only while visible.
  void on_event(MediaEvent& event) override;

  // Replaces the text and puts the cursor behind it.
  void set_text(const std::string& text);
  // One line high plus ceil(0.3 L).
  float field_height(const GlmMetrics& metrics) const;
  // The cursor colour for the pulse at `phase` (radians) with the given sharpness: the blend factor is
  // (tanh(sharpness x sin(phase)) + 1) / 2, or exactly sin(phase) x 0.5 + 0.5 at sharpness 1.
  static GlmColor pulse_color(float phase, float sharpness);

  std::string text;
  int cursor = 0;        // in characters
  float cursorX = 0;     // pixels from the field's left edge to the cursor, as last laid out
  float phase = 0;
  GlmColor cursorColor{1, 1, 1, 0};
  std::function<void(const std::string&)> callback;
  TextClipboard* clipboard = nullptr;  // none: nothing to paste
  // The most characters the field holds (typing and pasting stop there); 0: no limit.
  std::size_t maxLength = 0;
};

// The clipboard's UTF-8 text as the field stores it: one byte per character of 32..255, others dropped.
std::string clipboardToFieldText(const std::string& utf8);
