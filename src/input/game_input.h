#pragma once

#include "input/input_event.h"

struct Arena;

// The game's end of the input path: matches an event against a player's bindings and drives that player's piece
// through the piece control (actionPress / actionRelease).

// Runs every action of `player` whose binding matches `event`, in the fixed press order.
void pressAction(Arena& arena, const InputEvent& event, int player);
// Runs the matching release actions (gravity gun, soft drop, left and right repeat), in their fixed order.
void releaseAction(Arena& arena, const InputEvent& event, int player);

// Called by the session for each incoming event and each active player (not while paused, in a demo, under the
// start menu or in the mouse-only style): presses, releases, or ignores it (see routeOf).
void routeGameEvent(Arena& arena, const InputEvent& event, int player);
void routeGameEvent(Arena& arena, const MediaEvent& event, int player);
