#pragma once

#include <cstdint>

// The sixteen per-player actions; the value is the index into a player's binding array (PlayerSettings::bindings).
enum class GameAction : std::int32_t {
  MoveLeft = 0,
  MoveRight = 1,
  MoveDown = 2,
  GravityDrop = 3,
  GravityGun = 4,
  Hold = 5,  // stored and cleared by every profile, but nothing acts on it
  RotateCw = 6,
  RotateCcw = 7,
  RotateYCw = 8,
  RotateYCcw = 9,
  RotateXCw = 10,
  RotateXCcw = 11,
  SonicDrop = 12,
  HardDrop = 13,
  MoveFarLeft = 14,
  MoveFarRight = 15,
};

constexpr int kGameActionCount = 16;

constexpr int actionIndex(GameAction a) { return static_cast<int>(a); }

// Displayed name (key-configuration screen), dialog label (options dialog) and help text of an action.
// An index outside 0..15 gives the empty string.
const char* gameActionName(int action);
const char* gameActionLabel(int action);
const char* gameActionHelp(int action);
