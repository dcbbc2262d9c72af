/*
 * Draws flying block particles and star sprites from lists it only reads. Each particle becomes a
 * temporary Block passed to draw_block, with the model-view matrix changed around it where the
 * effect scales or turns. Billboards bypass the matrix: their corners are computed from the view's
 * own axes and sent in one batch, with the changed GL state restored afterwards.
 */
#include "render/effects_draw.h"

#include "fx/billboards.h"
#include "render/blocks.h"
#include "stored/options.h"
#include "tile/arena.h"

namespace {
Block blockOf(const EffectParticle& p) {
  Block b;
  b.color = p.block.color;
  b.alpha = p.block.alpha;
  return b;
}
}  // namespace

void draw_effects(const Options& o, const EffectList& effects) {
  const int mode = o.blockRenderMode;
  for (const auto& effect : effects) {
    if (effect->delay > 0.0f) continue;
    const int kind = effect->kind();
    const float scale = kind == 2 ? static_cast<const SPECIAL_EFFECT2&>(*effect).scale : 1.0f;
    for (const EffectParticle& p : effect->particles) {
      const Block b = blockOf(p);
      if (kind == 1) {
        draw_block(o, b, mode, p.position.x, p.position.y, p.position.z);
        continue;
      }
      glPushMatrix();
      // Scaling and turning act about the origin, so the origin moves to the block's centre and
      // the block is drawn from -0.5. A block at x = 3 with scale 0.5 then spans 3.25 to 3.75.
      glTranslatef(p.position.x + 0.5f, p.position.y + 0.5f, p.position.z + 0.5f);
      if (kind == 2) {
        glScalef(scale, scale, scale);
      } else {
        glRotatef(p.rotation.x, 1, 0, 0);
        glRotatef(p.rotation.y, 0, 1, 0);
        glRotatef(p.rotation.z, 0, 0, 1);
      }
      draw_block(o, b, mode, -0.5f, -0.5f, -0.5f);
      glPopMatrix();
    }
  }
}

void billboards_draw(const BillboardList& list, GLuint starTexture) {
  if (list.items.empty()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
  glPushMatrix();
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // The rows of the model-view rotation are the viewer's right and up in the list's coordinates,
  // so quads built on them face the viewer.
  const float r[3] = {m[0], m[4], m[8]};
  const float u[3] = {m[1], m[5], m[9]};
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, starTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Adding light gives the same sum in any order, so overlapping stars need no sorting.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glNormal3f(0, 0, 1);
  glBegin(GL_QUADS);
  for (const Billboard& b : list.items) {
    if (!b.alive || b.delay > 0.0f) continue;
    glColor4f(b.color[0], b.color[1], b.color[2], b.alpha);
    // Corner at position + size x (sx r + sy u).
    auto corner = [&](float sx, float sy, float tx, float ty) {
      glTexCoord2f(tx, ty);
      glVertex3f(b.position.x + b.size * (sx * r[0] + sy * u[0]), b.position.y + b.size * (sx * r[1] + sy * u[1]),
                 b.position.z + b.size * (sx * r[2] + sy * u[2]));
    };
    corner(-1, -1, 0, 0);
    corner(1, -1, 1, 0);
    corner(1, 1, 1, 1);
    corner(-1, 1, 0, 1);
  }
  glEnd();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_TRUE);
  glPopMatrix();
  glPopAttrib();
}
