// Checks of the committed, generated assets under data/ and music/, read with the game's own decoders: the sky
// faces meet without seams in the orientation the sky cube draws them, the font sheet and its descriptor agree and
// glyphs come out upright, the sound effects are well-formed and do not clip, and the lists name existing files.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "res/image.h"

namespace {

namespace fs = std::filesystem;
// The assets are read from the source tree, so the tests do not depend on the folder they are
// started in.
const fs::path kRoot = CUBELUNE_SOURCE_DIR;

// A file that cannot be opened gives an empty vector, not an error; the callers notice it when
// decoding or checking the size fails.
std::vector<std::uint8_t> readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Collects one attribute from the direct children of the root, in document order. A file that does
// not load or has another root gives an empty list, and an element without the attribute is
// skipped, so callers compare the count or the full list.
std::vector<std::string> listNames(const fs::path& descriptor, const char* root, const char* element,
                                   const char* attribute) {
  tinyxml2::XMLDocument doc;
  std::vector<std::string> names;
  if (doc.LoadFile(descriptor.string().c_str()) != tinyxml2::XML_SUCCESS) return names;
  const tinyxml2::XMLElement* r = doc.FirstChildElement(root);
  for (const tinyxml2::XMLElement* e = r ? r->FirstChildElement(element) : nullptr; e;
       e = e->NextSiblingElement(element)) {
    if (const char* v = e->Attribute(attribute)) names.emplace_back(v);
  }
  return names;
}

// ---------------------------------------------------------------------------------------------------------------
// Sky: face order +x, -x, +y, -y, +z, -z. Texture coordinates (s, t) with t = 0 at the first decoded row map to a
// view direction as the game's sky cube draws the faces; a = 2s - 1, b = 2t - 1.

struct Dir {
  // Not normalised: a point on a face has one component at 1 or -1. Just past an edge another
  // component grows beyond 1, and that tells locate to pick the neighbouring face.
  double x, y, z;
};

// Accepts a and b slightly outside -1..1, which seamDifference uses to step over an edge. Any face
// number other than 0 to 4 is treated as 5.
Dir faceDirection(int face, double a, double b) {
  switch (face) {
    case 0:
      return {1, b, a};
    case 1:
      return {-1, b, -a};
    case 2:
      return {a, 1, b};
    case 3:
      return {a, -1, -b};
    case 4:
      return {-a, b, 1};
    default:
      return {a, b, -1};
  }
}

// The inverse: which face a direction falls on, and where.
void locate(Dir d, int& face, double& a, double& b) {
  // The component with the largest absolute value names the face, and dividing by it brings the
  // point back onto the cube. Ties go to x, then y. A zero vector would divide by zero, but
  // faceDirection always sets one component to 1 or -1.
  const double ax = std::abs(d.x), ay = std::abs(d.y), az = std::abs(d.z);
  if (ax >= ay && ax >= az) {
    face = d.x > 0 ? 0 : 1;
    // The signs must mirror faceDirection exactly. For example face 0 at a = 0.5, b = 0 gives (1,
    // 0, 0.5), and here z / 1 = 0.5 comes back as a.
    a = d.x > 0 ? d.z / ax : -d.z / ax;
    b = d.y / ax;
  } else if (ay >= az) {
    face = d.y > 0 ? 2 : 3;
    a = d.x / ay;
    b = d.y > 0 ? d.z / ay : -d.z / ay;
  } else {
    face = d.z > 0 ? 4 : 5;
    a = d.z > 0 ? -d.x / az : d.x / az;
    b = d.y / az;
  }
}

const std::uint8_t* pixelAt(const ImageData& img, double a, double b) {
  // Maps -1..1 to a column. At a = 1 the product equals the width, one past the last column, so
  // 512 is clamped to 511.
  const int x = std::clamp(int((a + 1) / 2 * img.width), 0, img.width - 1);
  const int y = std::clamp(int((b + 1) / 2 * img.height), 0, img.height - 1);
  // Assumes three bytes per pixel without padding between rows, and returns a pointer into the
  // image, valid only while that image's pixels stay as they are.
  return &img.pixels[(std::size_t(y) * img.width + x) * 3];
}

// Mean difference per channel between every border pixel of every face and the pixel just across the edge on the
// neighbouring face. `rotate` turns one face by a quarter, to show what a misplaced face looks like.
double seamDifference(const std::vector<ImageData>& faces, bool rotateOne) {
  double sum = 0;
  long count = 0;
  for (int f = 0; f < 6; ++f) {
    const ImageData& img = faces[std::size_t(f)];
    // One size serves both directions and all neighbours, so the faces have to be square and
    // equally large.
    const int n = img.width;
    for (int i = 0; i < n; ++i) {
      for (int side = 0; side < 4; ++side) {
        // Sides 0 and 1 are the first and last column, 2 and 3 the first and last row; i runs
        // along the side. A corner pixel is visited twice, once for each of its sides.
        const int px = side == 0 ? 0 : side == 1 ? n - 1 : i, py = side == 2 ? 0 : side == 3 ? n - 1 : i;
        // The half pixel aims at pixel centres. With 512 pixels the first centre lies at -0.998,
        // and one pixel further out, 2 / 512, is -1.002: just over the edge, so locate answers
        // with the neighbour.
        double a = (px + 0.5) / n * 2 - 1, b = (py + 0.5) / n * 2 - 1;
        // One pixel further out, across the edge.
        const double oa = side == 0 ? a - 2.0 / n : side == 1 ? a + 2.0 / n : a;
        const double ob = side == 2 ? b - 2.0 / n : side == 3 ? b + 2.0 / n : b;
        int g;
        double ga, gb;
        locate(faceDirection(f, oa, ob), g, ga, gb);
        // Face 4 is turned by reading it at (-b, a) instead of (a, b). This must happen both when
        // it is the neighbour and when it is the face being walked, or its two sides of an edge
        // would not be turned alike.
        if (rotateOne && g == 4) {
          std::swap(ga, gb);
          ga = -ga;
        }
        // Done only after the point across the edge was computed, because a and b are overwritten
        // here.
        if (rotateOne && f == 4) {
          std::swap(a, b);
          a = -a;
        }
        const std::uint8_t* p = pixelAt(img, a, b);
        const std::uint8_t* q = pixelAt(faces[std::size_t(g)], ga, gb);
        for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - int(q[c]));
        count += 3;
      }
    }
  }
  // The mean lies between 0 for identical borders and 255.
  return sum / double(count);
}

