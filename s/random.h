#pragma once

#include <cstdint>

// The game's one random source: a process-wide linear congruential generator (state * 214013 + 2531011 mod 2^32,
// draws (state >> 16) & 0x7FFF), starting at state 1 and never seeded by the game, so that a game replays the
// same on every platform. No other random source may be used by the game.
namespace game_random {
constexpr int kMax = 0x7FFF;  // 32767

int draw();                 // 0 .. 32767
float uniform();            // draw / 32767: 0 <= r <= 1, both ends possible
std::uint32_t state();      // for replays and tests
void setState(std::uint32_t s);
}  // namespace game_random

// Integer conversions the rules name per use.
int truncToInt(double v);    // toward zero
int nearestInt(double v);    // half away from zero
