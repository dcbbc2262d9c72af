#include "render/marching_cubes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "render/blob.h"
#include "render/trail_draw.h"

namespace {

using namespace marching_cubes;

bool marked(int c, int corner) { return ((c >> corner) & 1) != 0; }

// Every case: the marked edges are exactly those whose corners lie on different sides; every triangle vertex lies
// on a marked edge and every marked edge carries one; at most five triangles; and each triangle faces the marked
// corners (its normal against the gradient of the corners' trilinear blend at its centre).
TEST(MarchingCubes, AllTwoHundredFiftySixCases) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    for (int e = 0; e < 12; ++e) {
      const bool crosses = marked(c, kEdgeCorners[e][0]) != marked(c, kEdgeCorners[e][1]);
      EXPECT_EQ((kEdgeTable[c] >> e) & 1, crosses ? 1 : 0) << "edge " << e;
    }
    const std::int8_t* t = kTriangleTable[c];
    int n = 0;
    unsigned used = 0;
    while (n < 16 && t[n] >= 0) ++n;
    ASSERT_LT(n, 16) << "the list ends with -1";
    ASSERT_EQ(n % 3, 0);
    EXPECT_LE(n / 3, 5);
    for (int i = n; i < 16; ++i) EXPECT_EQ(t[i], -1);
    for (int i = 0; i < n; ++i) {
      ASSERT_LT(t[i], 12);
      EXPECT_TRUE((kEdgeTable[c] >> t[i]) & 1) << "vertex on an unmarked edge " << int(t[i]);
      used |= 1u << t[i];
    }
    EXPECT_EQ(used, kEdgeTable[c]) << "a crossed edge without a vertex leaves a hole";
    for (int i = 0; i < n; i += 3) {
      double p[3][3];
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
          p[k][a] = (kCorner[kEdgeCorners[t[i + k]][0]][a] + kCorner[kEdgeCorners[t[i + k]][1]][a]) / 2.0;
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double q[3] = {(p[0][0] + p[1][0] + p[2][0]) / 3, (p[0][1] + p[1][1] + p[2][1]) / 3,
                           (p[0][2] + p[1][2] + p[2][2]) / 3};
      double gradient[3] = {};
      for (int k = 0; k < 8; ++k) {
        if (!marked(c, k)) continue;
        for (int a = 0; a < 3; ++a) {
          double w = 1;
          for (int b = 0; b < 3; ++b) {
            const double f = kCorner[k][b] ? q[b] : 1 - q[b];
            w *= b == a ? (kCorner[k][b] ? 1 : -1) : f;
          }
          gradient[a] += w;
        }
      }
      EXPECT_GT(normal[0] * gradient[0] + normal[1] * gradient[1] + normal[2] * gradient[2], 0.0)
          << "triangle " << i / 3 << " faces away from the marked corners";
    }
  }
}

TEST(MarchingCubes, VerticesSitWhereTheFieldCrossesTheIsoLevel) {
  // A linear field along x: the surface is the plane x = 0.3 in every cell it passes.
  auto field = [](float x, float, float) { return 10.0f * x; };
  int triangles = 0;
  for (float x : {0.0f, 0.25f, 0.5f})
    polygoniseCell(field, x, 0.0f, 0.0f, 0.25f, 3.0f, [&](const float* a, const float* b, const float* c) {
      for (const float* p : {a, b, c}) EXPECT_NEAR(p[0], 0.3f, 1e-5f);
      ++triangles;
    });
  EXPECT_EQ(triangles, 2) << "one cell crossed, its square face as two triangles";
  EXPECT_EQ(crossing(5.0f, 5.0f, 5.0f), 0.5f) << "equal values meet in the middle";
}

TEST(Blob, BallsSwingAlongTheirAxesAndTheNormalPointsAwayFromThem) {
  Blob blob;
  blob.angles[2] = 3.14159265f / 2;  // sin = 1: the swing is at its widest
  blob.moveBalls();
  EXPECT_NEAR(blob.centres[0][0], 0.875f, 1e-5f);
  EXPECT_NEAR(blob.centres[1][1], 0.875f, 1e-5f);
  EXPECT_NEAR(blob.centres[2][2], 0.875f, 1e-5f);
  EXPECT_EQ(blob.centres[0][1], 0.5f);
  const float p[3] = {0.875f + 0.1f, 0.5f, 0.5f};  // right of the first ball
  float n[3];
  blob.normal(p, n);
  EXPECT_GT(n[0], 0.9f);
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f);
  EXPECT_EQ(blob.colorAt(p), blob.colors[0]);
  // Marked (outside the blob) where the field is at or below the iso level.
  EXPECT_LT(blob.field(0.0f, 0.0f, 0.0f), blob.iso);
  EXPECT_GT(blob.field(0.875f, 0.5f, 0.55f), blob.iso);
}

TEST(Trail, TextureSizeRule) {
  struct Case {
    int current, width, height, size;
  } cases[] = {
      {512, 1024, 768, 2048},  // 1024 is a power of two already; the size still doubles
      {512, 800, 600, 1024},  {512, 1280, 720, 2048},
      {512, 512, 400, 512},   {2048, 800, 600, 2048},  // a bigger texture is kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(trailTextureSize(c.current, c.width, c.height), c.size) << c.width << " x " << c.height;
}

}  // namespace
