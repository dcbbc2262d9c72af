/*
 * Keeps a copy of the drawn window in a texture and blends it over a later frame as a trail.
 * trail_resize makes the texture, trail_capture copies the window into its middle and trail_draw
 * lays it back. Both place it through insetOf, so an unzoomed, unturned picture lands on the
 * pixels it came from. A name of 0 stands for no texture, and drawing and capturing then do
 * nothing.
 */
#include "render/trail_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fx/trail.h"
#include "s/log.h"

int trailTextureSize(int current, int width, int height) {
  const int larger = std::max(width, height);
  if (current >= width && current >= height) return current;
  // 800 x 600 gives 1024, while 1024 x 768 gives 2048, because the loop also doubles on equality.
  int size = 1;
  while (size <= larger) size *= 2;  // 2^(floor(log2(larger)) + 1)
  return size;
}

// A texture that still fits is kept if it has a name. After a context change the name must
// therefore already be 0, or the old one would be taken as valid.
void trail_resize(TrailTexture& trail, int width, int height) {
  if (trail.size < width || trail.size < height) {
    if (trail.name != 0) glDeleteTextures(1, &trail.name);
    trail.name = 0;
    trail.size = trailTextureSize(trail.size, width, height);
    logInfo("\nnew blurtexsize:", trail.size);
  } else if (trail.name != 0) {
    return;
  }
  glGenTextures(1, &trail.name);
  glBindTexture(GL_TEXTURE_2D, trail.name);
  // Without initial data the texels would be undefined, and a draw before the first capture would
  // show them.
  const std::vector<unsigned char> zeros(static_cast<std::size_t>(trail.size) * trail.size * 4, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, trail.size, trail.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
  // The default minifying filter needs mipmaps; with level 0 alone the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  logInfo("\nblurtexture:", trail.name);
}

namespace {
// Where the window sits inside the texture.
int insetOf(int size, int side) { return std::max(0, (size - side) / 2); }
}  // namespace

void trail_draw(const TrailTexture& trail, const TrailEntries& entries, int width, int height, float dt) {
  const TrailEntry* e = shownTrailEntry(entries);
  if (e == nullptr || trail.name == 0) return;
  if (e->type >= 4 && e->type <= 7) return;
  const bool zooms = e->type == TrailEntry::Zoom || e->type == TrailEntry::ZoomAndTurn;
  // Trims this share of the texture from each side: 0.01 stretches 0.01 to 0.99 over the quad,
  // enlarging the picture about its middle.
  const float z = zooms ? e->zoomRate * dt : 0.0f;

  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_CUBE_MAP);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, trail.name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (e->type == TrailEntry::ZoomAndTurn) {
    // The turn goes about the middle of the window, so the echo spirals around what the player looks at.
    glTranslatef(static_cast<float>(width) / 2, static_cast<float>(height) / 2, 0);
    glRotatef(e->turnRate * dt, 0, 0, 1);
    glTranslatef(-static_cast<float>(width) / 2, -static_cast<float>(height) / 2, 0);
  }
  // For size 1024 and width 800 the inset is 112, so the quad starts at -112 and captured texel
  // 112 falls on window pixel 0.
  const float x0 = -static_cast<float>(insetOf(trail.size, width));
  const float y0 = -static_cast<float>(insetOf(trail.size, height));
  const float s = static_cast<float>(trail.size);
  glColor4fv(e->color);
  glBegin(GL_QUADS);
  glTexCoord2f(z, z);
  glVertex2f(x0, y0);
  glTexCoord2f(1 - z, z);
  glVertex2f(x0 + s, y0);
  glTexCoord2f(1 - z, 1 - z);
  glVertex2f(x0 + s, y0 + s);
  glTexCoord2f(z, 1 - z);
  glVertex2f(x0, y0 + s);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  // The matrix mode is not among the pushed attributes, so callers get GL_MODELVIEW back whatever
  // they had set.
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void trail_capture(const TrailTexture& trail, int width, int height) {
  if (trail.name == 0) return;
  glBindTexture(GL_TEXTURE_2D, trail.name);
  // The clamped sides keep the copy inside the texture; a larger region would be a GL error and
  // copy nothing.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, insetOf(trail.size, width), insetOf(trail.size, height), 0, 0,
                      std::min(width, trail.size), std::min(height, trail.size));
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The size is kept, so the next trail_resize starts from it.
void trail_release(TrailTexture& trail) {
  if (trail.name != 0) glDeleteTextures(1, &trail.name);
  trail.name = 0;
}
