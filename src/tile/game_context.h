#pragma once

#include "fx/game_events.h"
#include "fx/physics_dt.h"
#include "stored/game_style.h"
#include "stored/options.h"
#include "tile/arena.h"

// Small helpers through which the playfield code reaches the options and the platform.

// The options record the arena reads (set by the session; never null while a game runs).
inline const Options& opts(const Arena& arena) { return *arena.context->options; }
inline Options& mutableOpts(Arena& arena) { return *arena.context->options; }

inline void playSound(Arena& arena, SoundEffect id, float gain, float delay = 0.0f, int repeats = 0) {
  if (arena.events()) arena.events()->playSound(id, gain, delay, repeats);
}

// RGB of colour index `index` as drawn: the chosen palette's, or the blockColors entry (pieceColor).
const float* blockRGB(const Options& options, int index);

// Whether the current game's parameters name style `s`.
inline bool isStyle(const Arena& arena, enum_game_style s) { return opts(arena).gameStyle == static_cast<int>(s); }
