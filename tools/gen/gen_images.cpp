// Draws the game's pictures: the block surface, the sphere map, the billboard star, the logo, the two arena
// backgrounds and the six faces of the "bluedream" sky box. Usage: gen_images DATA_DIR
//
// The sky is one continuous function of the view direction; every face (and the sphere map) samples it, so the
// faces meet without seams whichever way they are put together.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <ft2build.h>
#include FT_FREETYPE_H
// clang-format on

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "gen_common.h"

using namespace gen;

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Vec3 {
  float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalize(Vec3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

Rgba rgb(float r, float g, float b) { return {r, g, b, 1}; }
Rgba add(Rgba a, Rgba b, float s) { return {a.r + b.r * s, a.g + b.g * s, a.b + b.b * s, a.a}; }

// Baseline JPEG, 4:2:0 (libjpeg's default sampling), standard Huffman tables: luma on tables 0, chroma on 1.
void writeJpeg(const std::string& path, const Image& img, int quality) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(img.w);
  cinfo.image_height = JDIMENSION(img.h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 2;
  cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
  cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  Rand dither(3);
  std::vector<JSAMPLE> row(size_t(img.w) * 3);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const Rgba& c = img.at(x, y);
      row[size_t(x) * 3 + 0] = toByte(c.r, dither);
      row[size_t(x) * 3 + 1] = toByte(c.g, dither);
      row[size_t(x) * 3 + 2] = toByte(c.b, dither);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(f);
}

// ---------------------------------------------------------------------------------------------------------------
// The sky: a deep calm blue with soft clouds around the horizon, a sea of clouds below, a few faint stars high up
// and a pale moon with its glow.

const Noise cloudNoise(11);
const Noise detailNoise(23);
const Vec3 kMoonDir = normalize({-0.45f, 0.36f, -0.82f});
constexpr float kMoonRadius = 0.09f;  // radians

struct Star {
  Vec3 dir;
  float brightness;
  float size;
};

std::vector<Star> makeStars() {
  Rand r(101);
  std::vector<Star> stars;
  while (stars.size() < 420) {
    Vec3 d{r.range(-1, 1), r.range(-1, 1), r.range(-1, 1)};
    float len2 = dot(d, d);
    if (len2 > 1 || len2 < 0.01f) continue;
    d = normalize(d);
    if (d.y < 0.25f) continue;
    float b = r.uniform();
    stars.push_back({d, 0.15f + 0.85f * b * b * b, 0.0025f + 0.002f * r.uniform()});
  }
  return stars;
}
const std::vector<Star> kStars = makeStars();

float cloudDensity(Vec3 d) {
  // Stretched vertically so the clouds lie in flat banks along the horizon.
  Vec3 p{d.x * 2.6f, d.y * 7.0f, d.z * 2.6f};
  float n = cloudNoise.fbm(p.x, p.y, p.z, 6);
  return n;
}

Rgba skyColor(Vec3 d) {
  d = normalize(d);
  const float e = d.y;
  const Rgba zenith = rgb(0.07f, 0.15f, 0.38f);
  const Rgba upper = rgb(0.16f, 0.32f, 0.62f);
  const Rgba horizon = rgb(0.55f, 0.68f, 0.88f);
  const Rgba haze = rgb(0.46f, 0.58f, 0.83f);
  const Rgba deep = rgb(0.10f, 0.19f, 0.42f);

  Rgba c;
  if (e >= 0) {
    float t = std::pow(e, 0.5f);
    c = t < 0.55f ? mix(horizon, upper, smoothstep(0.0f, 0.55f, t)) : mix(upper, zenith, smoothstep(0.55f, 1.0f, t));
  } else {
    c = mix(haze, deep, smoothstep(0.0f, 0.8f, std::pow(-e, 0.6f)));
  }

  // Moon glow: a soft lavender light around the moon, widest near the horizon side.
  float cosM = dot(d, kMoonDir);
  float ang = std::acos(std::clamp(cosM, -1.0f, 1.0f));
  c = add(c, rgb(0.55f, 0.60f, 0.85f), 0.22f * std::exp(-ang / 0.10f) + 0.10f * std::exp(-ang / 0.45f));

  // Stars, fading out towards the brighter horizon.
  float starVis = smoothstep(0.25f, 0.7f, e);
  if (starVis > 0) {
    for (const Star& s : kStars) {
      float cs = dot(d, s.dir);
      if (cs < 0.9995f) continue;
      float a = std::acos(std::min(cs, 1.0f));
      float k = std::exp(-(a * a) / (s.size * s.size * 0.25f));
      c = add(c, rgb(0.85f, 0.9f, 1.0f), 0.6f * k * s.brightness * starVis);
    }
  }

  // The moon disc (in front of the stars, behind the clouds).
  if (ang < kMoonRadius * 1.2f) {
    Vec3 up{0, 1, 0};
    Vec3 right = normalize(cross(kMoonDir, up));
    Vec3 mup = cross(right, kMoonDir);
    float mx = dot(d, right) / std::sin(kMoonRadius), my = dot(d, mup) / std::sin(kMoonRadius);
    float r2 = mx * mx + my * my;
    float edge = smoothstep(1.0f, 0.96f, std::sqrt(r2));
    if (edge > 0) {
      float mz = std::sqrt(std::max(0.0f, 1 - r2));
      float maria = detailNoise.fbm(mx * 2.2f + 5, my * 2.2f + 5, mz * 2.2f, 4);
      float shade = 0.86f + 0.14f * mz - 0.16f * smoothstep(-0.05f, 0.3f, maria);
      Rgba moon = rgb(0.96f * shade, 0.97f * shade, 1.0f * shade);
      c = mix(c, moon, edge * 0.95f);
    }
  }

  // Clouds above: soft banks along the horizon.
  if (e > -0.02f) {
    float n = cloudDensity(d);
    float band = smoothstep(-0.02f, 0.06f, e) * (1 - smoothstep(0.18f, 0.55f, e)) * 0.9f;
    float cover = smoothstep(0.05f, 0.40f, n) * band;
    if (cover > 0) {
      // Light from above and from the moon: compare the density a little towards the light.
      Vec3 toLight = normalize(kMoonDir + Vec3{0, 1.5f, 0});
      float n2 = cloudDensity(normalize(d + toLight * 0.025f));
      float lit = clamp01(0.6f + (n - n2) * 3.0f);
      Rgba cloud = mix(rgb(0.42f, 0.50f, 0.74f), rgb(0.90f, 0.92f, 1.0f), lit);
      c = mix(c, cloud, cover * 0.9f);
    }
  }
  // Below: a sea of clouds seen from above, projected onto a plane so that it recedes towards the horizon,
  // where it melts into the haze.
  if (e < 0) {
    float k = 1.0f / std::max(-e, 0.02f);
    float px = d.x * k * 0.9f, pz = d.z * k * 0.9f;
    float n = cloudNoise.fbm(px + 40, 3.7f, pz + 40, 7);
    float n2 = cloudNoise.fbm(px + 40 - 0.06f, 3.7f, pz + 40 - 0.06f, 7);
    float cover = smoothstep(-0.12f, 0.28f, n);
    float lit = clamp01(0.55f + (n - n2) * 4.0f + 0.25f * cover);
    Rgba cloud = mix(rgb(0.36f, 0.46f, 0.74f), rgb(0.92f, 0.94f, 1.0f), lit);
    Rgba gap = rgb(0.06f, 0.13f, 0.34f);
    Rgba floorc = mix(gap, cloud, cover);
    float near = smoothstep(0.015f, 0.30f, -e);  // 0 at the horizon, 1 looking down
    c = mix(c, floorc, near * 0.92f);
  }
  // A bright, soft line of haze at the horizon.
  c = add(c, rgb(0.55f, 0.62f, 0.85f), 0.30f * std::exp(-std::abs(e) / 0.035f));
  c.a = 1;
  return c;
}

// Supersampled face of the sky box. dirOf(u, v) maps texture coordinates (v = 0 at the picture's bottom, which
// is where the game's decoders put t = 0) to a view direction.
template <class F>
Image skyFace(int size, F dirOf) {
  Image img(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < 2; ++sy) {
        for (int sx = 0; sx < 2; ++sx) {
          float u = (x + 0.25f + 0.5f * sx) / size, v = 1 - (y + 0.25f + 0.5f * sy) / size;
          Rgba c = skyColor(dirOf(2 * u - 1, 2 * v - 1));
          sum = add(sum, c, 0.25f);
        }
      }
      sum.a = 1;
      img.at(x, y) = sum;
    }
  }
  return img;
}

