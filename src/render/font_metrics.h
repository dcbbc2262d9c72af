#pragma once

#include <array>
#include <string>
#include <vector>

// Font metrics, free of GL so that layout can be tested: the built-in grid font and the AngelCode bitmap font.

// Built-in font: a 16 x 16 grid of cells; proportional (per-glyph widths) or fixed.
struct BuiltinFontMetrics {
  int cellWidth = 16;
  int cellHeight = 16;
  bool fixedWidth = false;
  int spacing = 0;  // extra pixels after each glyph
  std::array<int, 256> widths{};

  // The sheet is width x height pixels; `glyphWidths` may be null (then every glyph is one cell wide).
  static BuiltinFontMetrics make(bool fixed, int sheetWidth, int sheetHeight, const unsigned char* glyphWidths);

  int line_height() const { return cellHeight; }
  int char_width(unsigned char c) const;
  // Sum of (glyph width + spacing) minus one spacing; fixed: count x (cell width + spacing) - spacing.
  int text_width(const std::string& text) const;
  // Left edge of glyph c's quad within its cell's row of the sheet, in sheet pixels (proportional mode).
  float glyph_left(unsigned char c) const;
};

// One glyph of an AngelCode font with its texture coordinates and quad corners (y grows upwards).
struct BmGlyph {
  int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
  float texLeft = 0, texLower = 0, texRight = 0, texUpper = 0;
  float quadLeft = 0, quadRight = 0, quadTop = 0, quadBottom = 0;
};

struct BmFontMetrics {
  int lineHeight = 0;
  int base = 0;
  int scaleW = 1;
  int scaleH = 1;
  int pages = 1;
  std::vector<BmGlyph> glyphs = std::vector<BmGlyph>(256);
  std::vector<int> kerning = std::vector<int>(256 * 256, 0);  // [first * 256 + second]
  bool hasKerning = false;

  // Parses the descriptor (XML text). False when it is not an AngelCode font descriptor.
  bool parse(const std::string& xml);

  int kern(unsigned char first, unsigned char second) const { return kerning[first * 256 + second]; }
  int line_height() const { return lineHeight; }
  int char_width(unsigned char c) const { return glyphs[c].width; }
  // Sum of xadvance, without kerning (as the layout of menus expects).
  int text_width(const std::string& text) const;
  // Pen x of every character as draw_text places it: each moves by xadvance + kerning with the next character;
  // the last one by xadvance alone. Returns one entry per character plus the final pen position.
  std::vector<float> pen_positions(const std::string& text) const;
};
