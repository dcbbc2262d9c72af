#pragma once

#include <string>
#include <vector>

#include "fx/vec3.h"
#include "tile/arena.h"

// The shape table: 32 fixed shapes, built in code. Row 0 of shapeRows is the bottom row; "0" is a block.
struct ShapeTables {
  std::vector<std::vector<std::string>> shapeRows;
  std::vector<int> shapeColor;
  std::vector<Vec3f> shapePivot;
  int tileStyleEnd[6] = {};  // tile style s deals shapes 0 .. tileStyleEnd[s]-1; entry 4 (growing) unused
};

constexpr int kShapeCount = 32;
constexpr int kGrowingTileStyle = 4;

// The process-wide tables. buildShapeTables() refills them (drawing the random shape colours anew, in table order);
// the world calls it once per creation, before the first game.
ShapeTables& shapeTables();
void buildShapeTables();

// What a new piece needs from the game parameters: its block flags and colours.
struct PieceRules {
  int flags = 0;           // BlockFlag bits every block carries
  bool delColors = false;  // each block draws its own colour
  bool fuseStyle = false;  // the piece colour is drawn instead of the shape's
  int colors = 4;          // number of colours in play
  float lockDelay = 0.4f;  // player 0's lock delay
};

// A piece of table shape `shape` at (x, y, z).
PlayerPiece makeShapePiece(int shape, float x, float y, float z, const PieceRules& rules);
// A random connected piece of `size` blocks (1 <= size < 25); writes "#" to the log for each attempt.
PlayerPiece makeGrownPiece(int size, float x, float y, float z, const PieceRules& rules);
