#pragma once

#include <string>
#include <vector>

// Floating texts of the head-up layer, in window pixels with y upwards. They advance once per physics step, in the
// game runner's step (advancePopups); the renderer only draws them.
struct PopupText {
  float x = 0.0f, y = 0.0f;
  float vx = 0.0f, vy = 0.0f;
  std::string text;
  float remaining = 0.0f;
  float total = 0.0f;
  bool fade = false;
};

struct OneFrameText {
  float x = 0.0f, y = 0.0f;
  std::string text;
};

struct PopupState {
  std::vector<PopupText> timed;
  std::vector<OneFrameText> oneFrame;
};

// Appends a pop-up (time != 0) or a one-frame text (time 0), and writes "\ns = " + text to standard output.
void add_popup(PopupState& state, float x, float y, float vx, float vy, const std::string& text, float time, bool fade);

// The motion of one step: expired pop-ups (remaining below 0) are removed, the rest count down and move; texts
// for one step are dropped.
void advancePopups(PopupState& state, float dt);

// Alpha at which a pop-up is drawn.
float popupAlpha(const PopupText& p);
