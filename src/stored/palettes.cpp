#include "stored/palettes.h"

#include <algorithm>
#include <cstdint>

#include "stored/options.h"

namespace {

constexpr std::array<float, 4> rgb(std::uint32_t hex) {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
          static_cast<float>(hex & 0xFF) / 255.0f, 1.0f};
}

// Indices 1 to 8 take the eight colours of Okabe and Ito's Color Universal Design set (2008), each where the
// standard colour of that name sits (vermillion for red, bluish green for green, ...). Indices 9 to 12 were chosen
// for each kind of vision by tools/gen/palettes.py, as far from each other and from the first eight as it could
// find under that kind's simulation and under normal vision (docs/options.md).
#define OKABE_ITO \
  rgb(0xD55E00), rgb(0x009E73), rgb(0x0072B2), rgb(0xF0E442), rgb(0x56B4E9), rgb(0xCC79A7), rgb(0xE69F00), rgb(0xFFFFFF)

const PaletteColors kDeuteranopia = {OKABE_ITO, rgb(0x276D14), rgb(0x0E43FF), rgb(0xF7BD94), rgb(0x2081FF)};
const PaletteColors kProtanopia = {OKABE_ITO, rgb(0x8000F9), rgb(0x1278FF), rgb(0x93F6B1), rgb(0xB71B42)};
const PaletteColors kTritanopia = {OKABE_ITO, rgb(0xF6000B), rgb(0x8114FF), rgb(0xFF00FF), rgb(0x7F801F)};
// All twelve chosen by the same search under normal vision and all three simulations at once, none darker than
// L* 40 so that they stand out from the dark arena.
const PaletteColors kHighContrast = {rgb(0xC11E09), rgb(0x3C9552), rgb(0x841CFF), rgb(0xFFDD00),
                                     rgb(0x89C6FA), rgb(0xAE119F), rgb(0xD79500), rgb(0xEEFFF6),
                                     rgb(0x706164), rgb(0xA9ACA2), rgb(0x29FF87), rgb(0xC36DFF)};
#undef OKABE_ITO

}  // namespace

const char* paletteName(int palette) {
  static const char* const kNames[kPaletteCount] = {"standard", "deuteranopia", "protanopia", "tritanopia",
                                                    "high contrast"};
  return palette >= 0 && palette < kPaletteCount ? kNames[palette] : "";
}

const PaletteColors& paletteColors(Palette palette) {
  switch (palette) {
    case Palette::Protanopia:
      return kProtanopia;
    case Palette::Tritanopia:
      return kTritanopia;
    case Palette::HighContrast:
      return kHighContrast;
    default:
      return kDeuteranopia;
  }
}

const float* pieceColor(const Options& options, int index) {
  const int palette = options.colorPalette;
  if (palette > 0 && palette < kPaletteCount && index >= 1 && index <= kPaletteColorCount)
    return paletteColors(static_cast<Palette>(palette))[static_cast<std::size_t>(index - 1)].data();
  return options.blockColors[std::clamp(index, 0, kBlockColorCount - 1)];
}
