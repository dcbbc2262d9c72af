/*
 * Builds, combines, applies and inverts transforms that act on column vectors. The factories start
 * from the identity and overwrite only the entries that differ. The product and transform index m
 * directly, without the range check of operator(), so each spells out the column-major layout
 * itself.
 */
#include "s/matrix4x4.h"

#include <cmath>

#include "s/programming_error.h"

namespace {
// Without this test a bad index could reach a valid but wrong element: (4, 0) would give m[4],
// which is (0, 1).
void checkIndex(int row, int col) {
  CUBELUNE_CHECK(row >= 0 && row < 4 && col >= 0 && col < 4, "Matri4x4 segfault", "s/matrix4x4");
}
}  // namespace

Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

// A positive angle turns +y toward +z: at a quarter turn (0, 1, 0) becomes (0, 0, 1).
Matrix4x4 Matrix4x4::rotationX(float a) {
  Matrix4x4 r = identity();
  const float c = std::cos(a), s = std::sin(a);
  r(1, 1) = c; r(1, 2) = -s;
  r(2, 1) = s; r(2, 2) = c;
  return r;
}

// The minus sign sits below the diagonal, unlike in the X and Z rotations, because a positive
// angle turns +z toward +x.
Matrix4x4 Matrix4x4::rotationY(float a) {
  Matrix4x4 r = identity();
  const float c = std::cos(a), s = std::sin(a);
  r(0, 0) = c; r(0, 2) = s;
  r(2, 0) = -s; r(2, 2) = c;
  return r;
}

Matrix4x4 Matrix4x4::rotationZ(float a) {
  Matrix4x4 r = identity();
  const float c = std::cos(a), s = std::sin(a);
  r(0, 0) = c; r(0, 1) = -s;
  r(1, 0) = s; r(1, 1) = c;
  return r;
}

Matrix4x4 Matrix4x4::translation(float x, float y, float z) {
  Matrix4x4 r = identity();
  // The fourth column, which transform scales by w: a point with w = 1 moves, a direction with w =
  // 0 does not.
  r.m[12] = x; r.m[13] = y; r.m[14] = z;
  return r;
}

float& Matrix4x4::operator()(int row, int col) {
  checkIndex(row, col);
  return m[col * 4 + row];
}

float Matrix4x4::operator()(int row, int col) const {
  checkIndex(row, col);
  return m[col * 4 + row];
}

// The right-hand operand acts first: translation * rotation turns a point about the origin, then
// moves it.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[col * 4 + k];
      r.m[col * 4 + row] = s;
    }
  return r;
}

// in and out must not overlap, since out[0] is written before the later rows read in[0].
void Matrix4x4::transform(const float in[4], float out[4]) const {
  for (int row = 0; row < 4; ++row)
    out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
}

// Cofactor expansion (the classic MESA gluInvertMatrix layout), computed in double so that near-singular
// camera matrices keep their precision.
std::optional<Matrix4x4> Matrix4x4::inverse() const {
  double a[16], inv[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];

  // Each entry is a cofactor already in its transposed place, so dividing by the determinant is
  // all that remains.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

  // The first row of inv times the first column of a, reusing finished cofactors. With 2 in all
  // four diagonal places, inv[0] is 8 and det 16, giving 0.5.
  const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Only an exact zero counts as singular, so a tiny determinant can still yield huge entries. NaN
  // compares unequal to zero and needs the finite test.
  if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
  Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
  return r;
}
