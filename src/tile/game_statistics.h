#pragma once

#include <cstdint>

// The counters of one game. The first nineteen numbers are the ones a highscore stores, in this order.
struct GameStatistics {
  std::int32_t startlevel = 0;
  std::int32_t endlevel = 0;
  std::int32_t score = 0;
  std::int32_t lines = 0;        // full rows (colour lines do not count)
  std::int32_t pieces = 0;       // pieces that entered the arena
  std::int32_t duration = 0;     // whole seconds since the reset, pauses included
  std::int32_t combos[10] = {};  // combos[k-1] counts combos of k clears; combos[9] those of 10 or more
  std::int32_t silverSquares = 0;
  std::int32_t goldSquares = 0;
  std::int32_t bigGoldSquares = 0;

  // For the display only.
  std::int32_t shownScore = 0;  // climbs towards score in steps of at most 10
  float scoreStepTimer = 0.0f;
  std::int64_t startTicks = 0;
  std::int32_t piecesInWindow = 0;
  std::int64_t windowStart = 0;  // ticks (ms)
  float currentRate = -1.0f;     // pieces per minute, -1 until first computed
  std::int32_t rateHistory[200] = {};
  std::int32_t rateIndex = 0;
  // The clock the player reads: pauses left out (`duration` keeps them, as the table and replays store it).
  std::int64_t pausedTicks = 0;  // ticks the game stood paused
  std::int32_t playSeconds = 0;  // whole seconds of play
};
