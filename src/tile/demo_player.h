#pragma once

#include <cstdint>

#include "tile/arena.h"

// The computer player's per-player state, kept by the session (one per player, reset by every new game).
struct DemoState {
  std::int32_t lastTick = 0;  // process clock (ms) at the last tick
  std::int32_t rotationsLeft = 0;
  std::int32_t movesLeft = 0;
  std::int32_t direction = 1;  // -1 or +1
  std::uint8_t dropStarted = 1;
};

// The computer player behind the start menu. For each new piece it tries every reachable placement (four turns,
// every column the turned piece can reach at its current height), scores each with a small evaluation, then carries
// out the best one a step per tick and gravity-drops the piece. Its clock is the session's (arena.clockMs), so a
// demo game replays the same in the simulator and in the window.

// The chosen placement: target column, quarter turns (0 .. 3, clockwise) and a third value that is always 0.
struct DemoPlan {
  float column = 0.0f;
  float turns = 0.0f;
  float unused = 0.0f;
};

// Milliseconds between two ticks for a start level: 200 at level 0, 18 less per level, 0 from level 12 on.
float demoTickMs(int startLevel);

// One physics step of the computer player for one player (the session calls it before the arena step).
void demoStep(Arena& arena, DemoState& state, PlayerPiece& pp);
// Best placement of the player's piece. Leaves the grid and the pieces as they were (and resets `landings`, which
// the trial drops counted).
DemoPlan planPlacement(Arena& arena, PlayerPiece& pp);
// Score of `candidate` at its position, on the grid without it; higher is better.
float evaluate(Arena& arena, const Piece& candidate);
// One pending turn or side step; false when nothing was pending.
bool demoExecute(DemoState& state, Arena& arena, PlayerPiece& pp);
