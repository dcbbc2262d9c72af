#pragma once

#include <cstdint>

// The game's one wall clock: a monotonic millisecond counter (steady_clock), started at the first call. Every clock
// the game reads (session clock, tick counter, demo tick, key repeat) comes from here, so they all agree and none
// of them jumps when the system time is set.
std::uint32_t monotonicMs();

// High-resolution elapsed time since construction, for the main loop's frame measurement.
class HiResTimer {
 public:
  HiResTimer();
  // Milliseconds since construction, with sub-millisecond resolution.
  double readMs() const;

 private:
  std::int64_t _startNs;
};
