#pragma once

#include <cstdint>
#include <map>

#include "stored/media_event.h"

// Keeps keys of a game that just ended out of a text field that opens at its end: the field takes no key that was
// held or pressed during the last half second of the game, and nothing at all until every key held at the game's
// end is released. A key of the game's end stays out for a while after the field opens, even when released and
// pressed again: a player mashing keys as the game ends goes on for a moment after the table shows.
class KeyGate {
 public:
  static constexpr float kLastGameSeconds = 0.5f;
  static constexpr float kSettleSeconds = 1.5f;

  // Every event, whether the field is open or not (it keeps count of the keys held and when each was pressed).
  void observe(const MediaEvent& event, float nowSeconds);
  // The field opens now.
  void open(float nowSeconds);
  // Whether the field may take `event` (observed already). Events other than keys always pass.
  bool admits(const MediaEvent& event, float nowSeconds) const;

 private:
  std::map<std::uint32_t, float> _held;         // key, when it went down
  std::map<std::uint32_t, float> _lastPressed;  // key, its last press
  std::map<std::uint32_t, bool> _refused;       // the keys of the game's last half second (held or pressed then)
  std::map<std::uint32_t, bool> _gameKeys;      // the same keys as the field opened, for the settling time
  float _openedAt = -1;
};
