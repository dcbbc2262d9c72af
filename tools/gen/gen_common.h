// Small helpers shared by the asset generators: a float RGBA picture, TGA writing, a seeded random source and
// gradient noise. The generators are deterministic: the same program always writes the same bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace gen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline Rgba mix(const Rgba& a, const Rgba& b, float t) {
  return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Seeded generator for the generators' own use (not the game's random source).
class Rand {
 public:
  explicit Rand(uint32_t seed) : _s(seed * 2654435761u + 12345u) {}
  uint32_t next() {
    _s ^= _s << 13;
    _s ^= _s >> 17;
    _s ^= _s << 5;
    return _s;
  }
  float uniform() { return (next() >> 8) * (1.0f / 16777216.0f); }
  float range(float a, float b) { return a + (b - a) * uniform(); }

 private:
  uint32_t _s;
};

// A picture with row 0 at the top, as it is looked at.
struct Image {
  int w = 0, h = 0;
  std::vector<Rgba> px;
  Image(int width, int height, Rgba fill = {}) : w(width), h(height), px(size_t(width) * height, fill) {}
  Rgba& at(int x, int y) { return px[size_t(y) * w + x]; }
  const Rgba& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Quantises with a little dither so that the gentle gradients of the sky do not band.
inline uint8_t toByte(float v, Rand& dither, bool useDither = true) {
  float d = useDither ? dither.uniform() - 0.5f : 0.0f;
  return uint8_t(std::clamp(int(std::lround(clamp01(v) * 255.0f + d)), 0, 255));
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (n != bytes.size()) throw std::runtime_error("short write to " + path);
}

// TGA, 24 or 32 bits, uncompressed (type 2) or run-length encoded (type 10). The game takes rows in stored order
// as texture rows from t = 0 up, so pictures are stored bottom-up; a font sheet, whose descriptor counts y from
// the top, is stored top-down with the origin bit set (topDown). Colour is written straight, not premultiplied;
// fully transparent pixels are stored black so that run-length packets stay long. Dithering (for smooth
// gradients) can be turned off where exact values pack better, as in the font sheet.
inline void writeTga(const std::string& path, const Image& img, bool alpha, bool rle, bool topDown = false,
                     bool dither = true) {
  const int bpp = alpha ? 4 : 3;
  std::vector<uint8_t> out(18, 0);
  out[2] = rle ? 10 : 2;
  out[12] = uint8_t(img.w & 255);
  out[13] = uint8_t(img.w >> 8);
  out[14] = uint8_t(img.h & 255);
  out[15] = uint8_t(img.h >> 8);
  out[16] = uint8_t(bpp * 8);
  out[17] = uint8_t((alpha ? 8 : 0) | (topDown ? 0x20 : 0));  // alpha bits; origin bit 5: top-left
  Rand rnd(7);
  std::vector<std::array<uint8_t, 4>> pix;
  pix.reserve(size_t(img.w) * img.h);
  for (int row = 0; row < img.h; ++row) {
    const int y = topDown ? row : img.h - 1 - row;
    for (int x = 0; x < img.w; ++x) {
      const Rgba& c = img.at(x, y);
      std::array<uint8_t, 4> p{toByte(c.b, rnd, dither), toByte(c.g, rnd, dither), toByte(c.r, rnd, dither),
                               toByte(c.a, rnd, dither)};
      if (alpha && p[3] == 0) p = {0, 0, 0, 0};
      pix.push_back(p);
    }
  }
  auto put = [&](const std::array<uint8_t, 4>& p) { out.insert(out.end(), p.begin(), p.begin() + bpp); };
  if (!rle) {
    for (auto& p : pix) put(p);
  } else {
    auto same = [&](size_t a, size_t b) { return std::equal(pix[a].begin(), pix[a].begin() + bpp, pix[b].begin()); };
    // Packets never cross a row end, as the format recommends.
    for (size_t row = 0; row < size_t(img.h); ++row) {
      size_t i = row * img.w, end = i + img.w;
      while (i < end) {
        size_t run = 1;
        while (i + run < end && run < 128 && same(i, i + run)) ++run;
        if (run >= 2) {
          out.push_back(uint8_t(0x80 | (run - 1)));
          put(pix[i]);
          i += run;
          continue;
        }
        size_t lit = 1;
        while (i + lit < end && lit < 128 && !(i + lit + 1 < end && same(i + lit, i + lit + 1))) ++lit;
        out.push_back(uint8_t(lit - 1));
        for (size_t k = 0; k < lit; ++k) put(pix[i + k]);
        i += lit;
      }
    }
  }
  writeFile(path, out);
}

// Improved gradient noise in three dimensions; with a period the lattice wraps, which makes tileable textures.
class Noise {
 public:
  explicit Noise(uint32_t seed) {
    Rand r(seed);
    for (int i = 0; i < 256; ++i) _perm[i] = uint8_t(i);
    for (int i = 255; i > 0; --i) std::swap(_perm[i], _perm[r.next() % uint32_t(i + 1)]);
    for (int i = 0; i < 256; ++i) _perm[256 + i] = _perm[i];
  }

  // Roughly in [-1, 1]. period 0 means no wrapping; otherwise every axis repeats after `period` units.
  float noise(float x, float y, float z, int period = 0) const {
    int X = int(std::floor(x)), Y = int(std::floor(y)), Z = int(std::floor(z));
    x -= X;
    y -= Y;
    z -= Z;
    auto w = [&](int v) { return period > 0 ? ((v % period) + period) % period & 255 : v & 255; };
    int X0 = w(X), X1 = w(X + 1), Y0 = w(Y), Y1 = w(Y + 1), Z0 = w(Z), Z1 = w(Z + 1);
    float u = fade(x), v = fade(y), t = fade(z);
    auto h = [&](int a, int b, int c) { return _perm[_perm[_perm[a] + b] + c]; };
    float n000 = grad(h(X0, Y0, Z0), x, y, z), n100 = grad(h(X1, Y0, Z0), x - 1, y, z);
    float n010 = grad(h(X0, Y1, Z0), x, y - 1, z), n110 = grad(h(X1, Y1, Z0), x - 1, y - 1, z);
    float n001 = grad(h(X0, Y0, Z1), x, y, z - 1), n101 = grad(h(X1, Y0, Z1), x - 1, y, z - 1);
    float n011 = grad(h(X0, Y1, Z1), x, y - 1, z - 1), n111 = grad(h(X1, Y1, Z1), x - 1, y - 1, z - 1);
    return mix(mix(mix(n000, n100, u), mix(n010, n110, u), v), mix(mix(n001, n101, u), mix(n011, n111, u), v), t);
  }

  // Fractal sum of octaves, normalised to roughly [-1, 1].
  float fbm(float x, float y, float z, int octaves, int period = 0, float gain = 0.5f) const {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
      sum += amp * noise(x, y, z, period);
      norm += amp;
      amp *= gain;
      x *= 2;
      y *= 2;
      z *= 2;
      if (period > 0) period *= 2;
    }
    return sum / norm;
  }

 private:
  static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  static float grad(int hash, float x, float y, float z) {
    int h = hash & 15;
    float u = h < 8 ? x : y, v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
  }
  std::array<uint8_t, 512> _perm{};
};

}  // namespace gen