void makeSky(const std::string& dir) {
  // The cube of the sky is drawn with these corners per face (s, t from 0 to 1 mapped to a, b from -1 to 1).
  struct Face {
    const char* name;
    Vec3 (*dirOf)(float a, float b);
  };
  const Face faces[] = {
      {"posx", [](float a, float b) { return Vec3{1, b, a}; }},
      {"negx", [](float a, float b) { return Vec3{-1, b, -a}; }},
      {"posy", [](float a, float b) { return Vec3{a, 1, b}; }},
      {"negy", [](float a, float b) { return Vec3{a, -1, -b}; }},
      {"posz", [](float a, float b) { return Vec3{-a, b, 1}; }},
      {"negz", [](float a, float b) { return Vec3{a, b, -1}; }},
  };
  for (const Face& f : faces) {
    Image img = skyFace(512, f.dirOf);
    writeJpeg(dir + "/" + f.name + ".jpg", img, 90);
  }
}

// A chrome ball reflecting the sky: the classic sphere-map layout (view along -z).
void makeSphereMap(const std::string& path) {
  const int n = 256;
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        float px = (x + 0.25f + 0.5f * (s & 1)) / n * 2 - 1, py = 1 - (y + 0.25f + 0.5f * (s >> 1)) / n * 2;
        float r2 = px * px + py * py;
        if (r2 >= 1) {  // outside the ball: what its rim reflects, straight behind it
          sum = add(sum, skyColor({0, 0, -1}), 0.25f);
          continue;
        }
        Vec3 nrm{px, py, std::sqrt(1 - r2)};
        Vec3 view{0, 0, -1};
        Vec3 refl = view - nrm * (2 * dot(view, nrm));
        sum = add(sum, skyColor(refl), 0.25f);
      }
      sum.a = 1;
      img.at(x, y) = sum;
    }
  }
  writeJpeg(path, img, 90);
}

