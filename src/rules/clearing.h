#pragma once

#include "fx/vec3.h"
#include "tile/arena.h"

// Which blocks leave the arena: full rows, colour lines, fusing, and the square bonuses. Every rule marks blocks
// dying; the physics step removes them when their timer has run out.

int clearFullRows(Arena& arena);
int clearColorLines(Arena& arena);
void fusePieces(Arena& arena);

// The square scan of one arena step (bottom row up, left to right; four sizes per corner), scoring each square.
void squareScan(Arena& arena);
bool findSquare(Arena& arena, int column, int row, int width, int height, int rank);

// Square ranks, also the colour index of their blocks.
constexpr int kSilver = 10;
constexpr int kGold = 11;
constexpr int kBigGold = 12;

// A burst of `count` billboards of the world's explosion kind in colour `color` at `centre`.
void burst(Arena& arena, int count, int color, Vec3f centre, float delay);
