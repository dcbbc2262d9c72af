/*
 * Measures text in two kinds of font without drawing anything. The grid font gets its cell size
 * and widths from make, and its width methods then read them; the bitmap font is filled by parse
 * from an XML descriptor, after which text_width and pen_positions look glyphs up by character
 * code. Characters are taken as unsigned bytes, so that codes above 127 index the 256-entry tables
 * instead of turning negative.
 */
#include "render/font_metrics.h"

#include <tinyxml2.h>

BuiltinFontMetrics BuiltinFontMetrics::make(bool fixed, int sheetWidth, int sheetHeight,
                                            const unsigned char* glyphWidths) {
  BuiltinFontMetrics m;
  m.fixedWidth = fixed;
  m.cellWidth = sheetWidth / 16;
  m.cellHeight = sheetHeight / 16;
  // A fixed font takes the first glyph's width as its cell width when that is not zero, so a 256
  // pixel sheet with a first width of 10 gives 10 instead of 16. This must come before the loop,
  // which falls back on cellWidth.
  if (fixed && glyphWidths != nullptr && glyphWidths[0] != 0) m.cellWidth = glyphWidths[0];
  for (int i = 0; i < 256; ++i) m.widths[i] = glyphWidths != nullptr ? glyphWidths[i] : m.cellWidth;
  return m;
}

int BuiltinFontMetrics::char_width(unsigned char c) const {
  return (fixedWidth ? cellWidth : widths[c]) + spacing;
}

int BuiltinFontMetrics::text_width(const std::string& text) const {
  if (text.empty()) return 0;
  if (fixedWidth) return static_cast<int>(text.size()) * (cellWidth + spacing) - spacing;
  int w = 0;
  for (unsigned char c : text) w += widths[c] + spacing;
  return w - spacing;
}

float BuiltinFontMetrics::glyph_left(unsigned char c) const {
  const float cellX = static_cast<float>((c % 16) * cellWidth);
  // Half a cell minus half the glyph centres it in its cell: code 3, cells of 16 and a width of 10
  // give 48 + 8 - 5 = 51.
  return cellX + static_cast<float>(cellWidth) * 16.0f / 32.0f - static_cast<float>(widths[c]) / 2.0f;
}

namespace {
int intAttr(const tinyxml2::XMLElement* e, const char* name) {
  // A missing or non-numeric attribute leaves v at 0, so a descriptor without scaleW or scaleH is
  // refused by parse.
  int v = 0;
  e->QueryIntAttribute(name, &v);
  return v;
}
}  // namespace

bool BmFontMetrics::parse(const std::string& xml) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
  const auto* font = doc.FirstChildElement("font");
  if (font == nullptr) return false;
  const auto* common = font->FirstChildElement("common");
  if (common == nullptr) return false;
  lineHeight = intAttr(common, "lineHeight");
  base = intAttr(common, "base");
  scaleW = intAttr(common, "scaleW");
  scaleH = intAttr(common, "scaleH");
  pages = intAttr(common, "pages");
  if (scaleW <= 0 || scaleH <= 0) return false;
  glyphs.assign(256, BmGlyph{});
  // The glyphs and kerning pairs sit in "chars"/"kernings" groups, or directly in "font".
  const auto* chars = font->FirstChildElement("chars");
  const tinyxml2::XMLElement* first = (chars != nullptr ? chars : font)->FirstChildElement("char");
  for (const auto* ch = first; ch != nullptr; ch = ch->NextSiblingElement("char")) {
    const int id = intAttr(ch, "id");
    if (id < 0 || id > 255) continue;  // the sheet only serves the 256 codes the game prints
    BmGlyph& g = glyphs[id];
    g.x = intAttr(ch, "x");
    g.y = intAttr(ch, "y");
    g.width = intAttr(ch, "width");
    g.height = intAttr(ch, "height");
    g.xoffset = intAttr(ch, "xoffset");
    g.yoffset = intAttr(ch, "yoffset");
    g.xadvance = intAttr(ch, "xadvance");
    g.page = intAttr(ch, "page");
    g.texLeft = static_cast<float>(g.x) / scaleW;
    g.texLower = static_cast<float>(g.y) / scaleH;
    g.texRight = static_cast<float>(g.x + g.width) / scaleW;
    g.texUpper = static_cast<float>(g.y + g.height) / scaleH;
    g.quadLeft = static_cast<float>(g.xoffset);
    g.quadRight = static_cast<float>(g.xoffset + g.width);
    // yoffset counts down from the top of the line, the quad counts up from its bottom: lineHeight
    // 32, yoffset 6 and height 20 give a top of 26 and a bottom of 6.
    g.quadTop = static_cast<float>(lineHeight - g.yoffset);
    g.quadBottom = static_cast<float>(lineHeight - g.yoffset - g.height);
  }
  const auto* kernings = font->FirstChildElement("kernings");
  const tinyxml2::XMLElement* k = (kernings != nullptr ? kernings : font)->FirstChildElement("kerning");
  hasKerning = k != nullptr;
  kerning.assign(256 * 256, 0);
  for (; k != nullptr; k = k->NextSiblingElement("kerning")) {
    const int a = intAttr(k, "first");
    const int b = intAttr(k, "second");
    if (a < 0 || a > 255 || b < 0 || b > 255) continue;
    kerning[a * 256 + b] = intAttr(k, "amount");
  }
  return true;
}

int BmFontMetrics::text_width(const std::string& text) const {
  int w = 0;
  for (unsigned char c : text) w += glyphs[c].xadvance;
  return w;
}

std::vector<float> BmFontMetrics::pen_positions(const std::string& text) const {
  std::vector<float> pen;
  pen.reserve(text.size() + 1);
  float x = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    pen.push_back(x);
    const auto c = static_cast<unsigned char>(text[i]);
    x += static_cast<float>(glyphs[c].xadvance);
    // Advances of 10 and 12 with a kerning of -2 give pens 0, 8 and 20; empty text gives the
    // single entry 0.
    if (i + 1 < text.size()) x += static_cast<float>(kern(c, static_cast<unsigned char>(text[i + 1])));
  }
  pen.push_back(x);
  return pen;
}