// ---------------------------------------------------------------------------------------------------------------
// Block surface: near white (the block colour is multiplied in), a bevelled inset square in the middle of the
// visible part of the face, a glossy light from the top left and a fine grain. Tiles seamlessly.
void makeTileTexture(const std::string& path) {
  const int n = 256;
  Noise grain(5);
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float u = (x + 0.5f) / n, v = (y + 0.5f) / n;  // v grows downwards in the picture
      float g = grain.fbm(u * 16, v * 16, 0.5f, 4, 16);
      float streak = grain.fbm(u * 4, v * 64, 3.5f, 3, 4) * 0.5f;
      float base = 0.86f + 0.035f * g + 0.02f * streak;
      // Gentle light from the top left across the visible part of the face.
      float light = 0.07f * (1 - smoothstep(0.0f, 1.3f, u + v));
      // Rounded inset square: a ring whose top-left rim catches light and bottom-right rim is in shadow.
      float cx = u - 0.5f, cy = v - 0.5f;
      float half = 0.23f, rad = 0.07f;
      float qx = std::max(std::abs(cx) - (half - rad), 0.0f), qy = std::max(std::abs(cy) - (half - rad), 0.0f);
      float dist = std::sqrt(qx * qx + qy * qy) - rad;  // signed distance to the rounded square
      float rim = std::exp(-(dist * dist) / (0.012f * 0.012f));
      float dir = -(cx + cy) / (std::abs(cx) + std::abs(cy) + 1e-4f);
      float inner = smoothstep(0.01f, -0.02f, dist);
      float emboss = rim * 0.16f * dir;
      // Inside the inset: a soft convex cushion with a highlight towards the top left.
      float cushion = inner * (0.05f - 0.10f * (cx * cx + cy * cy) * 4 +
                               0.08f * std::exp(-((cx + 0.07f) * (cx + 0.07f) + (cy + 0.07f) * (cy + 0.07f)) / 0.004f));
      float val = base + light + emboss + cushion;
      img.at(x, y) = rgb(val, val, val * 1.01f);
    }
  }
  writeJpeg(path, img, 92);
}

