/*
 * Lays out text as textured quads and draws them in batches, from either a 16 x 16 grid sheet or a
 * loaded bitmap font that falls back to the grid. A sheet must be built or loaded before text can
 * be drawn. Drawing then runs inside begin_2d and begin_text, which set up pixel coordinates and
 * blending, and their end functions undo this in reverse order. Layout itself makes no GL calls,
 * so its quads can be collected first and drawn later.
 */
#include "render/font.h"

#include "render/builtin_font_data.h"

glFont::~glFont() = default;

// Needs the GL context that owns the texture; clearing the flag makes a second call do nothing.
void glFont::release() {
  if (_built) glDeleteTextures(1, &_texture);
  _built = false;
}

namespace {
void uploadSheet(GLuint texture, const unsigned char* pixels, int width, int height, int bytesPerPixel) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are tightly packed: a 5 pixel wide alpha row takes 5 bytes, but at GL's default alignment
  // of 4 it would be read as 8 and the image would skew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  switch (bytesPerPixel) {
    case 1: glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels); break;
    case 3: glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels); break;
    default: glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels); break;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
}  // namespace

void glFont_Nehe_Builtin::build(bool fixed, const unsigned char* pixels, int width, int height,
                                const unsigned char* widths) {
  if (_built) return;
  metrics = BuiltinFontMetrics::make(fixed, width, height, widths);
  _bitsPerPixel = 8;
  glGenTextures(1, &_texture);
  uploadSheet(_texture, pixels, width, height, 1);
  const float cw = static_cast<float>(metrics.cellWidth);
  const float sheetCellW = static_cast<float>(width / 16);
  for (int i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    // Cell rows are counted from the top of the sheet; GL rows from the bottom.
    const float v1 = 1.0f - static_cast<float>(i / 16) / 16.0f;
    const float v0 = v1 - 1.0f / 16.0f;
    float left, glyphW;
    if (fixed) {
      left = static_cast<float>(i % 16) * sheetCellW;
      glyphW = cw;
    } else {
      // Proportional glyphs sit centred in their cells: with 16 pixel cells, code 65 is in column
      // 1, and a width of 10 starts it at 16 + 8 - 5 = 19.
      left = static_cast<float>(i % 16) * sheetCellW + sheetCellW * 0.5f - static_cast<float>(metrics.widths[i]) / 2.0f;
      glyphW = static_cast<float>(metrics.widths[i]);
    }
    const float u0 = left / static_cast<float>(width);
    const float u1 = (left + glyphW) / static_cast<float>(width);
    // A width of 0 marks a glyph that emits no quad, such as the space, while its advance still
    // moves the pen.
    _quads[i] = GlyphQuad{u0, v0, u1, v1, (i != 32 && glyphW > 0) ? glyphW : 0.0f,
                          static_cast<float>(metrics.char_width(c))};
  }
  _built = true;
}

void glFont_Nehe_Builtin::layout_text(float x, float y, const std::string& text, std::vector<float>& quads) const {
  if (!_built) return;
  const float ch = static_cast<float>(metrics.cellHeight);
  float pen = x;
  // Reading the bytes as unsigned keeps codes above 127 from becoming negative indices into the
  // table.
  for (unsigned char c : text) {
    const GlyphQuad& q = _quads[c];
    if (q.width > 0) {
      quads.insert(quads.end(), {pen, y, q.u0, q.v0, pen + q.width, y, q.u1, q.v0, pen + q.width, y + ch, q.u1, q.v1,
                                 pen, y + ch, q.u0, q.v1});
    }
    pen += q.advance;
  }
}

void glFont_Nehe_Builtin::draw_text(float x, float y, const std::string& text) const {
  if (!_built) return;
  // Kept between calls to reuse its memory, so this must not run on two threads at once.
  static std::vector<float> quads;
  quads.clear();
  layout_text(x, y, text, quads);
  draw_quads(quads, 0, quads.size() / 16);
}

// The caller binds the sheet. GL reads straight from the vector, so no vertex buffer may be bound
// and the range must lie inside it. Each vertex is four floats and each quad four vertices, so
// quad 3 starts at vertex 12.
void glFont::draw_quads(const std::vector<float>& quads, std::size_t firstQuad, std::size_t quadCount) const {
  if (quadCount == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), quads.data());
  glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), quads.data() + 2);
  glDrawArrays(GL_QUADS, static_cast<GLint>(firstQuad * 4), static_cast<GLsizei>(quadCount * 4));
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

