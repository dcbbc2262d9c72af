// Renders the game's big font into a 32-bit glyph sheet (TGA) and its descriptor in the AngelCode bitmap-font XML
// form (the sheet's name + ".xml"). Usage: gen_font FONT.ttf OUT.tga
//
// Character codes are Latin-1: codes 32-126 and 160-255 get the glyph of the same Unicode code point; the control
// codes 0-31 and 127-159 get empty glyphs with no advance, so the descriptor defines all 256 codes. Glyphs are white
// with a dark outline (the text colour is multiplied in, so white text reads on the bright sky as well as on the
// dark arena). The line height is 49 pixels.
//
// The sheet is stored top-down (TGA origin bit set) because the descriptor's y counts from the top of the sheet and
// the game maps y / scaleH to the glyph's top edge with rows taken in stored order.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "gen_common.h"

using namespace gen;

namespace {

constexpr int kLineHeight = 49;
constexpr float kOutline = 2.0f;  // outline radius in pixels
constexpr int kPad = 3;           // transparent margin around each glyph bitmap (outline plus one for filtering)
constexpr int kSpacing = 1;       // gap between glyph boxes in the sheet
constexpr int kSheetWidth = 512;

struct Glyph {
  int code = 0;
  int w = 0, h = 0;  // box in the sheet, padding included
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int x = 0, y = 0;      // position in the sheet
  std::vector<Rgba> px;  // w * h
};

bool printable(int code) { return (code >= 32 && code <= 126) || code >= 160; }

std::string xmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&')
      o += "&amp;";
    else if (c == '"')
      o += "&quot;";
    else if (c == '<')
      o += "&lt;";
    else
      o += c;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gen_font FONT.ttf OUT.tga\n";
    return 2;
  }
  const std::string fontPath = argv[1], outPath = argv[2];
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
    std::cerr << "gen_font: cannot open " << fontPath << "\n";
    return 1;
  }

  // The pixel size whose natural line spacing comes closest to the line height the game lays text out with.
  int pixelSize = 0, best = 1 << 30;
  for (int s = 30; s <= 60; ++s) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(s));
    int lh = int((face->size->metrics.ascender - face->size->metrics.descender + 32) >> 6);
    if (std::abs(lh - kLineHeight) < best) {
      best = std::abs(lh - kLineHeight);
      pixelSize = s;
    }
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
  const int ascender = int((face->size->metrics.ascender + 32) >> 6);
  const int descender = int((-face->size->metrics.descender + 32) >> 6);
  // Centre the font's own line in the 49-pixel line.
  const int base = ascender + (kLineHeight - ascender - descender) / 2;

  std::vector<Glyph> glyphs(256);
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs[code];
    g.code = code;
    if (!printable(code)) continue;
    FT_UInt gi = FT_Get_Char_Index(face, FT_ULong(code));
    if (gi == 0 || FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
      std::cerr << "gen_font: no glyph for code " << code << "\n";
      return 1;
    }
    FT_GlyphSlot slot = face->glyph;
    g.xadvance = int((slot->advance.x + 32) >> 6) + 1;  // one pixel more for the outline
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0) continue;  // space and no-break space
    g.w = int(bm.width) + 2 * kPad;
    g.h = int(bm.rows) + 2 * kPad;
    g.xoffset = slot->bitmap_left - kPad;
    g.yoffset = base - slot->bitmap_top - kPad;
    std::vector<float> cov(size_t(g.w) * g.h, 0);
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned c = 0; c < bm.width; ++c)
        cov[size_t(r + kPad) * g.w + c + kPad] = bm.buffer[r * unsigned(bm.pitch) + c] / 255.0f;
    // Outline: a soft dilation of the coverage, then the white glyph over the dark outline.
    const Rgba ink{1, 1, 1, 1}, edge{0.02f, 0.05f, 0.15f, 1};
    g.px.assign(cov.size(), {0, 0, 0, 0});
    const int R = int(std::ceil(kOutline)) + 1;
    for (int y = 0; y < g.h; ++y) {
      for (int x = 0; x < g.w; ++x) {
        float o = 0;
        for (int dy = -R; dy <= R; ++dy) {
          for (int dx = -R; dx <= R; ++dx) {
            int X = x + dx, Y = y + dy;
            if (X < 0 || Y < 0 || X >= g.w || Y >= g.h) continue;
            float k = clamp01(kOutline + 0.5f - std::sqrt(float(dx * dx + dy * dy)));
            o = std::max(o, cov[size_t(Y) * g.w + X] * k);
          }
        }
        float f = cov[size_t(y) * g.w + x], oa = o * 0.85f;
        float a = f + oa * (1 - f);
        if (a <= 0) continue;
        Rgba c;
        c.r = (ink.r * f + edge.r * oa * (1 - f)) / a;
        c.g = (ink.g * f + edge.g * oa * (1 - f)) / a;
        c.b = (ink.b * f + edge.b * oa * (1 - f)) / a;
        c.a = a;
        g.px[size_t(y) * g.w + x] = c;
      }
    }
  }

  // Shelf packing, tallest glyphs first.
  std::vector<int> order(256);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return glyphs[a].h > glyphs[b].h; });
  int penX = kSpacing, penY = kSpacing, shelf = 0;
  for (int i : order) {
    Glyph& g = glyphs[i];
    if (g.w == 0) continue;
    if (penX + g.w + kSpacing > kSheetWidth) {
      penX = kSpacing;
      penY += shelf + kSpacing;
      shelf = 0;
    }
    g.x = penX;
    g.y = penY;
    penX += g.w + kSpacing;
    shelf = std::max(shelf, g.h);
  }
  int sheetHeight = 64;
  while (sheetHeight < penY + shelf + kSpacing) sheetHeight *= 2;

  Image sheet(kSheetWidth, sheetHeight, {0, 0, 0, 0});
  for (const Glyph& g : glyphs)
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) sheet.at(g.x + x, g.y + y) = g.px[size_t(y) * g.w + x];
  writeTga(outPath, sheet, true, true, true, false);

  // Kerning of every pair of printable codes, in whole pixels.
  std::vector<std::array<int, 3>> kerning;
  if (FT_HAS_KERNING(face)) {
    for (int a = 0; a < 256; ++a) {
      if (!printable(a)) continue;
      FT_UInt ga = FT_Get_Char_Index(face, FT_ULong(a));
      for (int b = 0; b < 256; ++b) {
        if (!printable(b)) continue;
        FT_Vector k;
        if (FT_Get_Kerning(face, ga, FT_Get_Char_Index(face, FT_ULong(b)), FT_KERNING_DEFAULT, &k)) continue;
        int amount = int(k.x >= 0 ? (k.x + 32) >> 6 : -((-k.x + 32) >> 6));
        if (amount != 0) kerning.push_back({a, b, amount});
      }
    }
  }

  const std::string sheetName = std::filesystem::path(outPath).filename().string();
  std::ostringstream x;
  x << "<?xml version=\"1.0\"?>\n<font>\n";
  x << "  <info face=\"" << xmlEscape(std::string(face->family_name) + " " + face->style_name) << "\" size=\""
    << pixelSize << "\" bold=\"1\" italic=\"0\" charset=\"ISO-8859-1\" unicode=\"0\" stretchH=\"100\" smooth=\"1\" "
    << "aa=\"1\" padding=\"" << kPad << "," << kPad << "," << kPad << "," << kPad << "\" spacing=\"" << kSpacing << ","
    << kSpacing << "\" outline=\"" << int(kOutline) << "\" />\n";
  x << "  <common lineHeight=\"" << kLineHeight << "\" base=\"" << base << "\" scaleW=\"" << kSheetWidth
    << "\" scaleH=\"" << sheetHeight << "\" pages=\"1\" packed=\"0\" alphaChnl=\"0\" redChnl=\"0\" greenChnl=\"0\" "
    << "blueChnl=\"0\" />\n";
  x << "  <pages>\n    <page id=\"0\" file=\"" << xmlEscape(sheetName) << "\" />\n  </pages>\n";
  x << "  <chars count=\"256\">\n";
  for (const Glyph& g : glyphs) {
    x << "    <char id=\"" << g.code << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.w << "\" height=\""
      << g.h << "\" xoffset=\"" << g.xoffset << "\" yoffset=\"" << g.yoffset << "\" xadvance=\"" << g.xadvance
      << "\" page=\"0\" chnl=\"15\" />\n";
  }
  x << "  </chars>\n";
  x << "  <kernings count=\"" << kerning.size() << "\">\n";
  for (auto& k : kerning)
    x << "    <kerning first=\"" << k[0] << "\" second=\"" << k[1] << "\" amount=\"" << k[2] << "\" />\n";
  x << "  </kernings>\n</font>\n";
  std::ofstream(outPath + ".xml", std::ios::binary) << x.str();

  std::cout << "font: " << pixelSize << " px, base " << base << ", sheet " << kSheetWidth << " x " << sheetHeight
            << ", " << kerning.size() << " kerning pairs\n";
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
