/*
 * Builds the triangles of one block with bevelled edges and passes them to a sink, and computes
 * the pulsing opacity of a block being cleared. emitBevelledBlock works in local coordinates where
 * the block fills 0 to 1 on each axis, and the Emitter moves the points to the block's position
 * and fixes the winding. Sides with a neighbour lose their face, edges and corners; strips towards
 * the right and upper neighbours bridge the gap instead.
 */
#include "render/bevel.h"

#include <cmath>

float blockAlpha(bool dying, float alpha, float clearTimer) {
  if (!dying) return alpha;
  // tanh flattens the sine into a near on/off blink, and the rest maps -1..1 to 0..alpha. At
  // clearTimer 0 the result is half of alpha; when the sine peaks, tanh(3) = 0.995 gives about
  // 0.998 * alpha. One blink lasts 2 pi / 30, about 0.21 timer units.
  return (std::tanh(3.0f * std::sin(30.0f * clearTimer)) + 1.0f) * alpha * 0.5f;
}

namespace {

// 1/sqrt(2) and 1/sqrt(3): they keep normals with two or three equal components at unit length.
constexpr float kEdgeN = 0.7071f;
constexpr float kCornerN = 0.5774f;

struct Emitter {
  BevelSink& sink;
  const BevelBlock& blk;
  float own[4];
  float right[4];
  float top[4];

  // A local point (0..1 within the block, joins reach to 1 + b) with a colour.
  BevelVertex vtx(float lx, float ly, float lz, const float* n, const float* c, float u, float v) const {
    return {blk.x + lx, blk.y + ly, blk.z + lz, n[0], n[1], n[2], u, v, c[0], c[1], c[2], c[3]};
  }
  void tri(BevelVertex a, BevelVertex b, BevelVertex c) {
    // Wind so the geometric normal agrees with the shading normal (culling keeps the outside).
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    // Only a's normal is tested, so the three vertices must share one. Swapping b and c reverses
    // the winding, which lets callers list corners without regard to which side faces outwards.
    if (cx * a.nx + cy * a.ny + cz * a.nz < 0)
      sink.triangle(a, c, b);
    else
      sink.triangle(a, b, c);
  }
  // The corners must follow the outline in order, since the quad is split along a-c; a crossed
  // order would give overlapping triangles.
  void quad(const BevelVertex& a, const BevelVertex& b, const BevelVertex& c, const BevelVertex& d) {
    tri(a, b, c);
    tri(a, c, d);
  }
};

// Colour of a join vertex on the neighbour's side.
const float* joinColor(const Emitter& e, const float* neighbour) { return e.blk.blendJoins ? neighbour : e.own; }

}  // namespace

