#pragma once

#include <vector>

#include "fx/vec3.h"

// A star sprite: bursts from removed blocks, the drop trail, the gravity-drop sparks. Plain data; the renderer only
// reads it.
struct Billboard {
  bool alive = true;
  float delay = 0.0f;     // seconds before it moves and shows
  float fadeRate = 0.0f;  // alpha lost per second
  float gravity = 0.0f;   // subtracted from the y velocity per second
  float size = 1.0f;      // half the edge of the sprite square
  Vec3f velocity;
  Vec3f position;  // arena cells
  float color[3] = {1.0f, 1.0f, 1.0f};
  float alpha = 1.0f;
};

// The world's billboards, and the kind of burst every clear uses (0 sparks, 1 column, 2 cloud).
struct BillboardList {
  std::vector<Billboard> items;
  int explosionKind = 0;
};

// Append `count` billboards of `kind` at `position` in colour `rgb` starting after `delay`. `gravity` is the
// gravity option (kind 0 falls under it).
void spawn_billboards(BillboardList& list, int kind, int count, const float rgb[3], Vec3f position, float delay,
                      float gravity);

// Once per physics step: delayed ones wait, the rest fade and move; dead ones are replaced by the last element.
void billboards_tick(BillboardList& list, float dt);
