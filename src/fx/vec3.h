#pragma once

// Three floats in arena cells (x to the right, y up, z towards the viewer). A plain record, so that pieces, effects
// and billboards stay byte-copyable.
struct Vec3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Whole-cell offsets of a block from its piece's position.
struct Vec3i {
  int x = 0;
  int y = 0;
  int z = 0;
};
