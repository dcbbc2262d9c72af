#pragma once

#include <cstdint>

// Marching cubes over a scalar field, free of GL so that the tables and the cell walk can be tested. A corner is
// marked when the iso level is at or above its value; the surface separates marked from unmarked corners.
namespace marching_cubes {

// Corner k of a cell sits at these offsets (in cell edges); edge e joins two corners.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Per case (bit k: corner k marked): bit e set when the surface crosses edge e.
extern const std::uint16_t kEdgeTable[256];
// Per case: up to five triangles as edge numbers, ended by -1. Front faces look towards the marked corners.
extern const std::int8_t kTriangleTable[256][16];

inline int caseIndex(const float values[8], float iso) {
  int index = 0;
  for (int k = 0; k < 8; ++k)
    if (iso >= values[k]) index |= 1 << k;
  return index;
}

// Where the surface crosses an edge from value a to value b: the fraction of the way from a.
inline float crossing(float iso, float a, float b) { return a == b ? 0.5f : (iso - a) / (b - a); }

// Polygonises the cell with its lowest corner at (x, y, z) and edge length `size`: `field(x, y, z)` gives the
// value at a point, `emit(p0, p1, p2)` receives each triangle (three float[3] positions).
template <class Field, class Emit>
void polygoniseCell(const Field& field, float x, float y, float z, float size, float iso, Emit&& emit) {
  float values[8];
  for (int k = 0; k < 8; ++k)
    values[k] = field(x + size * static_cast<float>(kCorner[k][0]), y + size * static_cast<float>(kCorner[k][1]),
                      z + size * static_cast<float>(kCorner[k][2]));
  const int c = caseIndex(values, iso);
  const unsigned edges = kEdgeTable[c];
  if (edges == 0) return;
  float points[12][3];
  for (int e = 0; e < 12; ++e) {
    if (!(edges & (1u << e))) continue;
    const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
    const float t = crossing(iso, values[a], values[b]);
    for (int i = 0; i < 3; ++i) {
      const float pa = static_cast<float>(kCorner[a][i]), pb = static_cast<float>(kCorner[b][i]);
      points[e][i] = (i == 0 ? x : i == 1 ? y : z) + size * (pa + t * (pb - pa));
    }
  }
  const std::int8_t* t = kTriangleTable[c];
  for (int i = 0; t[i] >= 0; i += 3) emit(points[t[i]], points[t[i + 1]], points[t[i + 2]]);
}

}  // namespace marching_cubes
