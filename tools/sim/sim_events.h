#pragma once

#include <array>

#include "fx/game_events.h"
#include "fx/popups.h"

// The simulator's platform: counts every sound request by effect and logs pop-ups the way the game's pop-up layer
// does (through add_popup), without drawing anything; the runner steps them away.
class SimEvents : public GameEvents {
 public:
  void playSound(SoundEffect id, float gain, float delay, int repeats) override;
  void announce(const std::string& text, Vec3f arenaPoint, float speed, float time) override;
  void pointerText(const std::string& text, int x, int yFromTop) override;

  std::array<int, kSoundEffectCount> soundCounts{};
  PopupState popups;
};
