#include "render/blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "render/bevel.h"
#include "render/effects_draw.h"
#include "render/gl.h"
#include "render/shape_cues.h"
#include "render/texture.h"
#include "s/ary2d.h"
#include "stored/options.h"
#include "stored/palettes.h"
#include "tile/arena.h"
#include "tile/generator.h"

namespace {

// The walls keep the player's own colour whatever the palette.
const float* wallColor(const Options& o) { return o.blockColors[10]; }

class GlSink : public BevelSink {
 public:
  void triangle(const BevelVertex& a, const BevelVertex& b, const BevelVertex& c) override {
    emit(a);
    emit(b);
    emit(c);
  }

 private:
  static void emit(const BevelVertex& p) {
    glNormal3f(p.nx, p.ny, p.nz);
    glColor4f(p.r, p.g, p.b, p.a);
    glTexCoord2f(p.u, p.v);
    glVertex3f(p.x, p.y, p.z);
  }
};

// Compiled display lists of opaque bevelled geometry (pieces, walls), each kept while its inputs stay the same: a
// piece's blocks, colours and joins change only when it turns, lands or loses blocks, and replaying a list spares the
// immediate-mode calls (four per vertex, thousands of vertices a frame). The key holds every input of the geometry.
class GeometryCache {
 public:
  template <class Emit>
  void draw(const std::string& key, Emit&& emit) {
    auto it = _entries.find(key);
    if (it == _entries.end()) {
      if (_entries.size() >= kMaxEntries) evict(0);
      const GLuint list = glGenLists(1);
      if (list == 0) {  // out of list names: draw directly
        emit();
        return;
      }
      glNewList(list, GL_COMPILE);
      emit();
      glEndList();
      it = _entries.emplace(key, Entry{list, _frame}).first;
    }
    it->second.lastUsed = _frame;
    glCallList(it->second.list);
  }
  // Once per arena drawn: lists unused for a while (pieces that turned, landed or left) are deleted.
  void nextFrame() {
    if (++_frame % kIdleFrames == 0) evict(_frame - kIdleFrames);
  }
  void clear() {
    for (auto& [key, entry] : _entries) glDeleteLists(entry.list, 1);
    _entries.clear();
  }

