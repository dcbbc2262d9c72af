#pragma once

#include <string>

#include "fx/vec3.h"
#include "tile/arena.h"

// Points, combos, levels and fall speed.

int levelMultiplier(const Arena& arena);
void scoreNewPiece(Arena& arena);
void scoreCombo(Arena& arena, int f);
// The combo check at the end of an arena step: scores pendingClears once the arena has rested comboDelay steps.
void comboCheck(Arena& arena);
// fallSpeed from the level before this step, then the level may rise with the game clock (arena.clockMs minus
// startClockMs).
void updateLevel(Arena& arena, std::int64_t startClockMs);
// -(1.35^level) cells per second, kept finite for any level.
float fallSpeedForLevel(int level);
// Floating text at `point` (arena-centred cells); logged by the platform's add_popup.
void announce(Arena& arena, const std::string& text, Vec3f point, float speed, float time);
