/*
 * Turns the game's sound requests into counts, ignoring effect ids outside the table, and its
 * announcements and pointer texts into entries of one shared pop-up state.
 */
#include "sim_events.h"

void SimEvents::playSound(SoundEffect id, float, float, int) {
  int i = static_cast<int>(id);
  if (i >= 0 && i < kSoundEffectCount) ++soundCounts[static_cast<std::size_t>(i)];
}

void SimEvents::announce(const std::string& text, Vec3f, float speed, float time) {
  add_popup(popups, 0.0f, 0.0f, 0.0f, speed, text, time, true);
}

void SimEvents::pointerText(const std::string& text, int x, int yFromTop) {
  add_popup(popups, static_cast<float>(x), static_cast<float>(yFromTop), 0.0f, 0.0f, text, 0.0f, false);
}