void emitBevelledBlock(BevelSink& sink, const BevelBlock& blk) {
  Emitter e{sink, blk, {}, {}, {}};
  // A missing neighbour colour falls back to the block's own. Alpha is this block's in every case,
  // so a join fades with the block that emits it.
  auto fill = [&](float* dst, const float* src) {
    const float* s = src != nullptr ? src : blk.color;
    dst[0] = s[0];
    dst[1] = s[1];
    dst[2] = s[2];
    dst[3] = blk.alpha;
  };
  fill(e.own, blk.color);
  fill(e.right, blk.rightColor);
  fill(e.top, blk.topColor);
  // b and v are the inset lines on each axis: a bevel of 0.1 makes a face run from 0.1 to 0.9.
  const float b = blk.bevel, v = 1.0f - blk.bevel;
  const float* c = e.own;

  // Sides: +x right, -x left, +y top, -y bottom, +z front, -z back.
  auto hasNeighbour = [&](int axis, int sign) {
    if (axis == 0) return sign > 0 ? blk.right : blk.left;
    if (axis == 1) return sign > 0 ? blk.top : blk.bottom;
    // Blocks join only in x and y, so front and back faces are kept whatever the neighbours.
    return false;
  };
  // The three axes must be 0, 1 and 2 in some order, otherwise a coordinate of out stays unset.
  auto pt = [](int axis, float along, int axis2, float along2, int axis3, float along3, float out[3]) {
    out[axis] = along;
    out[axis2] = along2;
    out[axis3] = along3;
  };

  // 1. Faces (empty when the bevel eats them).
  if (v > b) {
    for (int axis = 0; axis < 3; ++axis)
      for (int sign = -1; sign <= 1; sign += 2) {
        if (hasNeighbour(axis, sign)) continue;
        // The in-plane axes follow cyclically: for the top face (axis 1) they are z and x, so u is
        // z and tv is x.
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        const float level = sign > 0 ? 1.0f : 0.0f;
        float n[3] = {0, 0, 0};
        n[axis] = static_cast<float>(sign);
        BevelVertex q[4];
        const float corners[4][2] = {{b, b}, {v, b}, {v, v}, {b, v}};
        for (int k = 0; k < 4; ++k) {
          float p[3];
          pt(axis, level, a1, corners[k][0], a2, corners[k][1], p);
          // Front and back take the offsets within the block; the sides their two in-plane coordinates.
          const float u = axis == 2 ? p[0] : p[a1], tv = axis == 2 ? p[1] : p[a2];
          q[k] = e.vtx(p[0], p[1], p[2], n, c, u, tv);
        }
        e.quad(q[0], q[1], q[2], q[3]);
      }
  }

  // 2. Edges between two faces of different axes.
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      for (int si = -1; si <= 1; si += 2)
        for (int sj = -1; sj <= 1; sj += 2) {
          if (hasNeighbour(i, si) || hasNeighbour(j, sj)) continue;
          // The axis the edge runs along: the indices sum to 3, so x and y (0 and 1) leave z (2).
          const int k = 3 - i - j;
          float n[3] = {0, 0, 0};
          n[i] = kEdgeN * static_cast<float>(si);
          n[j] = kEdgeN * static_cast<float>(sj);
          const float fi = si > 0 ? 1.0f : 0.0f, fj = sj > 0 ? 1.0f : 0.0f;
          // Each edge slopes from the outer plane of one face to that of the other. For right and
          // top with a bevel of 0.1 it goes from (1, 0.9) to (0.9, 1) in x and y, while z spans
          // 0.1 to 0.9.
          const float ii = si > 0 ? v : b, ij = sj > 0 ? v : b;
          float p[4][3];
          pt(i, fi, j, ij, k, b, p[0]);
          pt(i, fi, j, ij, k, v, p[1]);
          pt(i, ii, j, fj, k, v, p[2]);
          pt(i, ii, j, fj, k, b, p[3]);
          BevelVertex q[4];
          for (int m = 0; m < 4; ++m) q[m] = e.vtx(p[m][0], p[m][1], p[m][2], n, c, p[m][0], p[m][1]);
          e.quad(q[0], q[1], q[2], q[3]);
        }

  // 3. Corners.
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sz = -1; sz <= 1; sz += 2) {
        // One neighbour in x or y is enough to drop the corner, because the join strips run
        // through that place.
        if (hasNeighbour(0, sx) || hasNeighbour(1, sy)) continue;
        const float n[3] = {kCornerN * sx, kCornerN * sy, kCornerN * sz};
        const float ox = sx > 0 ? 1.0f : 0.0f, oy = sy > 0 ? 1.0f : 0.0f, oz = sz > 0 ? 1.0f : 0.0f;
        const float ix = sx > 0 ? v : b, iy = sy > 0 ? v : b, iz = sz > 0 ? v : b;
        e.tri(e.vtx(ox, iy, iz, n, c, ox, iy), e.vtx(ix, oy, iz, n, c, ix, oy), e.vtx(ix, iy, oz, n, c, ix, iy));
      }

  // 4. Joins towards the right and the upper neighbour.
  const float nFront[3] = {0, 0, 1}, nBack[3] = {0, 0, -1};
  const float nTop[3] = {0, 1, 0}, nBottom[3] = {0, -1, 0}, nLeft[3] = {-1, 0, 0}, nRight[3] = {1, 0, 0};
  const float nFT[3] = {0, kEdgeN, kEdgeN}, nBT[3] = {0, kEdgeN, -kEdgeN};
  const float nFB[3] = {0, -kEdgeN, kEdgeN}, nBB[3] = {0, -kEdgeN, -kEdgeN};
  const float nFL[3] = {-kEdgeN, 0, kEdgeN}, nBL[3] = {-kEdgeN, 0, -kEdgeN};
  const float nFR[3] = {kEdgeN, 0, kEdgeN}, nBR[3] = {kEdgeN, 0, -kEdgeN};
  const float w = 1.0f + b;  // the neighbour's inset edge
  // Joins are emitted only to the right and upwards; left and bottom merely leave geometry out, so
  // a gap is not covered from both sides.
  if (blk.right) {
    const float* rc = joinColor(e, e.right);
    // With a bevel of 0.1 a strip covers x from 0.9 to 1.1, ending at the neighbour's own inset.
    // Colours run from c to rc, which are equal when blendJoins is off.
    auto strip = [&](float y0, float z0, float y1, float z1, const float* n) {
      // From the own inset (x = v) to the neighbour's (x = 1 + b), over the span (y0, z0) .. (y1, z1).
      e.quad(e.vtx(v, y0, z0, n, c, v, y0), e.vtx(w, y0, z0, n, rc, w, y0), e.vtx(w, y1, z1, n, rc, w, y1),
             e.vtx(v, y1, z1, n, c, v, y1));
    };
    strip(b, 1, v, 1, nFront);
    strip(b, 0, v, 0, nBack);
    // Along an open top the join needs a flat strip and its two bevels, front and back. With a
    // block above, that side is no outer surface.
    if (!blk.top) {
      strip(1, b, 1, v, nTop);
      strip(v, 1, 1, v, nFT);
      strip(v, 0, 1, b, nBT);
    }
    if (!blk.bottom) {
      strip(0, b, 0, v, nBottom);
      strip(b, 1, 0, v, nFB);
      strip(b, 0, 0, b, nBB);
    }
  }
  if (blk.top) {
    const float* tc = joinColor(e, e.top);
    // The same construction turned upwards: y goes from v to w, and the arguments span x and z.
    auto strip = [&](float x0, float z0, float x1, float z1, const float* n) {
      e.quad(e.vtx(x0, v, z0, n, c, x0, v), e.vtx(x1, v, z1, n, c, x1, v), e.vtx(x1, w, z1, n, tc, x1, w),
             e.vtx(x0, w, z0, n, tc, x0, w));
    };
    strip(b, 1, v, 1, nFront);
    strip(b, 0, v, 0, nBack);
    if (!blk.left) {
      strip(0, b, 0, v, nLeft);
      strip(b, 1, 0, v, nFL);
      strip(b, 0, 0, b, nBL);
    }
    if (!blk.right) {
      strip(1, b, 1, v, nRight);
      strip(v, 1, 1, v, nFR);
      strip(v, 0, 1, b, nBR);
    }
  }
  if (blk.right && blk.top) {
    // The square between four joined blocks.
    const float* rc = joinColor(e, e.right);
    const float* tc = joinColor(e, e.top);
    for (int face = 0; face < 2; ++face) {
      const float z = face == 0 ? 1.0f : 0.0f;
      const float* n = face == 0 ? nFront : nBack;
      // The strips stop at v, leaving v..w open in both directions. The far corner (w, w) takes
      // the right neighbour's colour, as no diagonal colour is used here.
      e.quad(e.vtx(v, v, z, n, c, v, v), e.vtx(w, v, z, n, rc, w, v), e.vtx(w, w, z, n, rc, w, w),
             e.vtx(v, w, z, n, tc, v, w));
    }
  }
}