 private:
  static constexpr std::size_t kMaxEntries = 4096;
  static constexpr std::uint64_t kIdleFrames = 120;
  struct Entry {
    GLuint list;
    std::uint64_t lastUsed;
  };
  // Deletes the lists last used before frame `before` (all of them when nothing is older than the current frame).
  void evict(std::uint64_t before) {
    for (auto it = _entries.begin(); it != _entries.end();) {
      if (it->second.lastUsed < before || before == 0) {
        glDeleteLists(it->second.list, 1);
        it = _entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::unordered_map<std::string, Entry> _entries;
  std::uint64_t _frame = 1;
};

GeometryCache& geometryCache() {
  static GeometryCache cache;
  return cache;
}

template <class T>
void appendKey(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void appendColorKey(std::string& key, const float* color) {
  key.append(reinterpret_cast<const char*>(color), 4 * sizeof(float));
}

// Scratch grid for the neighbour lookup, big enough for the largest piece (64 blocks in any direction), centred.
constexpr int kScratch = 2 * 64 + 3;
struct Scratch {
  ary2d<int> cells{kScratch, kScratch};  // block index + 1, 0 empty
  Scratch() { cells.fill(0); }
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

void cube(float x, float y, float z, float sx, float sy, float sz) {
  // Six quads with axis normals, inside the caller's glBegin(GL_QUADS).
  const float x1 = x + sx, y1 = y + sy, z1 = z + sz;
  glNormal3f(0, 0, 1);
  glVertex3f(x, y, z1);
  glVertex3f(x1, y, z1);
  glVertex3f(x1, y1, z1);
  glVertex3f(x, y1, z1);
  glNormal3f(0, 0, -1);
  glVertex3f(x, y, z);
  glVertex3f(x, y1, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x1, y, z);
  glNormal3f(-1, 0, 0);
  glVertex3f(x, y, z);
  glVertex3f(x, y, z1);
  glVertex3f(x, y1, z1);
  glVertex3f(x, y1, z);
  glNormal3f(1, 0, 0);
  glVertex3f(x1, y, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x1, y1, z1);
  glVertex3f(x1, y, z1);
  glNormal3f(0, 1, 0);
  glVertex3f(x, y1, z);
  glVertex3f(x, y1, z1);
  glVertex3f(x1, y1, z1);
  glVertex3f(x1, y1, z);
  glNormal3f(0, -1, 0);
  glVertex3f(x, y, z);
  glVertex3f(x1, y, z);
  glVertex3f(x1, y, z1);
  glVertex3f(x, y, z1);
}

// A bevelled bar of `count` merged unit blocks, stretched to sx x sy (walls): stretching a chain of blocks keeps
// the bevels narrow, where stretching one cube would stretch its bevels with it.
void emitBar(const Options& o, int count, bool vertical, const float* color);

void bevelledBar(const Options& o, float x, float y, float sx, float sy, int count, bool vertical, const float* color) {
  if (count <= 0) return;
  glPushMatrix();
  glTranslatef(x, y, 0);
  glScalef(vertical ? sx : sx / static_cast<float>(count), vertical ? sy / static_cast<float>(count) : sy, 1);
  std::string key = "bar";
  appendKey(key, count);
  appendKey(key, vertical);
  appendKey(key, o.blockBevel);
  appendColorKey(key, color);
  geometryCache().draw(key, [&] { emitBar(o, count, vertical, color); });
  glPopMatrix();
}

void emitBar(const Options& o, int count, bool vertical, const float* color) {
  GlSink sink;
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < count; ++i) {
    BevelBlock blk;
    blk.x = vertical ? 0.0f : static_cast<float>(i);
    blk.y = vertical ? static_cast<float>(i) : 0.0f;
    blk.left = !vertical && i > 0;
    blk.right = !vertical && i + 1 < count;
    blk.bottom = vertical && i > 0;
    blk.top = vertical && i + 1 < count;
    blk.color = color;
    blk.rightColor = color;
    blk.topColor = color;
    blk.alpha = 1;
    blk.bevel = o.blockBevel;
    emitBevelledBlock(sink, blk);
  }
  glEnd();
}

void drawWalls(const Options& o, int W, int H) {
  float color[4];
  std::copy(wallColor(o), wallColor(o) + 4, color);
  color[3] = 1;
  glDisable(GL_TEXTURE_2D);
  glColor4fv(color);
  const int mode = o.blockRenderMode;
  if (mode == 3) {
    bevelledBar(o, -1.1f, -0.1f, 1.2f, static_cast<float>(H) + 0.2f, H, true, color);
    bevelledBar(o, static_cast<float>(W) - 0.1f, -0.1f, 1.2f, static_cast<float>(H) + 0.2f, H, true, color);
    bevelledBar(o, -1.1f, -1.1f, static_cast<float>(W) + 2.2f, 1.2f, W + 2, false, color);
  } else if (mode >= 0 && mode <= 2) {
    if (mode == 0) {
      auto loop = [](float x, float y, float w, float h) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(x, y, 1);
        glVertex3f(x + w, y, 1);
        glVertex3f(x + w, y + h, 1);
        glVertex3f(x, y + h, 1);
        glEnd();
      };
      loop(-1, 0, 1, static_cast<float>(H));
      loop(static_cast<float>(W), 0, 1, static_cast<float>(H));
      loop(-1, -1, static_cast<float>(W) + 2, 1);
    } else {
      glBegin(GL_QUADS);
      if (mode == 1) {
        auto flat = [](float x, float y, float w, float h) {
          glNormal3f(0, 0, 1);
          glVertex3f(x, y, 1);
          glVertex3f(x + w, y, 1);
          glVertex3f(x + w, y + h, 1);
          glVertex3f(x, y + h, 1);
        };
        flat(-1, 0, 1, static_cast<float>(H));
        flat(static_cast<float>(W), 0, 1, static_cast<float>(H));
        flat(-1, -1, static_cast<float>(W) + 2, 1);
      } else {
        cube(-1, 0, 0, 1, static_cast<float>(H), 1);
        cube(static_cast<float>(W), 0, 0, 1, static_cast<float>(H), 1);
        cube(-1, -1, 0, static_cast<float>(W) + 2, 1, 1);
      }
      glEnd();
    }
  } else if (mode >= 4 && mode <= 6) {
    GLUquadric* q = gluNewQuadric();
    const int slices = std::max(4, o.sphereDetail);
    auto sphere = [&](float x, float y) {
      glPushMatrix();
      glTranslatef(x, y, 0.5f);
      gluSphere(q, 0.5, slices, slices / 2);
      glPopMatrix();
    };
    auto cylinder = [&](float x, float y, float len, bool vertical) {
      glPushMatrix();
      glTranslatef(x, y, 0.5f);
      glRotatef(vertical ? -90.0f : 90.0f, vertical ? 1.0f : 0.0f, vertical ? 0.0f : 1.0f, 0);
      gluCylinder(q, 0.3, 0.3, len, slices, 1);
      glPopMatrix();
    };
    const float top = static_cast<float>(H), right = static_cast<float>(W) + 0.5f;
    sphere(-0.5f, top);
    sphere(right, top);
    sphere(-0.5f, -0.5f);
    sphere(right, -0.5f);
    cylinder(-0.5f, -0.5f, top + 0.5f, true);
    cylinder(right, -0.5f, top + 0.5f, true);
    cylinder(-0.5f, -0.5f, right + 0.5f, false);
    gluDeleteQuadric(q);
  }
}

// The faint copy of the piece where it would land: a copy, so that drawing leaves the piece as it is.
void drawMarker(const Arena& arena, const Piece& piece, const ArenaView& view) {
  if (piece.landed) return;
  const int start = static_cast<int>(piece.pos.y);
  int landing = start;
  for (int r = start - 1; fits(arena, piece, piece.pos.x, static_cast<float>(r)); --r) landing = r;
  Piece marker = piece;
  const float a = markerAlpha(piece.pos.y, landing, arena.rows);
  for (std::uint32_t i = 0; i < marker.blocks.size(); ++i) marker.blocks[i].alpha = a;
  marker.alpha = a;
  marker.pos.y = marker.drawPos.y = static_cast<float>(landing);
  marker.pos.x = marker.drawPos.x = std::floor(piece.pos.x);
  glPushMatrix();
  draw_tile(*view.options, marker, view.options->blockRenderMode, view.gameStyle);
  glPopMatrix();
}

// Inlined: draw_tile asks it for every piece it draws, a call each would show in a busy frame.
[[gnu::always_inline]] inline bool pieceOpaque(const Options& o, const Piece& piece) {
  bool opaque = piece.alpha >= 1.0f;
  for (std::uint32_t i = 0; i < piece.blocks.size() && opaque; ++i)
    opaque = piece.blocks[i].alpha >= 1.0f && !piece.blocks[i].dying && pieceColor(o, piece.blocks[i].color)[3] >= 1.0f;
  return opaque;
}

// Whether a piece can be drawn before the sky and the arena's background without changing a pixel: opaque (it
// replaces whatever lies behind it), not turned out of the arena's plane and nowhere behind the background (which
// would otherwise shade it), so the background, drawn after it, loses the depth test wherever the piece is.
bool drawsBeforeSky(const Options& o, const Piece& piece) {
  if (piece.spin.x != 0.0f || piece.spin.y != 0.0f || !pieceOpaque(o, piece)) return false;
  for (std::uint32_t i = 0; i < piece.blocks.size(); ++i)
    if (piece.blocks[i].alive && piece.drawPos.z + static_cast<float>(piece.blocks[i].offset.z) < 0.0f) return false;
  return true;
}

constexpr float kBackgroundZ = -0.02f;

// Whether the eye is in front of the background's plane, from the current model-view matrix: only then does
// everything in front of that plane lie nearer than the background (a free camera can look from behind it).
bool eyeInFrontOfBackground() {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // Column-major: the eye e solves R e = -t (R the upper 3 x 3, t the translation); its z by Cramer's rule.
  auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const double d = det(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
  if (d == 0.0) return false;
  const double z = det(m[0], m[4], -m[12], m[1], m[5], -m[13], m[2], m[6], -m[14]) / d;
  return z > kBackgroundZ;
}

// How many of the arena's pieces, then the players' pieces, in drawing order, the opaque part draws: those before
// the first one that could not go before the sky. Only a prefix keeps the picture: a see-through piece drawn
// earlier hides what lies behind it, and that must stay so for the pieces after it.
std::size_t leadingOpaquePieces(const Arena& arena, const ArenaView& view) {
  const Options& o = *view.options;
  const int mode = o.blockRenderMode;
  if (!view.skyAfterOpaque || o.shapeCues || (mode != 2 && mode != 3) || !eyeInFrontOfBackground()) return 0;
  std::size_t n = 0;
  for (const Piece& p : arena.pieces) {
    if (!drawsBeforeSky(o, p)) return n;
    ++n;
  }
  const std::size_t players = static_cast<std::size_t>(std::max(0, std::min<int>(view.players, static_cast<int>(arena.players.size()))));
  for (std::size_t p = 0; p < players; ++p) {
    if (!drawsBeforeSky(o, arena.players[p])) return n;
    ++n;
  }
  return n;
}

// The block texture and mode the pieces are drawn with.
void bindBlockSurface(const Options& o, const GameTextures& tex) {
  // The block surface is a light grey relief: multiplied with the block colour it keeps the colour and adds the
  // relief (blending towards a black environment colour would turn light textures nearly black).
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (o.textureBlocks) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex.names[kTexTile]);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

}  // namespace

void draw_block(const Options& o, const Block& block, int mode, float x, float y, float z) {
  float color[4];
  std::copy(pieceColor(o, block.color), pieceColor(o, block.color) + 4, color);
  color[3] = blockAlpha(block.dying != 0, block.alpha, block.clearTimer);
  glColor4fv(color);
  switch (mode) {
    case 0:
      glBegin(GL_LINE_LOOP);
      glVertex3f(x + 0.025f, y + 0.025f, z + 1);
      glVertex3f(x + 0.975f, y + 0.025f, z + 1);
      glVertex3f(x + 0.975f, y + 0.975f, z + 1);
      glVertex3f(x + 0.025f, y + 0.975f, z + 1);
      glEnd();
      break;
    case 1:
      glBegin(GL_QUADS);
      glNormal3f(0, 0, 1);
      glVertex3f(x, y, z + 1);
      glVertex3f(x + 1, y, z + 1);
      glVertex3f(x + 1, y + 1, z + 1);
      glVertex3f(x, y + 1, z + 1);
      glEnd();
      break;
    case 2:
      glBegin(GL_QUADS);
      cube(x, y, z, 1, 1, 1);
      glEnd();
      break;
    case 3: {
      GlSink sink;
      BevelBlock blk;
      blk.x = x;
      blk.y = y;
      blk.z = z;
      blk.color = color;
      blk.alpha = block.alpha;
      blk.bevel = o.blockBevel;
      glBegin(GL_TRIANGLES);
      emitBevelledBlock(sink, blk);
      glEnd();
      break;
    }
    case 4:
    case 5: {
      GLUquadric* q = gluNewQuadric();
      glPushMatrix();
      glTranslatef(x + 0.5f, y + 0.5f, z + 0.5f);
      const int slices = std::max(4, o.sphereDetail);
      gluSphere(q, 0.5, slices, slices / 2);
      glPopMatrix();
      gluDeleteQuadric(q);
      break;
    }
    case 7:
      glBegin(GL_POINTS);
      glVertex3f(x + 0.5f, y + 0.5f, z + 0.5f);
      glEnd();
      break;
    default:
      break;
  }
}

void draw_bevelled_block(const Options& o, int color, float x, float y, float z, bool left, bool right, bool top,
                         bool bottom, int rightColor, int topColor, float alpha, int gameStyle) {
  GlSink sink;
  BevelBlock blk;
  blk.x = x;
  blk.y = y;
  blk.z = z;
  blk.left = left;
  blk.right = right;
  blk.top = top;
  blk.bottom = bottom;
  blk.color = pieceColor(o, color);
  blk.rightColor = pieceColor(o, rightColor);
  blk.topColor = pieceColor(o, topColor);
  blk.alpha = alpha;
  blk.bevel = o.blockBevel;
  blk.blendJoins = gameStyle != 0;
  emitBevelledBlock(sink, blk);
}

void draw_tile(const Options& o, const Piece& piece, int mode, int gameStyle) {
  if (mode != 2 && mode != 3) return;
  // An opaque piece needs no blending, which spares a software renderer reading every pixel back.
  const bool opaque = pieceOpaque(o, piece);
  const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  if (opaque && blending) glDisable(GL_BLEND);
  glPushMatrix();
  glTranslatef(piece.drawPos.x + 0.5f - piece.pivot.x, piece.drawPos.y + 0.5f - piece.pivot.y,
               piece.drawPos.z + 0.5f - piece.pivot.z);
  glRotatef(-piece.spin.z, 0, 0, 1);
  glRotatef(-piece.spin.y, 0, 1, 0);
  glRotatef(-piece.spin.x, 1, 0, 0);
  glTranslatef(piece.pivot.x - 0.5f, piece.pivot.y - 0.5f, piece.pivot.z - 0.5f);
  if (mode == 3) {
    ary2d<int>& grid = scratch().cells;
    const int half = kScratch / 2;
    auto inside = [&](int x, int y) { return grid.in_range(y + half, x + half); };
    for (std::uint32_t i = 0; i < piece.blocks.size(); ++i) {
      const Block& b = piece.blocks[i];
      if (b.alive && inside(b.offset.x, b.offset.y))
        grid(b.offset.y + half, b.offset.x + half) = static_cast<int>(i) + 1;
    }
    auto at = [&](int x, int y) { return inside(x, y) ? grid(y + half, x + half) : 0; };
    struct Joined {
      bool left, right, top, bottom;
      int rightColor, topColor;
      float alpha;
    };
    Joined joined[kMaxBlocksPerPiece];
    const std::uint32_t count = std::min<std::uint32_t>(piece.blocks.size(), kMaxBlocksPerPiece);
    for (std::uint32_t i = 0; i < count; ++i) {
      const Block& b = piece.blocks[i];
      const int x = b.offset.x, y = b.offset.y;
      const int r = at(x + 1, y), t = at(x, y + 1);
      joined[i] = {at(x - 1, y) != 0,
                   r != 0,
                   t != 0,
                   at(x, y - 1) != 0,
                   r != 0 ? piece.blocks[static_cast<std::uint32_t>(r - 1)].color : b.color,
                   t != 0 ? piece.blocks[static_cast<std::uint32_t>(t - 1)].color : b.color,
                   blockAlpha(b.dying != 0, b.alpha, b.clearTimer)};
    }
    auto emit = [&] {
      glBegin(GL_TRIANGLES);
      for (std::uint32_t i = 0; i < count; ++i) {
        const Block& b = piece.blocks[i];
        if (!b.alive) continue;
        const Joined& j = joined[i];
        draw_bevelled_block(o, b.color, static_cast<float>(b.offset.x), static_cast<float>(b.offset.y),
                            static_cast<float>(b.offset.z), j.left, j.right, j.top, j.bottom, j.rightColor, j.topColor,
                            j.alpha, gameStyle);
      }
      glEnd();
    };
    if (opaque) {
      // Everything the triangles depend on, so that a list is reused only for the very same geometry.
      std::string key = "piece";
      appendKey(key, gameStyle != 0);
      appendKey(key, o.blockBevel);
      for (std::uint32_t i = 0; i < count; ++i) {
        const Block& b = piece.blocks[i];
        if (!b.alive) continue;
        const Joined& j = joined[i];
        appendKey(key, b.offset.x);
        appendKey(key, b.offset.y);
        appendKey(key, b.offset.z);
        appendKey(key, static_cast<std::uint8_t>(j.left | j.right << 1 | j.top << 2 | j.bottom << 3));
        appendKey(key, j.alpha);
        appendColorKey(key, pieceColor(o, b.color));
        if (j.right) appendColorKey(key, pieceColor(o, j.rightColor));
        if (j.top) appendColorKey(key, pieceColor(o, j.topColor));
      }
      geometryCache().draw(key, emit);
    } else {
      emit();
    }
    for (std::uint32_t i = 0; i < piece.blocks.size(); ++i) {
      const Block& b = piece.blocks[i];
      if (inside(b.offset.x, b.offset.y)) grid(b.offset.y + half, b.offset.x + half) = 0;
    }
  } else {
    glBegin(GL_QUADS);
    for (std::uint32_t i = 0; i < piece.blocks.size(); ++i) {
      const Block& b = piece.blocks[i];
      if (!b.alive) continue;
      float color[4];
      std::copy(pieceColor(o, b.color), pieceColor(o, b.color) + 4, color);
      color[3] = blockAlpha(b.dying != 0, b.alpha, b.clearTimer);
      glColor4fv(color);
      cube(static_cast<float>(b.offset.x), static_cast<float>(b.offset.y), static_cast<float>(b.offset.z), 1, 1, 1);
    }
    glEnd();
  }
  if (o.shapeCues) draw_shape_cues(o, piece);
  glPopMatrix();
  if (opaque && blending) glEnable(GL_BLEND);
}

void release_block_geometry() { geometryCache().clear(); }

void draw_arena(const Arena& arena, const ArenaView& view) {
  if (view.paused || view.options == nullptr) return;
  geometryCache().nextFrame();
  const Options& o = *view.options;
  const int W = arena.columns, H = arena.rows;
  const float w = static_cast<float>(W), h = static_cast<float>(H);
  const GameTextures& tex = gameTextures();
  const int mode = o.blockRenderMode;
  glPushMatrix();
  glTranslatef(-w / 2, -h / 2, 0);
  if (o.showBackground) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex.names[kTexBackground]);
    if (view.skyDrawn) {
      // Over the sky the picture only shades: black, its alpha as the shade.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
      glColor4f(0, 0, 0, 0.5f);
    } else {
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glColor4f(1, 1, 1, 0.9f);
    }
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(-0.5f, -0.5f, kBackgroundZ);
    glTexCoord2f(1, 0);
    glVertex3f(w + 0.5f, -0.5f, kBackgroundZ);
    glTexCoord2f(1, 1);
    glVertex3f(w + 0.5f, h, kBackgroundZ);
    glTexCoord2f(0, 1);
    glVertex3f(-0.5f, h, kBackgroundZ);
    glEnd();
    glColor4f(1, 1, 1, 1);
  }
  bindBlockSurface(o, tex);
  // The pieces the opaque part drew are not drawn again.
  const std::size_t skip = leadingOpaquePieces(arena, view);
  const std::size_t skipPieces = std::min(skip, arena.pieces.size());
  for (std::size_t i = skipPieces; i < arena.pieces.size(); ++i) draw_tile(o, arena.pieces[i], mode, view.gameStyle);
  const int players = std::min<int>(view.players, static_cast<int>(arena.players.size()));
  for (int p = static_cast<int>(skip - skipPieces); p < players; ++p)
    draw_tile(o, arena.players[static_cast<std::size_t>(p)], mode, view.gameStyle);

  const int queues = std::min<int>(players, static_cast<int>(arena.generators.size()));
  if (o.showNextPieces) {
    glPushMatrix();
    for (int p = 0; p < queues; ++p) {
      const PieceGenerator& g = arena.generators[static_cast<std::size_t>(p)];
      if (p >= 1) glTranslatef(arena.generators[static_cast<std::size_t>(p - 1)].previewWidth + 2, 0, 0);
      glPushMatrix();
      glTranslatef(g.previewWidth * 0.5f + w + 2, h - g.previewHeight, 0);
      glTranslatef(0, g.scrollOffset, 0);
      for (const PlayerPiece& q : g.queue) {
        glPushMatrix();
        glTranslatef(0, 1 - q.extentMin.y, 0);
        draw_tile(o, q, mode, view.gameStyle);
        glPopMatrix();
        glTranslatef(0, q.extentMax.y - q.extentMin.y + 2, 0);
      }
      glPopMatrix();
    }
    glPopMatrix();
    if (o.showSinglePlayerExtras && view.players == 1 && !arena.generators.empty() &&
        !arena.generators[0].queue.empty()) {
      const PieceGenerator& g = arena.generators[0];
      glPushMatrix();
      glTranslatef(-1, h / 2, 10);
      glTranslatef(0.5f, 0.5f, 0.5f);
      glRotatef(2 * g.previewSpin, 0, 1, 0);
      glTranslatef(-0.5f, -0.5f, -0.5f);
      draw_tile(o, g.queue.back(), mode, view.gameStyle);
      glPopMatrix();
    }
  }

  glDisable(GL_DEPTH_TEST);
  draw_effects(o, arena.effects);
  glEnable(GL_DEPTH_TEST);

  if (o.guideLines == 1 || o.guideLines == 2) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    if (o.guideLines == 1) {
      glColor4f(1, 1, 1, 1);
      for (int p = 0; p < players; ++p) {
        const PlayerPiece& pp = arena.players[static_cast<std::size_t>(p)];
        glVertex3f(pp.pos.x + 0.5f, pp.pos.y + 0.5f, 0.1f);
        glVertex3f(pp.pos.x + 0.5f, 0, 0.1f);
      }
    } else {
      glColor4f(0, 0, 0, 0.5f);
      for (int y = 0; y <= H; ++y) {
        glVertex3f(0, static_cast<float>(y), 0.5f);
        glVertex3f(w, static_cast<float>(y), 0.5f);
      }
      for (int x = 0; x <= W; ++x) {
        glVertex3f(static_cast<float>(x), 0, 0.5f);
        glVertex3f(static_cast<float>(x), h, 0.5f);
      }
    }
    glEnd();
    glPopAttrib();
  }

