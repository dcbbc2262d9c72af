#pragma once

#include <cstdint>

struct Arena;
struct PlayerPiece;

// The computer player's per-player state, kept by the session (one per player, reset by every new game).
struct DemoState {
  std::int32_t lastTick = 0;  // process clock (ms) at the last tick
  std::int32_t rotationsLeft = 0;
  std::int32_t movesLeft = 0;
  std::int32_t direction = 1;  // -1 or +1
  std::uint8_t dropStarted = 1;
};

// Entry points of the gravity gun, mouse play and the computer player, which live in their own files of this
// module and fill these in (installPlayHooks-style functions of theirs set the pointers; the frontend and the
// simulator call those once at start-up). A null hook does nothing, so the core runs on its own.
struct PlayHooks {
  // One step of a player's gravity gun while its key is held (called from updatePlayer).
  void (*gunStep)(Arena& arena, PlayerPiece& pp) = nullptr;
  // The gun key was let go: release the grabbed piece.
  void (*gunRelease)(Arena& arena, PlayerPiece& pp) = nullptr;
  // One step of the computer player for one player while the game is a demo (called from stepGame, before the
  // arena step). arena.clockMs is the process clock.
  void (*demoStep)(Arena& arena, DemoState& state, PlayerPiece& pp) = nullptr;
  // Mouse style: drop up to `count` random pieces below row `maxRow`, settled at once when `dropToRest`.
  void (*seedPieces)(Arena& arena, int count, int maxRow, bool dropToRest) = nullptr;
};

PlayHooks& playHooks();
