#pragma once

// Geometry of one bevelled block, free of GL so it can be tested. The cube spans [x, x+1] x [y, y+1] x [z, z+1];
// every face is inset by the bevel width b, edges are strips between neighbouring insets, corners are triangles.
// Sides that touch a block of the same piece lose their face, edges and corners, and the front and back surfaces
// (and the open sides) are continued across the gap to the neighbour above and to the right, so a piece reads as
// one smooth body.

struct BevelVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float r, g, b, a;
};

class BevelSink {
 public:
  virtual ~BevelSink() = default;
  // One triangle, wound counter-clockwise seen from outside.
  virtual void triangle(const BevelVertex& a, const BevelVertex& b, const BevelVertex& c) = 0;
};

struct BevelBlock {
  float x = 0, y = 0, z = 0;
  bool left = false, right = false, top = false, bottom = false;  // a block of the same piece on that side
  const float* color = nullptr;       // RGB(A) of the block
  const float* rightColor = nullptr;  // of the right neighbour (when right)
  const float* topColor = nullptr;    // of the upper neighbour (when top)
  float alpha = 1.0f;
  float bevel = 0.15f;
  bool blendJoins = true;  // joins fade into the neighbour's colour (every style but Classic)
};

void emitBevelledBlock(BevelSink& sink, const BevelBlock& block);

// The landing marker's alpha: faint right above the landing row, stronger the higher the piece still is.
inline float markerAlpha(float posY, int landingRow, int rows) {
  return (posY - static_cast<float>(landingRow)) * 0.7f / static_cast<float>(rows) + 0.2f;
}

// Alpha of a block: its own, or a fast soft flicker while it waits to be cleared.
float blockAlpha(bool dying, float alpha, float clearTimer);
