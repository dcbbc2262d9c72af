#pragma once

#include <string>

#include "fx/sound_effect.h"
#include "fx/vec3.h"

// What the game asks of the platform, and nothing more: play a sound, show a floating text. WORLD implements it
// with OpenAL and the 2D text layer; the simulator and the tests count and log instead.
class GameEvents {
 public:
  virtual ~GameEvents() = default;
  // Queue effect `id` at `gain`, starting after `delay` physics seconds, heard 1 + `repeats` times.
  virtual void playSound(SoundEffect id, float gain, float delay = 0.0f, int repeats = 0) = 0;
  // A floating score text at `arenaPoint` (arena-centred cell coordinates) rising at `speed` pixels per second and
  // fading over `time` seconds. The implementation projects the point and calls add_popup, which logs the text.
  virtual void announce(const std::string& text, Vec3f arenaPoint, float speed, float time) = 0;
  // A text for one frame at window point (x, y counted from the top), such as mouse play's "click" over the piece
  // it offers. Also logged as every pop-up is.
  virtual void pointerText(const std::string& text, int x, int yFromTop) = 0;
};
