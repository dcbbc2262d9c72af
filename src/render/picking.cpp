/*
 * Turns a pointer position into a cell of the arena grid and draws the highlights laid over cells.
 * One path works in steps from the live GL matrices: updatePickRay, then pickArenaPlane, then
 * cellUnder. cellAtWindowPoint does the same in one call from matrices the caller passes in. The
 * drawing functions place cells with the inverse of cellUnder's mapping, so they need the
 * arena-centred model-view to be current; they restore the attributes they change.
 */
#include "render/picking.h"

#include <algorithm>
#include <cmath>

#include "render/gl.h"
#include "s/matrix4x4.h"

PickRay updatePickRay(int x, int yFromTop) {
  PickRay ray;
  GLdouble mv[16], pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  // Window y counts down from the top, GL's up from the bottom: in a viewport 600 high, row 0
  // becomes 599 and row 599 becomes 0.
  const double wx = x, wy = static_cast<double>(vp[3]) - static_cast<double>(yFromTop) - 1;
  GLdouble n[3], f[3];
  if (gluUnProject(wx, wy, 0.0, mv, pr, vp, &n[0], &n[1], &n[2]) != GL_TRUE ||
      gluUnProject(wx, wy, 1.0, mv, pr, vp, &f[0], &f[1], &f[2]) != GL_TRUE)
    return ray;
  double d[3] = {f[0] - n[0], f[1] - n[1], f[2] - n[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len <= 0) return ray;
  for (int i = 0; i < 3; ++i) {
    ray.origin[i] = static_cast<float>(n[i]);
    // The sign flip does not move the point pickArenaPlane finds: its t changes sign as well.
    ray.dir[i] = static_cast<float>(-d[i] / len);
  }
  return ray;
}

bool pickArenaPlane(const PickRay& ray, const float modelview[16], float hit[3]) {
  Matrix4x4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = modelview[i];
  const auto inv = m.inverse();
  if (!inv) return false;
  // w is 1 for the point, so the inverse's translation applies to it, and 0 for the direction,
  // which must only be turned and scaled.
  const float o4[4] = {ray.origin[0], ray.origin[1], ray.origin[2], 1};
  const float d4[4] = {ray.dir[0], ray.dir[1], ray.dir[2], 0};
  float o[4], d[4];
  inv->transform(o4, o);
  inv->transform(d4, d);
  if (d[2] == 0) {
    for (int i = 0; i < 3; ++i) hit[i] = o[i];
    return true;
  }
  // t may be negative, so the plane is met on either side of the origin: o z 10.5 and d z 2 give t
  // = -5.
  const float t = (0.5f - o[2]) / d[2];
  for (int i = 0; i < 3; ++i) hit[i] = o[i] + t * d[i];
  return true;
}

CellPick cellUnder(const float hit[3], int columns, int rows) {
  return {static_cast<int>(std::floor(hit[0] + static_cast<float>(columns) * 0.5f)),
          static_cast<int>(std::floor(hit[1] + static_cast<float>(rows) * 0.5f))};
}

namespace {
// A cell's lower left corner in the arena's coordinates (the arena is centred on the origin).
float cellX(int column, int columns) { return static_cast<float>(column) - static_cast<float>(columns) * 0.5f; }
float cellY(int row, int rows) { return static_cast<float>(row) - static_cast<float>(rows) * 0.5f; }
// The cell's square at depth z, corner after corner (for a line loop or a quad).
void cellSquare(int column, int row, int columns, int rows, float z) {
  const float x = cellX(column, columns), y = cellY(row, rows);
  glVertex3f(x, y, z);
  glVertex3f(x + 1, y, z);
  glVertex3f(x + 1, y + 1, z);
  glVertex3f(x, y + 1, z);
}
}  // namespace

void drawCellOutline(int column, int row, int columns, int rows, bool overSky, bool steering, bool hovering) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glLineWidth(steering ? 4.0f : 1.0f);
  if (steering && hovering)
    glColor4f(1, 0, 0, 1);
  else if (overSky)
    glColor4f(0, 0, 0, 1);
  else
    glColor4f(1, 1, 1, 1);
  // Just in front of the blocks' front faces (z 1): at z 0 the block itself would hide the outline.
  glBegin(GL_LINE_LOOP);
  cellSquare(column, row, columns, rows, 1.02f);
  glEnd();
  glPopAttrib();
}

void drawClusterLight(const std::vector<GridPoint>& cells, int columns, int rows) {
  if (cells.empty()) return;
  // GL_COLOR_BUFFER_BIT saves the blend function changed below; GL_ENABLE_BIT covers only whether
  // blending is on.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 0.45f);
  glBegin(GL_QUADS);
  for (const GridPoint& g : cells) cellSquare(g.column, g.row, columns, rows, 1.02f);
  glEnd();
  glPopAttrib();
}

void drawPieceBorder(const std::vector<GridPoint>& cells, int columns, int rows) {
  if (cells.empty()) return;
  const auto has = [&cells](int c, int r) {
    return std::find(cells.begin(), cells.end(), GridPoint{c, r}) != cells.end();
  };
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glLineWidth(3.0f);
  glColor4f(1, 0.85f, 0.2f, 1);
  // Slightly nearer than the 1.02 of the outline and the cluster light, so they do not compete at
  // the same depth.
  const float z = 1.03f;
  glBegin(GL_LINES);
  // Two cells side by side give three segments each, six in all, and no line between them.
  for (const GridPoint& g : cells) {
    const float x = cellX(g.column, columns), y = cellY(g.row, rows);
    // Only the edges the piece does not share with itself.
    if (!has(g.column - 1, g.row)) {
      glVertex3f(x, y, z);
      glVertex3f(x, y + 1, z);
    }
    if (!has(g.column + 1, g.row)) {
      glVertex3f(x + 1, y, z);
      glVertex3f(x + 1, y + 1, z);
    }
    if (!has(g.column, g.row - 1)) {
      glVertex3f(x, y, z);
      glVertex3f(x + 1, y, z);
    }
    if (!has(g.column, g.row + 1)) {
      glVertex3f(x, y + 1, z);
      glVertex3f(x + 1, y + 1, z);
    }
  }
  glEnd();
  glPopAttrib();
}

bool cellAtWindowPoint(int x, int yFromTop, const double modelview[16], const double projection[16],
                       const int viewport[4], int columns, int rows, CellPick& cell) {
  if (viewport[3] <= 0) return false;
  const double wx = x, wy = static_cast<double>(viewport[3]) - static_cast<double>(yFromTop) - 1;
  double n[3], f[3];
  if (gluUnProject(wx, wy, 0.0, modelview, projection, viewport, &n[0], &n[1], &n[2]) != GL_TRUE ||
      gluUnProject(wx, wy, 1.0, modelview, projection, viewport, &f[0], &f[1], &f[2]) != GL_TRUE)
    return false;
  const double dz = f[2] - n[2];
  if (dz == 0) return false;
  // Solves n z + t * dz = 0.5: near z 10 and far z -10 give t = -9.5 / -20 = 0.475.
  const double t = (0.5 - n[2]) / dz;
  const float hit[3] = {static_cast<float>(n[0] + t * (f[0] - n[0])), static_cast<float>(n[1] + t * (f[1] - n[1])),
                        0.5f};
  cell = cellUnder(hit, columns, rows);
  return true;
}