// Billboard star: a bright core, four long rays, four short ones and a halo. White, shape in alpha, so the
// billboard's colour and alpha tint it.
void makeStarSprite(const std::string& path) {
  const int n = 64;
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float sum = 0;
      for (int s = 0; s < 4; ++s) {
        float px = (x + 0.25f + 0.5f * (s & 1)) / n * 2 - 1, py = (y + 0.25f + 0.5f * (s >> 1)) / n * 2 - 1;
        float r = std::sqrt(px * px + py * py);
        float core = std::exp(-r * r / 0.006f);
        float halo = 0.35f * std::exp(-r * r / 0.06f);
        float fall = 1 - smoothstep(0.55f, 1.0f, r);
        float rays = (std::exp(-std::abs(px) / 0.018f) + std::exp(-std::abs(py) / 0.018f)) *
                     std::pow(1 - std::min(r, 1.0f), 2.0f);
        float dx = (px + py) * 0.7071f, dy = (px - py) * 0.7071f;
        float diag = 0.5f * (std::exp(-std::abs(dx) / 0.02f) + std::exp(-std::abs(dy) / 0.02f)) *
                     std::pow(1 - std::min(r / 0.55f, 1.0f), 2.0f);
        sum += 0.25f * clamp01((core + halo + 0.8f * rays + diag) * fall);
      }
      img.at(x, y) = {1, 1, 1, clamp01(sum)};
    }
  }
  writeTga(path, img, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Text through FreeType, as coverage in [0, 1], drawn onto a picture.

struct Text {
  int w = 0, h = 0, baseline = 0;
  std::vector<float> cov;
};

Text renderText(const std::string& s, int pixelSize, float tracking) {
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFontPath, 0, &face)) throw std::runtime_error("freetype");
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
  int asc = int(face->size->metrics.ascender >> 6), desc = int(-(face->size->metrics.descender >> 6));
  // Measure first.
  float pen = 0;
  FT_UInt prev = 0;
  std::vector<float> xs;
  for (unsigned char ch : s) {
    FT_UInt gi = FT_Get_Char_Index(face, ch);
    if (prev) {
      FT_Vector k;
      FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
      pen += k.x / 64.0f;
    }
    xs.push_back(pen);
    FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT);
    pen += face->glyph->advance.x / 64.0f + tracking;
    prev = gi;
  }
  Text t;
  t.w = int(std::ceil(pen)) + 4;
  t.h = asc + desc;
  t.baseline = asc;
  t.cov.assign(size_t(t.w) * t.h, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    FT_UInt gi = FT_Get_Char_Index(face, (unsigned char)s[i]);
    FT_Load_Glyph(face, gi, FT_LOAD_RENDER);
    FT_Bitmap& bm = face->glyph->bitmap;
    int ox = int(std::lround(xs[i])) + face->glyph->bitmap_left + 2, oy = asc - face->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      for (unsigned c = 0; c < bm.width; ++c) {
        int X = ox + int(c), Y = oy + int(r);
        if (X < 0 || Y < 0 || X >= t.w || Y >= t.h) continue;
        float& dst = t.cov[size_t(Y) * t.w + X];
        dst = std::max(dst, bm.buffer[r * bm.pitch + c] / 255.0f);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return t;
}

// Paints `over` onto `dst` with coverage a (straight alpha compositing).
void blend(Rgba& dst, Rgba over, float a) {
  float outA = a + dst.a * (1 - a);
  if (outA <= 0) {
    dst = {0, 0, 0, 0};
    return;
  }
  dst.r = (over.r * a + dst.r * dst.a * (1 - a)) / outA;
  dst.g = (over.g * a + dst.g * dst.a * (1 - a)) / outA;
  dst.b = (over.b * a + dst.b * dst.a * (1 - a)) / outA;
  dst.a = outA;
}

float roundedBox(float x, float y, float x0, float y0, float x1, float y1, float r) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  float qx = std::max(std::abs(x - cx) - hx, 0.0f), qy = std::max(std::abs(y - cy) - hy, 0.0f);
  return std::sqrt(qx * qx + qy * qy) - r;  // < 0 inside
}

