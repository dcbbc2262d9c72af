/*
 * Keeps timed and one-step texts in two lists: add_popup chooses the list by time, and
 * advancePopups ages the first and empties the second.
 */
#include "fx/popups.h"

#include "s/log.h"

void add_popup(PopupState& state, float x, float y, float vx, float vy, const std::string& text, float time,
               bool fade) {
  if (time != 0.0f) {
    PopupText p;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.text = text;
    p.remaining = time;
    p.total = time;
    p.fade = fade;
    state.timed.push_back(std::move(p));
  } else {
    state.oneFrame.push_back(OneFrameText{x, y, text});
  }
  logInfo("\n", "s", " = ", text);
}

void advancePopups(PopupState& state, float dt) {
  std::vector<PopupText> kept;
  kept.reserve(state.timed.size());
  for (auto& p : state.timed) {
    // Tested before the countdown, so a text that drops below 0 now is still kept until the next
    // step.
    if (p.remaining < 0.0f) continue;
    p.remaining -= dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    kept.push_back(std::move(p));
  }
  state.timed.swap(kept);
  state.oneFrame.clear();
}

// Linear fade: 0.5 of 2 seconds left gives 0.25.
float popupAlpha(const PopupText& p) { return p.fade && p.total != 0.0f ? p.remaining / p.total : 1.0f; }
