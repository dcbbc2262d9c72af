/*
 * Rebuilds and draws an isosurface around three moving points on each call, keeping no mesh
 * between frames. Stepping the angles places the centres; drawing then only reads that state, so
 * the step comes first. The draw passes the field to marching cubes as a callback, and each
 * triangle that comes back gets its normals and colours per vertex from the same centres.
 */
#include "render/blob.h"

#include <cmath>
#include <initializer_list>

#include "render/marching_cubes.h"

float Blob::field(float x, float y, float z) const {
  float sum = 0.0f;
  for (const auto& c : centres) {
    const float dx = x - c[0], dy = y - c[1], dz = z - c[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // At a centre itself the field is as large as a float goes, not infinite (the edge crossing stays finite).
    sum += d2 > 1e-12f ? 1.0f / d2 : 1e12f;
  }
  return sum;
}

// The field falls away from the balls, so taking the lower side minus the higher makes the vector
// point outwards. Where the differences cancel out, +z stands in and avoids a division by zero.
void Blob::normal(const float p[3], float out[3]) const {
  const float h = 0.01f;
  out[0] = field(p[0] - h, p[1], p[2]) - field(p[0] + h, p[1], p[2]);
  out[1] = field(p[0], p[1] - h, p[2]) - field(p[0], p[1] + h, p[2]);
  out[2] = field(p[0], p[1], p[2] - h) - field(p[0], p[1], p[2] + h);
  const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (len > 0.0f) {
    for (int i = 0; i < 3; ++i) out[i] /= len;
  } else {
    out[0] = out[1] = 0.0f;
    out[2] = 1.0f;
  }
}

const float* Blob::colorAt(const float p[3]) const {
  int best = 0;
  float bestD2 = 0.0f;
  for (int b = 0; b < 3; ++b) {
    const float dx = p[0] - centres[b][0], dy = p[1] - centres[b][1], dz = p[2] - centres[b][2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The first ball seeds the search; on a tie the earlier ball wins.
    if (b == 0 || d2 < bestD2) {
      best = b;
      bestD2 = d2;
    }
  }
  return colors[best];
}

void Blob::moveBalls() {
  time = angles[2];
  const float swing = 0.75f * std::sin(angles[2]) + 1.0f;
  // Reset first, or the swing factors would multiply up from frame to frame. The factor runs from
  // 0.25 to 1.75, so a centre moves between 0.125 and 0.875.
  for (auto& c : centres) c[0] = c[1] = c[2] = 0.5f;
  centres[0][0] *= swing;
  centres[1][1] *= swing;
  centres[2][2] *= swing;
}

void Blob::advance() {
  angles[0] += 1.0f;
  angles[1] += 0.5f;
  // Radians, unlike the two above: a full swing takes about 251 calls.
  angles[2] += 0.025f;
  moveBalls();
}

int Blob::draw_blob(int reflections, GLuint cubeMap) const {
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  glPushMatrix();
  glTranslatef(-5, 10, 15);
  glScalef(30, 30, 30);
  glDisable(GL_TEXTURE_2D);
  // The surface is cut open by the slab, so its inside shows too.
  glDisable(GL_CULL_FACE);
  // The scale by 30 would otherwise distort the normals' length and with it the lighting.
  glEnable(GL_NORMALIZE);
  glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
  if (reflections == 2) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The reflection tinted by the lit ball colours.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  glTranslatef(0, 0, -1);
  glRotatef(-angles[0], 1, 0, 0);
  glRotatef(angles[1], 0, 0, 1);
  // Puts the unit cube's middle at the origin, so the rotations above turn it about its centre.
  glTranslatef(-0.5f, -0.5f, -0.5f);
  glColor4f(1, 1, 1, 0.5f);

  const float edge = cellSize * scale;
  // With 16 cells this gives layers 6 to 10, both included.
  const int zFirst = kGridSize / 2 - kGridSize / 8, zLast = kGridSize / 2 + kGridSize / 8;
  auto fieldAt = [this](float x, float y, float z) { return field(x, y, z); };
  int triangles = 0;
  auto emit = [&](const float* a, const float* b, const float* c) {
    for (const float* p : {a, b, c}) {
      float n[3];
      normal(p, n);
      glColor3fv(colorAt(p));
      glNormal3fv(n);
      glVertex3fv(p);
    }
    ++triangles;
  };
  glBegin(GL_TRIANGLES);
  for (int x = 0; x < kGridSize; ++x)
    for (int y = 0; y < kGridSize; ++y)
      for (int z = zFirst; z <= zLast; ++z)
        marching_cubes::polygoniseCell(fieldAt, static_cast<float>(x) * edge, static_cast<float>(y) * edge,
                                       static_cast<float>(z) * edge, edge, iso, emit);
  glEnd();
  glPopMatrix();
  glPopAttrib();
  return triangles;
}
