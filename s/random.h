#pragma once

#include <cstdint>

// A linear congruential generator: state * 214013 + 2531011 mod 2^32, draws (state >> 16) & 0x7FFF.
class RandomSource {
 public:
  static constexpr int kMax = 0x7FFF;  // 32767
  explicit RandomSource(std::uint32_t state = 1) : _state(state) {}
  int draw() {
    _state = _state * 214013u + 2531011u;
    return static_cast<int>((_state >> 16) & 0x7FFFu);
  }
  std::uint32_t state() const { return _state; }
  void setState(std::uint32_t s) { _state = s; }

 private:
  std::uint32_t _state;
};

// The game's one random source: a process-wide RandomSource starting at state 1 and never seeded by the game, so
// that a game replays the same on every platform (a replay stores its state at the game's start). Nothing else
// draws from it: what draws at moments set by real time (the music shuffle) keeps a RandomSource of its own.
namespace game_random {
constexpr int kMax = RandomSource::kMax;

int draw();                 // 0 .. 32767
float uniform();            // draw / 32767: 0 <= r <= 1, both ends possible
std::uint32_t state();      // for replays and tests
void setState(std::uint32_t s);
}  // namespace game_random

// Integer conversions the rules name per use.
int truncToInt(double v);    // toward zero
int nearestInt(double v);    // half away from zero