// The logo: a rounded night-blue badge with a small cube under a crescent moon and the word "Cubelune".
void makeLogo(const std::string& path) {
  const int W = 256, H = 128;
  Image img(W, H, {0.05f, 0.08f, 0.2f, 0});
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      Rgba& p = img.at(x, y);
      float fx = x + 0.5f, fy = y + 0.5f;
      float d = roundedBox(fx, fy, 3, 3, W - 3, H - 3, 22);
      float inside = smoothstep(0.8f, -0.8f, d);
      if (inside <= 0) continue;
      float t = fy / H;
      Rgba bg = mix(rgb(0.12f, 0.22f, 0.50f), rgb(0.04f, 0.07f, 0.20f), t);
      // Soft glow behind the emblem.
      float gx = fx - 52, gy = fy - 64;
      bg = add(bg, rgb(0.35f, 0.45f, 0.85f), 0.35f * std::exp(-(gx * gx + gy * gy) / 1400.0f));
      p = bg;
      p.a = inside;
      // Thin bright border.
      float border = std::exp(-((d + 2.5f) * (d + 2.5f)) / 2.0f);
      blend(p, rgb(0.65f, 0.78f, 1.0f), border * 0.8f * inside);
    }
  }
  // Emblem: a crescent moon rising behind an isometric cube.
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float dm = std::sqrt((fx - 58) * (fx - 58) + (fy - 44) * (fy - 44));
      float dc = std::sqrt((fx - 48) * (fx - 48) + (fy - 53) * (fy - 53));
      float crescent = smoothstep(27.5f, 26.5f, dm) * smoothstep(23.5f, 24.5f, dc);
      if (crescent > 0)
        blend(img.at(x, y), mix(rgb(1.0f, 0.97f, 0.80f), rgb(0.95f, 0.82f, 0.50f), (fy - 17) / 55), crescent);
    }
  }
  // Cube: near corner at (cx, cy), edge e pixels in isometric projection; three faces in three shades.
  const float cx = 44, cy = 68, e = 22;
  const float c30 = 0.8660f;
  const Rgba faceColor[3] = {rgb(0.62f, 0.86f, 1.0f), rgb(0.22f, 0.52f, 0.95f), rgb(0.10f, 0.30f, 0.72f)};
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      Rgba sum{0, 0, 0, 0};
      float cov = 0;
      for (int s = 0; s < 16; ++s) {
        float fx = x + (s % 4 + 0.5f) / 4, fy = y + (s / 4 + 0.5f) / 4;
        float px = (fx - cx) / (e * c30), py = (fy - cy) / e;  // edge units
        int face = -1;
        // Top face: spanned by the two upper edges (1, -0.5) and (-1, -0.5) from the near corner.
        float a = (px - 2 * py) / 2, b = (-px - 2 * py) / 2;
        if (a >= 0 && a <= 1 && b >= 0 && b <= 1) {
          face = 0;
        } else if (px >= -1 && px <= 0 && py - px * 0.5f >= 0 && py - px * 0.5f <= 1) {
          face = 1;  // left: the edge (-1, -0.5) and the vertical edge
        } else if (px >= 0 && px <= 1 && py + px * 0.5f >= 0 && py + px * 0.5f <= 1) {
          face = 2;  // right
        }
        if (face < 0) continue;
        // A little light gradient on each face.
        float k = face == 0 ? 1.0f - 0.12f * (a + b) : 1.0f - 0.15f * (face == 1 ? -px : px);
        sum = add(sum, faceColor[face], k);
        cov += 1;
      }
      if (cov > 0) blend(img.at(x, y), {sum.r / cov, sum.g / cov, sum.b / cov, 1}, cov / 16);
    }
  }
  // The word, as large as fits right of the emblem, with a soft shadow, and a caption under it.
  const int left = 84, right = W - 12;
  int size = 40;
  Text word = renderText("Cubelune", size, -0.5f);
  while (word.w > right - left && size > 10) word = renderText("Cubelune", --size, -0.5f);
  Text tag = renderText("falling blocks", 13, 1.0f);
  int tx = left + (right - left - word.w) / 2;
  int blockH = word.baseline + tag.h;
  int ty = (H - blockH) / 2 - 4;
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < word.h; ++y) {
      for (int x = 0; x < word.w; ++x) {
        int X = tx + x + (pass == 0 ? 2 : 0), Y = ty + y + (pass == 0 ? 2 : 0);
        if (X < 0 || Y < 0 || X >= W || Y >= H) continue;
        float a = word.cov[size_t(y) * word.w + x];
        if (a <= 0) continue;
        if (pass == 0) {
          blend(img.at(X, Y), rgb(0, 0.02f, 0.08f), a * 0.7f);
        } else {
          float t = float(y) / word.baseline;
          blend(img.at(X, Y), mix(rgb(1, 1, 1), rgb(0.70f, 0.83f, 1.0f), clamp01(t)), a);
        }
      }
    }
  }
  int gx0 = left + (right - left - tag.w) / 2, gy0 = ty + word.baseline + 4;
  for (int y = 0; y < tag.h; ++y) {
    for (int x = 0; x < tag.w; ++x) {
      int X = gx0 + x, Y = gy0 + y;
      if (X < 0 || Y < 0 || X >= W || Y >= H) continue;
      float a = tag.cov[size_t(y) * tag.w + x];
      if (a > 0) blend(img.at(X, Y), rgb(0.72f, 0.82f, 1.0f), a * 0.9f);
    }
  }
  writeTga(path, img, true, true);
}

