#pragma once

#include <cstddef>
#include <cstdint>

// Held-key auto-repeat of one sideways move. Stored in the options file (12 bytes per timer).
// Time is given by the caller in milliseconds of a monotonic clock; the difference to `start` is taken modulo
// 2^32, so a clock that wraps the 32-bit field keeps working.
struct RepeatTimer {
  std::int32_t start;  // clock value (ms) when it last fired or was armed
  float interval;      // ms between repeats; 0 = disarmed
  float delay;         // remaining initial delay in ms; 0 once the first repeat has fired

  bool armed() const { return interval != 0.0f; }
  void arm(std::int32_t nowMs, float intervalMs, float delayMs);
  void disarm();
  // One physics step: true when the move should repeat now (at most once per call).
  bool step(std::int32_t nowMs);
};

static_assert(sizeof(RepeatTimer) == 12);
static_assert(offsetof(RepeatTimer, start) == 0);
static_assert(offsetof(RepeatTimer, interval) == 4);
static_assert(offsetof(RepeatTimer, delay) == 8);
