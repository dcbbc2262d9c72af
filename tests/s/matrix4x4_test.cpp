/*
 * Checks the matrix conventions that callers depend on: column-major storage, products that apply
 * the right operand first, and an inverse that comes back empty for a singular matrix. Results are
 * compared element by element within a tolerance, since rotations and inversion round.
 */
#include <gtest/gtest.h>

#include "s/matrix4x4.h"

namespace {

void expectNear(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

Matrix4x4 sampleA() {
  return Matrix4x4::translation(1.0f, -2.0f, 3.5f) * Matrix4x4::rotationY(0.7f) * Matrix4x4::rotationX(-0.3f);
}
Matrix4x4 sampleB() {
  // The scale and shear below keep the inverse from being a mere transposed rotation with a
  // shifted origin.
  Matrix4x4 b = Matrix4x4::rotationZ(1.1f) * Matrix4x4::translation(-4.0f, 0.5f, 2.0f);
  b(0, 0) *= 2.0f;  // not orthogonal: scale one axis
  b(1, 2) += 0.25f;  // and shear
  return b;
}

TEST(Matrix4x4, ColumnMajorLayoutAndIdentity) {
  Matrix4x4 t = Matrix4x4::translation(1, 2, 3);
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t(1, 3), 2.0f);
  expectNear(Matrix4x4::identity() * t, t);
  expectNear(t * Matrix4x4::identity(), t);
}

TEST(Matrix4x4, ProductAppliesRightOperandFirst) {
  const Matrix4x4 m = Matrix4x4::translation(10, 0, 0) * Matrix4x4::rotationZ(1.5707963f);
  const float p[4] = {1, 0, 0, 1};
  float q[4];
  m.transform(p, q);
  // The quarter turn takes (1, 0, 0) to (0, 1, 0) and the translation then gives (10, 1, 0); the
  // opposite order would give (0, 11, 0).
  EXPECT_NEAR(q[0], 10.0f, 1e-5f);
  EXPECT_NEAR(q[1], 1.0f, 1e-5f);
}

TEST(Matrix4x4, InverseOfProductIsProductOfInversesReversed) {
  const Matrix4x4 a = sampleA(), b = sampleB();
  const auto ab = (a * b).inverse();
  const auto ia = a.inverse(), ib = b.inverse();
  // Stops the test before an empty optional is dereferenced.
  ASSERT_TRUE(ab && ia && ib);
  expectNear(*ab, *ib * *ia);
  expectNear(a * *ia, Matrix4x4::identity());
}

TEST(Matrix4x4, SingularMatrixIsReported) {
  Matrix4x4 s = Matrix4x4::identity();
  s(2, 2) = 0.0f;  // flattens z
  EXPECT_FALSE(s.inverse().has_value());
  Matrix4x4 z{};
  EXPECT_FALSE(z.inverse().has_value());
  Matrix4x4 dup = sampleA();
  // No row is zero here, so the inversion has to detect linear dependence.
  for (int c = 0; c < 4; ++c) dup(3, c) = dup(0, c);  // two equal rows
  EXPECT_FALSE(dup.inverse().has_value());
}

TEST(Matrix4x4DeathTest, IndexOutsideZeroToThree) {
  Matrix4x4 m = Matrix4x4::identity();
  EXPECT_DEATH(m(4, 0), "Matri4x4 segfault");
  EXPECT_DEATH(m(0, -1), "Matri4x4 segfault");
}

}  // namespace