// Arena background (drawn behind a 10 x 20 arena): a night sky panel with a large crescent moon, faint stars and
// thin clouds. The game may tint it black and use only its alpha as shade, so the same shapes are also in the
// alpha channel: the moon and the clouds let more of the sky behind shine through.
void makeArenaBackground(const std::string& path) {
  const int W = 256, H = 512;
  Noise clouds(31);
  Rand r(77);
  std::vector<std::array<float, 3>> stars;
  for (int i = 0; i < 90; ++i) stars.push_back({r.range(4, W - 4), r.range(4, H - 4), r.uniform()});
  Image img(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f, t = fy / H;
      Rgba c = mix(rgb(0.03f, 0.06f, 0.18f), rgb(0.08f, 0.17f, 0.38f), t);
      float feature = 0;  // how much lighter than the plain panel
      // Moon: a crescent in the upper part.
      float mx = 150, my = 120, R = 62;
      float dm = std::sqrt((fx - mx) * (fx - mx) + (fy - my) * (fy - my));
      float dc = std::sqrt((fx - mx - 26) * (fx - mx - 26) + (fy - my + 16) * (fy - my + 16));
      float crescent = smoothstep(R + 0.8f, R - 0.8f, dm) * smoothstep(R - 6.8f, R - 5.2f, dc);
      float glow = 0.25f * std::exp(-std::max(dm - R, 0.0f) / 40.0f) * (1 - crescent);
      c = add(c, rgb(0.45f, 0.55f, 0.9f), glow);
      float shade = 0.85f + 0.15f * clouds.fbm(fx / 30, fy / 30, 7, 4);
      c = mix(c, rgb(0.92f * shade, 0.93f * shade, 0.80f * shade + 0.1f), crescent);
      feature += crescent * 0.85f + glow;
      // Thin cloud bands.
      float n = clouds.fbm(fx / 90, fy / 22, 1.3f, 5);
      float band = smoothstep(0.05f, 0.45f, n) * (0.35f + 0.65f * smoothstep(0.3f, 0.9f, t));
      c = mix(c, rgb(0.35f, 0.45f, 0.72f), band * 0.45f);
      feature += band * 0.35f;
      // Stars.
      for (auto& s : stars) {
        float dx = fx - s[0], dy = fy - s[1];
        float d2 = dx * dx + dy * dy;
        if (d2 > 16) continue;
        float k = std::exp(-d2 / (0.6f + 0.8f * s[2])) * (0.3f + 0.7f * s[2]) * (1 - crescent);
        c = add(c, rgb(0.9f, 0.93f, 1.0f), k);
        feature += k * 0.6f;
      }
      // Darker towards the sides so the arena walls stand out.
      float vig = 1 - 0.35f * std::pow(std::abs(fx / W * 2 - 1), 3.0f);
      c.r *= vig;
      c.g *= vig;
      c.b *= vig;
      c.a = clamp01(0.95f - 0.45f * clamp01(feature));
      img.at(x, y) = c;
    }
  }
  writeTga(path, img, true, true);
}

