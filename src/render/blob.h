#pragma once

#include "render/gl.h"

// The reflective blob that floats behind the arena: three balls swinging along the three axes make a field (the sum
// of 1 / squared distance), whose surface at the iso level is polygonised by marching cubes every frame over a
// slab of the grid. Plain, or with the sky as a cube-map reflection.
class Blob {
 public:
  static constexpr int kGridSize = 16;

  // The field of the three balls at a point of the unit cube.
  float field(float x, float y, float z) const;
  // The outward normal there: the normalised central difference of the field (a step of 0.01 on each axis).
  void normal(const float p[3], float out[3]) const;
  // The colour of the ball nearest to a point.
  const float* colorAt(const float p[3]) const;
  // One drawn frame's motion, before it is drawn: the angles advance (per frame, not per time), the balls move.
  void advance();
  // Draws the surface for the current angles; returns the triangles drawn. `cubeMap` is the sky's cube-map
  // texture, used when `reflections` is 2.
  int draw_blob(int reflections, GLuint cubeMap) const;
  // The balls for the current angles (advance does this).
  void moveBalls();

  float angles[3] = {};  // degrees about x, degrees about z, and the swing phase
  float time = 0.0f;
  float centres[3][3] = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  float cellSize = 1.0f / 16.0f;
  float scale = 1.0f;
  float iso = 80.0f;
  GLenum polygonMode = GL_FILL;
  float colors[3][3] = {{1.0f, 0.78f, 0.78f}, {0.78f, 1.0f, 0.82f}, {0.78f, 0.86f, 1.0f}};
};