TEST(GeneratedAssets, SkyFacesJoinWithoutSeams) {
  // The position in the list is the face number used by faceDirection, so the order of the names
  // matters as much as the names.
  const std::vector<std::string> files = listNames(kRoot / "data/sky_bluedream.xml", "skybox", "image", "file");
  ASSERT_EQ(files, (std::vector<std::string>{"sky/posx.jpg", "sky/negx.jpg", "sky/posy.jpg", "sky/negy.jpg",
                                             "sky/posz.jpg", "sky/negz.jpg"}));
  std::vector<ImageData> faces(6);
  for (std::size_t i = 0; i < 6; ++i) {
    // A failed decode ends the test here, since the comparison below reads pixels from all six
    // faces.
    ASSERT_TRUE(decodeJpeg(readFile(kRoot / "data" / files[i]), faces[i])) << files[i];
    EXPECT_EQ(faces[i].width, 512);
    EXPECT_EQ(faces[i].height, 512);
  }
  const double seam = seamDifference(faces, false);
  // The control run: a limit on the seam alone would also pass for flat, featureless faces.
  // Turning one face has to at least double the difference, which proves that the measure reacts.
  const double misplaced = seamDifference(faces, true);
  RecordProperty("seam", std::to_string(seam));
  RecordProperty("misplaced", std::to_string(misplaced));
  EXPECT_LT(seam, 3.0) << "neighbouring faces disagree along their edges";
  EXPECT_GT(misplaced, 2 * seam) << "a turned face should show";
}

// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratedAssets, FontSheetAndDescriptorAgree) {
  const fs::path sheetPath = kRoot / "data/font/verdana_50pt_bold_32bit.tga";
  ImageData sheet;
  ASSERT_TRUE(decodeTga(readFile(sheetPath), sheet));
  // The ink check below reads a fourth byte per pixel, so another pixel size must stop the test.
  ASSERT_EQ(sheet.bytesPerPixel, 4);

  tinyxml2::XMLDocument doc;
  // The descriptor's name is the sheet's full name with .xml added, so it ends in .tga.xml.
  ASSERT_EQ(doc.LoadFile((sheetPath.string() + ".xml").c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* font = doc.FirstChildElement("font");
  ASSERT_NE(font, nullptr);
  const tinyxml2::XMLElement* common = font->FirstChildElement("common");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->IntAttribute("lineHeight"), 49);
  EXPECT_EQ(common->IntAttribute("scaleW"), sheet.width);
  EXPECT_EQ(common->IntAttribute("scaleH"), sheet.height);

  struct Rect {
    int x = 0, y = 0, w = 0, h = 0, adv = 0;
    bool seen = false;
  };
  // One slot per character code from 0 to 255. The id is checked before it is used as an index,
  // and a missing id reads as -1 and fails there.
  std::vector<Rect> glyphs(256);
  const tinyxml2::XMLElement* chars = font->FirstChildElement("chars");
  ASSERT_NE(chars, nullptr);
  for (const tinyxml2::XMLElement* c = chars->FirstChildElement("char"); c; c = c->NextSiblingElement("char")) {
    const int id = c->IntAttribute("id", -1);
    ASSERT_TRUE(id >= 0 && id < 256) << id;
    Rect& r = glyphs[std::size_t(id)];
    EXPECT_FALSE(r.seen) << "code " << id << " defined twice";
    r = {c->IntAttribute("x"),      c->IntAttribute("y"),        c->IntAttribute("width"),
         c->IntAttribute("height"), c->IntAttribute("xadvance"), true};
    // Right and bottom edges are exclusive, so a glyph may end exactly at the sheet's width or
    // height.
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= sheet.width && r.y + r.h <= sheet.height) << "code " << id;
  }
  // Looks at alpha only: a pixel counts as ink when it is more than about half opaque, so faint
  // smoothed edges do not count.
  auto ink = [&](int x, int y) { return sheet.pixels[(std::size_t(y) * sheet.width + x) * 4 + 3] > 128; };
  for (int id = 0; id < 256; ++id) {
    const Rect& r = glyphs[std::size_t(id)];
    EXPECT_TRUE(r.seen) << "code " << id << " missing";
    // Codes 33 to 126 and 161 to 255 must show ink. The others, such as the space, must be defined
    // but may be blank.
    const bool printable = (id > 32 && id < 127) || id > 160;
    if (!printable) continue;
    EXPECT_GT(r.adv, 0) << "code " << id;
    int inked = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) inked += ink(x, y);
    EXPECT_GT(inked, 0) << "code " << id << " is blank";
  }

  // The game maps y / scaleH (a row index in decoded order) to a glyph's top edge, so in decoded order the bar of
  // "T" must come before its stem.
  const Rect& t = glyphs['T'];
  // Holds the ink of the non-empty rows only, so front and back are the first and last row of the
  // letter itself, whatever margin its rectangle has.
  std::vector<int> rowInk;
  for (int y = t.y; y < t.y + t.h; ++y) {
    int n = 0;
    for (int x = t.x; x < t.x + t.w; ++x) n += ink(x, y);
    if (n > 0) rowInk.push_back(n);
  }
  // Also keeps front and back below from being called on an empty vector.
  ASSERT_GE(rowInk.size(), 10u);
  // With a bar 20 pixels wide over a stem of 6, 20 > 12 holds; upside down it would be 6 > 40.
  EXPECT_GT(rowInk.front(), 2 * rowInk.back()) << "the font sheet is upside down for the game";

  const tinyxml2::XMLElement* kernings = font->FirstChildElement("kernings");
  ASSERT_NE(kernings, nullptr);
  int pairs = 0;
  for (const tinyxml2::XMLElement* k = kernings->FirstChildElement("kerning"); k;
       k = k->NextSiblingElement("kerning")) {
    EXPECT_TRUE(k->IntAttribute("first") < 256 && k->IntAttribute("second") < 256);
    ++pairs;
  }
  EXPECT_GT(pairs, 100);
}

// ---------------------------------------------------------------------------------------------------------------

struct Wav {
  // The header fields stay 0 until a format chunk is read, so a file without one fails the format
  // check at the end of parseWav.
  int format = 0, channels = 0, bits = 0, rate = 0;
  std::vector<std::int16_t> samples;
};

