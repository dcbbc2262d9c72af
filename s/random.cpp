/*
 * Keeps one generator behind the game_random functions, so draw and uniform both advance the same
 * state, and converts doubles to int by rounding first and clamping after.
 */
#include "s/random.h"

#include <cmath>
#include <limits>

namespace {
RandomSource g_game;
}

namespace game_random {
int draw() { return g_game.draw(); }
float uniform() { return static_cast<float>(draw()) / static_cast<float>(kMax); }
std::uint32_t state() { return g_game.state(); }
void setState(std::uint32_t s) { g_game.setState(s); }
}  // namespace game_random

namespace {
// Out-of-range or non-finite values saturate instead of being undefined behaviour.
int saturate(double v) {
  // NaN fails both limit comparisons below and would otherwise reach the cast.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace

int truncToInt(double v) { return saturate(std::trunc(v)); }
// -2.5 gives -3 here, while truncToInt gives -2.
int nearestInt(double v) { return saturate(std::round(v)); }
