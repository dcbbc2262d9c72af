#pragma once

// The built-in font sheet: 256 x 256 one-bit pixels (least significant bit first, bottom row first), character
// code i in cell (i mod 16, i div 16) counted from the top-left, and the glyph widths in pixels.
extern const unsigned char kBuiltinFontBits[8192];
extern const unsigned char kBuiltinFontWidths[256];