// Walks the chunks after the 12-byte header and picks out the format and the samples; chunks with
// other names are skipped. It returns false for a wrong header, a chunk running past the end, a
// format other than 1 (plain PCM), or no samples.
bool parseWav(const std::vector<std::uint8_t>& b, Wav& w) {
  // Both readers take the low byte first: the bytes 22 56 00 00 in hex give 0x5622, which is
  // 22050.
  auto u32 = [&](std::size_t o) { return std::uint32_t(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24); };
  auto u16 = [&](std::size_t o) { return int(b[o] | b[o + 1] << 8); };
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return false;
  for (std::size_t o = 12; o + 8 <= b.size();) {
    const std::string id(b.begin() + long(o), b.begin() + long(o) + 4);
    const std::size_t size = u32(o + 4);
    if (o + 8 + size > b.size()) return false;
    if (id == "fmt ") {
      w.format = u16(o + 8);
      w.channels = u16(o + 10);
      w.rate = int(u32(o + 12));
      w.bits = u16(o + 22);
    } else if (id == "data") {
      // Reads 16-bit samples whatever the header says, so the caller has to check the bit depth
      // itself. An odd last byte is left out.
      for (std::size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(std::int16_t(u16(o + 8 + i)));
    }
    // Chunks start at even offsets: a chunk of 5 bytes takes 8 + 5 + 1 = 14. Without the padding
    // byte the next name would be read one byte too early.
    o += 8 + size + (size & 1);
  }
  return w.format == 1 && !w.samples.empty();
}

TEST(GeneratedAssets, SoundEffectsAreListedWellFormedAndDoNotClip) {
  // The order is part of the check: the position is the sound's id, from 0 for move to 23 for
  // menu_keypress.
  const std::vector<std::string> expected = {"move",
                                             "cantmove",
                                             "lock",
                                             "rotate",
                                             "drop1",
                                             "drop2",
                                             "drop3",
                                             "lines1",
                                             "lines2",
                                             "lines3",
                                             "lines4",
                                             "colordel",
                                             "points",
                                             "flashbulb",
                                             "bleep",
                                             "game_over_pacman",
                                             "gameover_voice1",
                                             "voice_well_done",
                                             "voice_impressive",
                                             "voice_excellent",
                                             "voice_outstanding",
                                             "menu_mouseover",
                                             "menu_enter",
                                             "menu_keypress"};
  const std::vector<std::string> listed = listNames(kRoot / "data/sounds.xml", "files", "file", "fname");
  // The loop indexes both lists with the same i, so unequal lengths must end the test first.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(listed[i], "wav/" + expected[i] + ".wav");
    Wav w;
    ASSERT_TRUE(parseWav(readFile(kRoot / "data/wav" / (expected[i] + ".wav")), w));
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 22050);
    // Samples divided by rate is the length only because the files have a single channel.
    const double seconds = double(w.samples.size()) / w.rate;
    EXPECT_GT(seconds, 0.01);
    EXPECT_LT(seconds, 2.5);
    int peak = 0;
    // Widened to int first, because the absolute value of -32768 does not fit into 16 bits.
    for (std::int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    // Full scale is 32767, so the limit leaves a little headroom, while the lower limit catches a
    // sound that is almost empty.
    EXPECT_LT(peak, 32000) << "clips";
    EXPECT_GT(peak, 3000) << "nearly silent";
  }
}

TEST(GeneratedAssets, ListsNameTheShippedFiles) {
  const std::vector<std::string> textures = listNames(kRoot / "data/textures.xml", "files", "file", "fname");
  ASSERT_EQ(textures, (std::vector<std::string>{"textures/tile_texture.jpg", "textures/spheremap.jpg",
                                                "textures/billboard_star_bw.tga", "textures/opengl_small.tga",
                                                "textures/dragon_bg_10x20.tga", "textures/bg_girl1.tga"}));
  for (std::size_t i = 0; i < textures.size(); ++i) {
    SCOPED_TRACE(textures[i]);
    const std::vector<std::uint8_t> bytes = readFile(kRoot / "data" / textures[i]);
    ImageData img;
    // The file extension alone selects the decoder.
    ASSERT_TRUE(textures[i].ends_with(".jpg") ? decodeJpeg(bytes, img) : decodeTga(bytes, img));
    // A power of two has a single bit set, so n & (n - 1) is 0: 512 & 511 is 0, but 384 & 383 is
    // 256.
    EXPECT_EQ(img.width & (img.width - 1), 0) << "width not a power of two";
    EXPECT_EQ(img.height & (img.height - 1), 0) << "height not a power of two";
  }

  const std::vector<std::string> tracks = listNames(kRoot / "music/music.xml", "files", "file", "fname");
  ASSERT_FALSE(tracks.empty());
  for (const std::string& t : tracks) {
    const std::vector<std::uint8_t> bytes = readFile(kRoot / "music" / t);
    // A track that cannot be read arrives as an empty vector and stops here, before its first four
    // bytes are used.
    ASSERT_GT(bytes.size(), 100000u) << t;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OggS") << t;
    // Compares the name with a lower-case copy of itself. The cast to unsigned char is needed
    // because tolower is undefined for negative values other than EOF.
    EXPECT_EQ(t, [&] {
      std::string lower = t;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      return lower;
    }()) << "pack names are lower case";
  }
  // Only tiles that have an id attribute are counted; the ids themselves are not compared.
  EXPECT_EQ(listNames(kRoot / "data/tiles.xml", "tiles", "tile", "id").size(), 32u);
}

}  // namespace
