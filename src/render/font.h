#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "render/font_metrics.h"
#include "render/gl.h"

// Bitmap fonts: a glyph sheet texture and per-character metrics; each text is drawn as one batch of quads.
class glFont {
 public:
  virtual ~glFont();
  virtual void draw_text(float x, float y, const std::string& text) const = 0;
  virtual int line_height() const = 0;
  virtual int text_width(const std::string& text) const = 0;
  virtual int char_width(unsigned char code) const = 0;
  // Appends the quads draw_text would draw at (x, y): four corners a glyph, x, y, u, v each.
  virtual void layout_text(float x, float y, const std::string& text, std::vector<float>& quads) const = 0;
  // The sheet layout_text's coordinates refer to.
  virtual GLuint sheet() const { return _texture; }
  // Draws laid-out quads with the sheet bound, as one batch from a vertex array.
  void draw_quads(const std::vector<float>& quads, std::size_t firstQuad, std::size_t quadCount) const;

  bool built() const { return _built; }
  GLuint texture() const { return _texture; }

  // The GL state begin_text saves and end_text restores (GL's, not the font's: drawing with a const font keeps it).
  mutable bool lightingWasOn = false;
  mutable bool texturingWasOn = false;
  mutable GLint savedBlendSrc = GL_SRC_ALPHA;
  mutable GLint savedBlendDst = GL_ONE_MINUS_SRC_ALPHA;

 protected:
  void release();
  GLuint _texture = 0;
  int _bitsPerPixel = 8;
  bool _built = false;
};

// The grid font of the program's own: 16 x 16 cells on a 256 x 256 sheet, needing no file.
class glFont_Nehe_Builtin : public glFont {
 public:
  ~glFont_Nehe_Builtin() override { release(); }
  int line_height() const override { return metrics.line_height(); }
  int text_width(const std::string& text) const override { return metrics.text_width(text); }
  int char_width(unsigned char code) const override { return metrics.char_width(code); }

  // Builds the sheet texture and glyph table from 8-bit alpha pixels (once per object).
  void build(bool fixed, const unsigned char* pixels, int width, int height, const unsigned char* widths);

  // One batch of quads per text, not a display list per character: Mesa allocated for every list call, and the log
  // console alone held tens of megabytes and much of a frame's CPU time.
  void draw_text(float x, float y, const std::string& text) const override;
  void layout_text(float x, float y, const std::string& text, std::vector<float>& quads) const override;

  BuiltinFontMetrics metrics;

 private:
  struct GlyphQuad {
    float u0, v0, u1, v1, width, advance;
  };
  GlyphQuad _quads[256] = {};
};

// Expands the compiled-in one-bit sheet to one byte per pixel (bit set = 255).
std::string expandBuiltinSheet();
// Builds `font` from the compiled-in sheet (proportional).
void build_builtin(glFont_Nehe_Builtin& font);

// AngelCode bitmap font from the resource pack, with kerning.
class glFont_Angelscript : public glFont_Nehe_Builtin {
 public:
  void draw_text(float x, float y, const std::string& text) const override;
  void layout_text(float x, float y, const std::string& text, std::vector<float>& quads) const override;
  GLuint sheet() const override { return _bmLoaded ? _bmTexture : _texture; }
  int line_height() const override { return loaded() ? bm.line_height() : glFont_Nehe_Builtin::line_height(); }
  int text_width(const std::string& text) const override {
    return loaded() ? bm.text_width(text) : glFont_Nehe_Builtin::text_width(text);
  }
  int char_width(unsigned char code) const override {
    return loaded() ? bm.char_width(code) : glFont_Nehe_Builtin::char_width(code);
  }
  bool loaded() const { return _bmLoaded; }

  // From the descriptor text and an image of 8 or 32 bits per pixel (rows bottom first).
  bool load(const std::string& descriptor, const unsigned char* pixels, int width, int height, int bytesPerPixel);

  // The descriptor's metrics alone, with no sheet: measures as the loaded font does, draws nothing (layout without
  // GL, as the layout test does).
  bool loadMetrics(const std::string& descriptor) {
    _bmLoaded = bm.parse(descriptor);
    return _bmLoaded;
  }

  BmFontMetrics bm;
  std::string sourcePath;

 private:
  bool _bmLoaded = false;
  GLuint _bmTexture = 0;
};

// 2D pixel mode over the current viewport (y up), saving the GL state it changes.
void begin_2d();
void end_2d();
// Text state for one font: its texture, alpha blending, no lighting.
void begin_text(const glFont& font);
void end_text(const glFont& font);
