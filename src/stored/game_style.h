#pragma once

// The eleven game styles, and RepeatLast for "the last game again" (stored as gameStyle in the options).
enum class enum_game_style : int {
  Classic = 0,
  Color = 1,
  Coloris = 2,
  Puzzle = 3,
  Extreme = 4,
  Maniac = 5,
  Grow = 6,
  Bi = 7,
  Tri = 8,
  Fuse = 9,
  MouseOMania = 10,
  RepeatLast = 11,
};

constexpr int kGameStyleCount = 11;  // playable styles 0 .. 10
