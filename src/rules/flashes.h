#pragma once

struct Arena;

// The game's flashes on the motion-blur trail. Each adds one trail entry, and only while the `motionBlur` option
// is on (the trail is stepped only then, so entries made without it would never leave).
//   full rows     zoom outwards, white, stronger the more rows cleared together
//   colour lines  a still echo in the colour of the line
//   combos of 3+  zoom and turn, gold, longer for bigger combos
void flashRowsCleared(Arena& arena, int rows);
void flashColorLine(Arena& arena, int color);
void flashCombo(Arena& arena, int clears);
