/*
 * Turns scoring events into trail entries: each function fills one entry, with strength or spin
 * growing with the event up to a cap, and hands it to a shared gate.
 */
#include "rules/flashes.h"

#include <algorithm>

#include "fx/trail.h"
#include "tile/game_context.h"

namespace {
// Drops the entry when the arena has no trail or motion blur is off, so callers need no test.
void add(Arena& arena, const TrailEntry& e) {
  if (arena.trail() && opts(arena).motionBlur) add_trail_entry(*arena.trail(), e);
}
}  // namespace

void flashRowsCleared(Arena& arena, int rows) {
  if (rows <= 0) return;
  TrailEntry e;
  e.type = TrailEntry::Zoom;
  e.zoomRate = 0.5f;
  // One row gives 0.55; four reach the 0.85 cap.
  const float strength = std::min(0.45f + 0.1f * static_cast<float>(rows), 0.85f);
  e.color[0] = e.color[1] = e.color[2] = 1.0f;
  e.color[3] = strength;
  e.fadeRate = 0.8f;
  e.duration = -1.0f;
  add(arena, e);
}

void flashColorLine(Arena& arena, int color) {
  TrailEntry e;
  e.type = TrailEntry::Still;
  const float* rgb = blockRGB(opts(arena), color);
  // Lightened so that the echo reads as a glow of the line's colour rather than a dark veil.
  for (int i = 0; i < 3; ++i) e.color[i] = 0.5f + 0.5f * rgb[i];
  e.color[3] = 0.6f;
  e.fadeRate = 0.5f;
  e.duration = 1.5f;
  add(arena, e);
}

void flashCombo(Arena& arena, int clears) {
  if (clears < 3) return;
  TrailEntry e;
  e.type = TrailEntry::ZoomAndTurn;
  e.zoomRate = 0.6f;
  // Three clears turn at 15, ten or more at 50; the early return keeps the difference from going
  // negative.
  e.turnRate = 15.0f + 5.0f * static_cast<float>(std::min(clears, 10) - 3);
  e.color[0] = 1.0f;
  e.color[1] = 0.85f;
  e.color[2] = 0.45f;
  e.color[3] = 0.75f;
  e.fadeRate = 0.6f;
  e.duration = 0.5f + 0.25f * static_cast<float>(std::min(clears, 10));
  add(arena, e);
}