std::string expandBuiltinSheet() {
  std::string pixels(256 * 256, '\0');
  // A row takes 32 bytes, so bit 2 of byte 33 is pixel 266: column 10 of the second row from the
  // bottom.
  for (int i = 0; i < 8192; ++i)
    for (int k = 0; k < 8; ++k)
      if (kBuiltinFontBits[i] & (1 << k)) pixels[i * 8 + k] = static_cast<char>(255);
  return pixels;
}

void build_builtin(glFont_Nehe_Builtin& font) {
  const std::string sheet = expandBuiltinSheet();
  font.build(false, reinterpret_cast<const unsigned char*>(sheet.data()), 256, 256, kBuiltinFontWidths);
}

bool glFont_Angelscript::load(const std::string& descriptor, const unsigned char* pixels, int width, int height,
                              int bytesPerPixel) {
  if (!bm.parse(descriptor)) return false;
  if (bytesPerPixel != 1 && bytesPerPixel != 4) return false;  // only alpha or RGBA sheets
  // Loading again replaces the image under the same texture name.
  if (_bmTexture == 0) glGenTextures(1, &_bmTexture);
  uploadSheet(_bmTexture, pixels, width, height, bytesPerPixel);
  _bmLoaded = true;
  return true;
}

void glFont_Angelscript::layout_text(float x, float y, const std::string& text, std::vector<float>& quads) const {
  if (!_bmLoaded) {
    glFont_Nehe_Builtin::layout_text(x, y, text, quads);
    return;
  }
  const std::vector<float> pen = bm.pen_positions(text);
  // Each character adds a quad here, even a space, unlike the grid font; take the quad count from
  // the vector, not from the text's length.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const BmGlyph& g = bm.glyphs[static_cast<unsigned char>(text[i])];
    const float px = x + pen[i];
    quads.insert(quads.end(), {px + g.quadLeft, y + g.quadBottom, g.texLeft, g.texUpper,    //
                               px + g.quadRight, y + g.quadBottom, g.texRight, g.texUpper,  //
                               px + g.quadRight, y + g.quadTop, g.texRight, g.texLower,     //
                               px + g.quadLeft, y + g.quadTop, g.texLeft, g.texLower});
  }
}

void glFont_Angelscript::draw_text(float x, float y, const std::string& text) const {
  if (!_bmLoaded) {
    glFont_Nehe_Builtin::draw_text(x, y, text);
    return;
  }
  // begin_text binds the grid font's texture, so this sheet must be bound here; whoever draws
  // laid-out quads directly has to bind sheet() likewise.
  glBindTexture(GL_TEXTURE_2D, _bmTexture);
  glNormal3f(0, 0, 1);
  static std::vector<float> quads;
  quads.clear();
  layout_text(x, y, text, quads);
  draw_quads(quads, 0, quads.size() / 16);
}

void begin_2d() {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Coordinates are window pixels even when the viewport is offset: with a viewport starting at x
  // = 100, x = 100 is its left edge.
  glOrtho(vp[0], vp[0] + vp[2], vp[1], vp[1] + vp[3], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPushAttrib(GL_TEXTURE_BIT | GL_LIST_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT |
               GL_CURRENT_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
}

// Pairs with begin_2d, and pairs should not nest, since GL guarantees a projection stack of only
// two entries. Leaves the model-view matrix selected.
void end_2d() {
  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void begin_text(const glFont& font) {
  glGetIntegerv(GL_BLEND_SRC, &font.savedBlendSrc);
  glGetIntegerv(GL_BLEND_DST, &font.savedBlendDst);
  font.lightingWasOn = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  font.texturingWasOn = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
  glEnable(GL_TEXTURE_2D);
  // Glyph sheets are alpha masks: the text takes the current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, font.texture());
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glNormal3f(0, 0, 1);
}

// The font object holds one set of saved values, so a second begin_text on it before this call
// would overwrite them. Blending stays enabled and the texture bound; inside a begin_2d pair,
// end_2d restores both.
void end_text(const glFont& font) {
  if (font.lightingWasOn) glEnable(GL_LIGHTING);
  if (!font.texturingWasOn) glDisable(GL_TEXTURE_2D);
  glBlendFunc(static_cast<GLenum>(font.savedBlendSrc), static_cast<GLenum>(font.savedBlendDst));
}
