#pragma once

#include <array>

struct Options;

// Piece colours for kinds of colour vision. Palette 0 ("standard") is the player's own blockColors; the others
// replace the colours of the piece colour indices 1 to 12 while they are chosen (the blockColors stay stored). Index
// 0 and the walls (index 10 as a wall colour) keep the blockColors.
constexpr int kPaletteCount = 5;
constexpr int kPaletteColorCount = 12;  // piece colour indices 1 .. 12: colours up to `colors` + 2, square ranks

enum class Palette { Standard = 0, Deuteranopia, Protanopia, Tritanopia, HighContrast };

// "standard", "deuteranopia", "protanopia", "tritanopia", "high contrast"; "" outside 0 .. kPaletteCount - 1.
const char* paletteName(int palette);

// The palette's colour of piece colour index 1 + i, RGBA (alpha 1). Not for the standard palette.
using PaletteColors = std::array<std::array<float, 4>, kPaletteColorCount>;
const PaletteColors& paletteColors(Palette palette);

// The RGBA a block of colour index `index` is drawn in: the chosen palette's colour for indices 1 .. 12, otherwise
// the blockColors entry (indices outside the table take the nearest entry).
const float* pieceColor(const Options& options, int index);