// Distance from p to the segment a-b, less r: a capsule, < 0 inside.
float capsule(float px, float py, float ax, float ay, float bx, float by, float r) {
  float dx = bx - ax, dy = by - ay;
  float t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  float qx = px - ax - t * dx, qy = py - ay - t * dy;
  return std::sqrt(qx * qx + qy * qy) - r;
}

// The second arena background (the texture list's sixth slot): the same night panel as the first, a little more
// violet, with a girl sitting in the hollow of a large crescent moon, hugging her knees and looking up at the stars.
// Shapes are in the alpha channel too, as in the first background.
void makeSecondBackground(const std::string& path) {
  const int W = 256, H = 512;
  Noise clouds(47);
  Rand r(91);
  std::vector<std::array<float, 3>> stars;
  for (int i = 0; i < 110; ++i) stars.push_back({r.range(4, W - 4), r.range(4, H - 4), r.uniform()});
  // The girl, in picture pixels (y down), as capsules: torso, thigh, shin, arm, ponytail; the head is a disc.
  struct Cap {
    float ax, ay, bx, by, r;
  };
  const Cap girl[] = {{154, 192, 150, 167, 6.5f}, {155, 191, 170, 175, 5.0f}, {170, 175, 176, 193, 4.0f},
                      {151, 170, 168, 178, 2.8f}, {141, 152, 134, 167, 3.2f}, {156, 193, 150, 194, 6.0f}};
  Image img(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        float fx = x + 0.25f + 0.5f * (s & 1), fy = y + 0.25f + 0.5f * (s >> 1), t = fy / H;
        Rgba c = mix(rgb(0.05f, 0.05f, 0.19f), rgb(0.12f, 0.14f, 0.40f), t);
        float feature = 0;
        // Crescent: the moon disc less a disc moved up and to the right; its hollow opens to the upper right.
        float mx = 128, my = 150, R = 70;
        float dm = std::sqrt((fx - mx) * (fx - mx) + (fy - my) * (fy - my));
        float dc = std::sqrt((fx - mx - 30) * (fx - mx - 30) + (fy - my + 18) * (fy - my + 18));
        float crescent = smoothstep(R + 0.7f, R - 0.7f, dm) * smoothstep(R - 6.7f, R - 5.3f, dc);
        float glow = 0.28f * std::exp(-std::max(dm - R, 0.0f) / 45.0f) * (1 - crescent);
        c = add(c, rgb(0.55f, 0.50f, 0.90f), glow);
        float shade = 0.86f + 0.14f * clouds.fbm(fx / 28, fy / 28, 3, 4);
        c = mix(c, rgb(0.95f * shade, 0.92f * shade, 0.78f * shade + 0.1f), crescent);
        feature += crescent * 0.85f + glow;
        // Thin cloud bands, thicker towards the bottom.
        float n = clouds.fbm(fx / 80, fy / 20, 5.1f, 5);
        float band = smoothstep(0.08f, 0.45f, n) * (0.25f + 0.75f * smoothstep(0.4f, 1.0f, t));
        c = mix(c, rgb(0.40f, 0.42f, 0.72f), band * 0.45f);
        feature += band * 0.35f;
        for (auto& st : stars) {
          float dx = fx - st[0], dy = fy - st[1];
          float d2 = dx * dx + dy * dy;
          if (d2 > 16) continue;
          float k = std::exp(-d2 / (0.6f + 0.8f * st[2])) * (0.3f + 0.7f * st[2]) * (1 - crescent);
          c = add(c, rgb(0.92f, 0.92f, 1.0f), k);
          feature += k * 0.6f;
        }
        // The girl: a dark silhouette with a thin rim of moonlight on her upper left.
        float d = std::sqrt((fx - 148) * (fx - 148) + (fy - 154) * (fy - 154)) - 8.5f;
        for (const Cap& cp : girl) d = std::min(d, capsule(fx, fy, cp.ax, cp.ay, cp.bx, cp.by, cp.r));
        if (d < 1.5f) {
          float inside = smoothstep(0.5f, -0.5f, d);
          float rim = std::exp(-((d + 1.0f) * (d + 1.0f)) / 0.5f) * 0.5f;
          Rgba body = add(rgb(0.04f, 0.04f, 0.12f), rgb(0.7f, 0.7f, 0.95f), rim);
          c = mix(c, body, inside);
          feature *= 1 - inside;
        }
        float vig = 1 - 0.35f * std::pow(std::abs(fx / W * 2 - 1), 3.0f);
        sum[0] += 0.25f * c.r * vig;
        sum[1] += 0.25f * c.g * vig;
        sum[2] += 0.25f * c.b * vig;
        sum[3] += 0.25f * clamp01(0.95f - 0.45f * clamp01(feature));
      }
      img.at(x, y) = {sum[0], sum[1], sum[2], sum[3]};
    }
  }
  writeTga(path, img, true, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_images DATA_DIR\n";
    return 2;
  }
  try {
    std::string data = argv[1];
    std::filesystem::create_directories(data + "/textures");
    std::filesystem::create_directories(data + "/sky");
    makeTileTexture(data + "/textures/tile_texture.jpg");
    makeSphereMap(data + "/textures/spheremap.jpg");
    makeStarSprite(data + "/textures/billboard_star_bw.tga");
    makeLogo(data + "/textures/opengl_small.tga");
    makeArenaBackground(data + "/textures/dragon_bg_10x20.tga");
    makeSecondBackground(data + "/textures/bg_girl1.tga");
    makeSky(data + "/sky");
  } catch (const std::exception& e) {
    std::cerr << "gen_images: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
