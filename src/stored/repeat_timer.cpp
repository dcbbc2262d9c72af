/*
 * Decides when a held key repeats its move: arm stores the clock and both waits, step fires first
 * after the delay and then after each interval, and a zero interval turns it off.
 */
#include "stored/repeat_timer.h"

namespace {
// Milliseconds since `start`, modulo 2^32 so that a wrapping clock value stays correct.
double elapsedMs(std::int32_t start, std::int32_t now) {
  return static_cast<double>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(start));
}
}  // namespace

void RepeatTimer::arm(std::int32_t nowMs, float intervalMs, float delayMs) {
  start = nowMs;
  interval = intervalMs;
  delay = delayMs;
}

void RepeatTimer::disarm() {
  if (interval != 0.0f) {
    interval = 0.0f;
    delay = 0.0f;
  }
}

bool RepeatTimer::step(std::int32_t nowMs) {
  if (interval == 0.0f) return false;
  const double elapsed = elapsedMs(start, nowMs);
  if (delay > 0.0f) {
    if (elapsed > delay) {
      delay = 0.0f;
      start = nowMs;
      return true;
    }
    return false;
  }
  if (elapsed > interval) {
    // Counts on from this call's time, so a late call yields one repeat, not several.
    start = nowMs;
    return true;
  }
  return false;
}
