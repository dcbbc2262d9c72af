// The colour-vision palettes judged on the colours themselves: under a simulated dichromacy of the palette's kind
// at full severity (Machado, Oliveira and Fernandes 2009) every two colours stay at least 15 apart in CIELAB 1976.
#include "stored/palettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "settings/options_file.h"
#include "stored/options.h"

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Lab = std::array<double, 3>;

// Severity 1.0 from the paper's table; they act on linear RGB.
constexpr Matrix kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// sRGB (D65) seen through `m`, in CIELAB.
Lab labOf(const std::array<float, 4>& srgb, const Matrix& m) {
  double l[3], s[3];
  for (int i = 0; i < 3; ++i) l[i] = linear(srgb[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 3; ++i) {
    const auto& row = m[static_cast<std::size_t>(i)];
    s[i] = std::clamp(row[0] * l[0] + row[1] * l[1] + row[2] * l[2], 0.0, 1.0);
  }
  const double X = 0.4124564 * s[0] + 0.3575761 * s[1] + 0.1804375 * s[2];
  const double Y = 0.2126729 * s[0] + 0.7151522 * s[1] + 0.0721750 * s[2];
  const double Z = 0.0193339 * s[0] + 0.1191920 * s[1] + 0.9503041 * s[2];
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double fx = f(X / 0.95047), fy = f(Y), fz = f(Z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double deltaE76(const Lab& a, const Lab& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

struct Closest {
  double distance = 1e9;
  int first = 0, second = 0;  // colour indices
};
Closest closestPair(const PaletteColors& colors, const Matrix& vision) {
  Closest c;
  for (int i = 0; i < kPaletteColorCount; ++i)
    for (int j = i + 1; j < kPaletteColorCount; ++j) {
      const double d = deltaE76(labOf(colors[static_cast<std::size_t>(i)], vision),
                                labOf(colors[static_cast<std::size_t>(j)], vision));
      if (d < c.distance) c = {d, i + 1, j + 1};
    }
  return c;
}

TEST(Palettes, TheSimulationMatchesKnownColours) {
  // Pure white stays white under every matrix (rows sum to 1); sRGB red is L* 53.24 for normal vision.
  const std::array<float, 4> white{1, 1, 1, 1}, red{1, 0, 0, 1};
  for (const Matrix* m : {&kProtanopia, &kDeuteranopia, &kTritanopia}) EXPECT_NEAR(labOf(white, *m)[0], 100.0, 0.2);
  EXPECT_NEAR(labOf(red, kIdentity)[0], 53.24, 0.05);
  EXPECT_NEAR(labOf(red, kIdentity)[1], 80.09, 0.05);
  // Red and green, far apart for normal vision, come close for a deuteranope: the reason for the palettes.
  const std::array<float, 4> green{0, 0.6f, 0, 1};
  EXPECT_GT(deltaE76(labOf(red, kIdentity), labOf(green, kIdentity)), 90.0);
  EXPECT_LT(deltaE76(labOf(red, kDeuteranopia), labOf(green, kDeuteranopia)), 15.0);
}

TEST(Palettes, EveryPairOfColoursStaysApartForTheKindOfVisionTheyAreFor) {
  const struct {
    Palette palette;
    std::vector<std::pair<const char*, const Matrix*>> visions;
  } kCases[] = {
      {Palette::Deuteranopia, {{"deuteranopia", &kDeuteranopia}, {"normal", &kIdentity}}},
      {Palette::Protanopia, {{"protanopia", &kProtanopia}, {"normal", &kIdentity}}},
      {Palette::Tritanopia, {{"tritanopia", &kTritanopia}, {"normal", &kIdentity}}},
      {Palette::HighContrast,
       {{"normal", &kIdentity},
        {"deuteranopia", &kDeuteranopia},
        {"protanopia", &kProtanopia},
        {"tritanopia", &kTritanopia}}},
  };
  for (const auto& c : kCases) {
    for (const auto& [vision, matrix] : c.visions) {
      const Closest closest = closestPair(paletteColors(c.palette), *matrix);
      EXPECT_GE(closest.distance, 15.0) << paletteName(static_cast<int>(c.palette)) << " under " << vision
                                        << ": colours " << closest.first << " and " << closest.second;
    }
  }
  // The standard colours do not pass: red (1) and green (2) merge for a deuteranope.
  const Options o = defaultOptions();
  PaletteColors standard;
  for (int i = 0; i < kPaletteColorCount; ++i)
    std::copy(o.blockColors[i + 1], o.blockColors[i + 1] + 4, standard[static_cast<std::size_t>(i)].begin());
  EXPECT_LT(closestPair(standard, kDeuteranopia).distance, 15.0);
}

TEST(Palettes, APaletteReplacesThePieceColoursAndKeepsTheCustomOnes) {
  Options o = defaultOptions();
  o.blockColors[2][0] = 0.25f;  // a custom green
  EXPECT_EQ(pieceColor(o, 2), o.blockColors[2]) << "standard: the player's colours";
  o.colorPalette = static_cast<std::uint8_t>(Palette::Tritanopia);
  for (int i = 1; i <= kPaletteColorCount; ++i)
    EXPECT_EQ(pieceColor(o, i), paletteColors(Palette::Tritanopia)[static_cast<std::size_t>(i - 1)].data());
  EXPECT_EQ(pieceColor(o, 0), o.blockColors[0]) << "index 0 is no piece colour";
  EXPECT_FLOAT_EQ(o.blockColors[2][0], 0.25f) << "the custom colour stays stored";
  o.colorPalette = 0;
  EXPECT_FLOAT_EQ(pieceColor(o, 2)[0], 0.25f) << "and comes back with the standard palette";
  EXPECT_EQ(std::string(paletteName(4)), "high contrast");
  EXPECT_EQ(std::string(paletteName(5)), "");
}

}  // namespace
