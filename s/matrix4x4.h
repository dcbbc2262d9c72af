#pragma once

#include <optional>

// 4 x 4 single-precision matrix, column-major like OpenGL: element (row, col) is m[col * 4 + row], so m can be
// handed to glLoadMatrixf / glMultMatrixf as it is. Used by piece turning, picking and the cameras.
struct Matrix4x4 {
  float m[16];

  static Matrix4x4 identity();
  static Matrix4x4 rotationX(float radians);
  static Matrix4x4 rotationY(float radians);
  static Matrix4x4 rotationZ(float radians);
  static Matrix4x4 translation(float x, float y, float z);

  // Checked element access: an index outside 0..3 is a programming error ("Matri4x4 segfault").
  float& operator()(int row, int col);
  float operator()(int row, int col) const;

  Matrix4x4 operator*(const Matrix4x4& o) const;
  // Transforms the point (x, y, z, w).
  void transform(const float in[4], float out[4]) const;

  // The inverse, or nothing when the matrix is singular.
  std::optional<Matrix4x4> inverse() const;
};
