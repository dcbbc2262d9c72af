#pragma once

#include <vector>

#include "tile/mouse_play.h"

// The pick ray of mouse play: where the pointer meets the arena's front plane.

struct PickRay {
  float origin[3] = {0, 0, 0};
  float dir[3] = {0, 0, 0};
};

// Unprojects the window point (x, y with y from the top) at depths 0 and 1 with the current matrices and viewport.
// The direction is the normalised far - near, negated; both are zero when unprojection fails.
PickRay updatePickRay(int x, int yFromTop);

// Brings the ray into the frame of `modelview` (column-major) and meets it with the plane z = 0.5 there (the front
// half of the blocks); a ray parallel to the plane gives its origin. False when the matrix cannot be inverted.
bool pickArenaPlane(const PickRay& ray, const float modelview[16], float hit[3]);

struct CellPick {
  int column;
  int row;
};
// The cell under an arena-centred point.
CellPick cellUnder(const float hit[3], int columns, int rows);

// The cell on the arena's front plane under window point (x, y from the top), from the matrices of a drawn frame
// (the view's model-view, in which the arena is centred, its projection and viewport); false when the point does
// not meet the plane.
bool cellAtWindowPoint(int x, int yFromTop, const double modelview[16], const double projection[16],
                       const int viewport[4], int columns, int rows, CellPick& cell);

// The outline of cell (column, row) in the arena-centred frame: white (black over the sky), 4 pixels and red while
// the mouse steers and hovers the piece.
void drawCellOutline(int column, int row, int columns, int rows, bool overSky, bool steering, bool hovering);
// Mouse-O-Mania's feedback, just in front of the blocks: the cells of the cluster a click would delete lit (a
// translucent white over each), and the border of the piece a drag would move (gold, 3 pixels).
void drawClusterLight(const std::vector<GridPoint>& cells, int columns, int rows);
void drawPieceBorder(const std::vector<GridPoint>& cells, int columns, int rows);