  if (o.showPlayerMarkers) {
    if (o.textureBlocks) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, tex.names[kTexTile]);
    }
    for (int p = 0; p < players; ++p) {
      const PlayerPiece& pp = arena.players[static_cast<std::size_t>(p)];
      const Piece* target = &pp;
      if (pp.grabbed != kNoPiece && pp.grabbed < static_cast<int>(arena.pieces.size()))
        target = &arena.pieces[static_cast<std::size_t>(pp.grabbed)];
      if (target->blocks.size() > 0) drawMarker(arena, *target, view);
    }
  }

  drawWalls(o, W, H);
  if (o.specialEffects && view.billboards) billboards_draw(*view.billboards, tex.names[kTexStar]);
  glPopMatrix();
}

void draw_arena_opaque(const Arena& arena, const ArenaView& view) {
  if (view.paused || view.options == nullptr) return;
  const std::size_t count = leadingOpaquePieces(arena, view);
  if (count == 0) return;
  const Options& o = *view.options;
  glPushMatrix();
  glTranslatef(-static_cast<float>(arena.columns) / 2, -static_cast<float>(arena.rows) / 2, 0);
  bindBlockSurface(o, gameTextures());
  std::size_t left = count;
  for (const Piece& p : arena.pieces) {
    if (left == 0) break;
    --left;
    draw_tile(o, p, o.blockRenderMode, view.gameStyle);
  }
  for (const PlayerPiece& p : arena.players) {
    if (left == 0) break;
    --left;
    draw_tile(o, p, o.blockRenderMode, view.gameStyle);
  }
  glPopMatrix();
}
