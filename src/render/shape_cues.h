#pragma once

#include <vector>

struct Options;
struct Piece;

// Shape cues: a small symbol per piece colour on the front face of every block, so that no two colours look the
// same to anyone. The symbols stay distinct when a piece turns by quarter turns or flips (disc, ring, square,
// frame, plus, cross, diamond, triangle, two dots, bar, star, four dots for colour indices 1 to 12).

struct CuePoint {
  float x, y;  // on the face, 0 .. 1 from its lower left corner
};
struct CueTriangle {
  CuePoint a, b, c;
};

// The triangles of the symbol of colour index `color`; empty for an index without one (0, 13 and beyond).
const std::vector<CueTriangle>& shapeCueTriangles(int color);

// Black on light colours, white on dark ones: the symbol's grey for a block colour (RGB).
float shapeCueGrey(const float* rgb);

// The symbols of the piece's living blocks in the current model-view matrix (the piece's own frame, blocks at their
// offsets), a hair in front of each block's front face, unlit and untextured, at each block's drawn alpha.
void draw_shape_cues(const Options& options, const Piece& piece);
