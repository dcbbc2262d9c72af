/*
 * Reads the steady clock in nanoseconds; the process-wide millisecond counter and each timer
 * subtract their own stored start from it.
 */
#include "platform/clock.h"

#include <chrono>

namespace {
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
const std::int64_t processStartNs = nowNs();
}  // namespace

// Wraps to 0 after 2^32 ms, about 49.7 days.
std::uint32_t monotonicMs() { return static_cast<std::uint32_t>((nowNs() - processStartNs) / 1000000); }

HiResTimer::HiResTimer() : _startNs(nowNs()) {}

double HiResTimer::readMs() const { return static_cast<double>(nowNs() - _startNs) * 1e-6; }
