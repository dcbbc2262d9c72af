/*
 * Checks the TGA decoder against files built by hand in memory: a helper fills the 18 header
 * bytes, an operator appends the payload, and the result goes to decodeTga. One test compares the
 * pixels of accepted files, another the exact stderr text of refused ones. The last puts TGA bytes
 * into a pack and reads them through loadImageEntry, where the entry name decides which decoder
 * runs.
 */
#include <gtest/gtest.h>

#include "pack_fixture.h"
#include "res/image.h"

namespace {

// Sizes are split low byte first, so a width of 65535 becomes 0xFF 0xFF, and fields not passed
// stay 0. idLength and mapLength only announce bytes: the caller must append them itself, between
// the header and the pixels.
std::vector<std::uint8_t> tgaHeader(int type, int width, int height, int depth, int idLength = 0, int mapType = 0,
                                    int mapLength = 0, int mapBits = 0) {
  std::vector<std::uint8_t> h(18, 0);
  h[0] = std::uint8_t(idLength);
  h[1] = std::uint8_t(mapType);
  h[2] = std::uint8_t(type);
  h[5] = std::uint8_t(mapLength), h[6] = std::uint8_t(mapLength >> 8), h[7] = std::uint8_t(mapBits);
  h[12] = std::uint8_t(width), h[13] = std::uint8_t(width >> 8);
  h[14] = std::uint8_t(height), h[15] = std::uint8_t(height >> 8);
  h[16] = std::uint8_t(depth);
  return h;
}

// The left side is taken by value, so header + skipped bytes + pixels can be chained without
// changing an operand.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DecodeTga, AllFourImageTypes) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    int bpp;
    std::vector<std::uint8_t> pixels;
  };
  // The first case has 3 id bytes and 2 map entries of 15 bits, which take two bytes each, so 7
  // bytes must be skipped before the first pixel. In a run-length packet the top bit marks a run
  // and the low seven bits hold the count minus one: 0x84 asks for five pixels and is cut to the
  // two that a 2 x 1 image holds.
  const Case cases[] = {
      // true colour, B G R stored, R G B out; id field and a colour map skipped
      {"type 2, 24 bit, id and colour map",
       tgaHeader(2, 2, 1, 24, 3, 1, 2, 15) + std::vector<std::uint8_t>{9, 9, 9, 7, 7, 7, 7} +
           std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6},
       3,
       {3, 2, 1, 6, 5, 4}},
      {"type 2, 32 bit",
       tgaHeader(2, 1, 2, 32) + std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60, 70, 80},
       4,
       {30, 20, 10, 40, 70, 60, 50, 80}},
      {"type 2, 16 bit stays as stored",
       tgaHeader(2, 2, 1, 16) + std::vector<std::uint8_t>{1, 2, 3, 4},
       2,
       {1, 2, 3, 4}},
      {"type 3, 8 bit grey", tgaHeader(3, 3, 1, 8) + std::vector<std::uint8_t>{0, 128, 255}, 1, {0, 128, 255}},
      // run-length: 0x80 writes its pixel once, a raw packet of two, then a run of three
      {"type 10, 24 bit",
       tgaHeader(10, 3, 2, 24) + std::vector<std::uint8_t>{0x80, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x82, 10, 11, 12},
       3,
       {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 12, 11, 10, 12, 11, 10}},
      {"type 11, 8 bit, 0xFF runs 128", tgaHeader(11, 128, 1, 8) + std::vector<std::uint8_t>{0xFF, 77}, 1,
       std::vector<std::uint8_t>(128, 77)},
      {"type 11, a packet running past the last pixel is cut",
       tgaHeader(11, 2, 1, 8) + std::vector<std::uint8_t>{0x84, 5, 0x00, 6},
       1,
       {5, 5}},
      {"type 10, input ending early leaves the rest black",
       tgaHeader(10, 4, 1, 24) + std::vector<std::uint8_t>{0x81, 1, 2, 3, 0x01, 4},
       3,
       {3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0}},
      {"zero-sized image", tgaHeader(2, 0, 0, 32), 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageData image;
    // Accepted input has to decode silently, the cut packet and the data that ends early included.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(decodeTga(c.file, image));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image.bytesPerPixel, c.bpp);
    EXPECT_EQ(image.pixels, c.pixels);
    EXPECT_EQ(std::size_t(image.width) * image.height * image.bytesPerPixel, image.pixels.size());
  }
}

TEST(DecodeTga, EveryRejectionNamesItself) {
  // Seventeen bytes are one short of a header, and 2 x 2 pixels of 3 bytes need 12 bytes but get
  // 11. The 65535 x 65535 file carries a single run of 128 pixels, so its size alone must get it
  // refused.
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {std::vector<std::uint8_t>(17, 0), "\ninvalid tga file, header too small."},
      {tgaHeader(1, 1, 1, 8) + std::vector<std::uint8_t>{0}, "\nCan only handle targa files without palette."},
      {tgaHeader(9, 1, 1, 8) + std::vector<std::uint8_t>{0}, "\nCan only handle targa files without palette."},
      {tgaHeader(2, 1, 1, 15) + std::vector<std::uint8_t>{0, 0}, "Can only handle pixel depths of 8, 16, 24, and 32\n"},
      {tgaHeader(2, 1, 1, 24, 0, 2) + std::vector<std::uint8_t>{0, 0, 0},
       "Can only handle colour map types of 0 and 1\n"},
      // more pixels than the data could hold
      {tgaHeader(2, 2, 2, 24) + std::vector<std::uint8_t>(11, 0), "\ninvalid tga file, image larger than its data."},
      {tgaHeader(10, 65535, 65535, 32) + std::vector<std::uint8_t>{0xFF, 1, 2, 3, 4},
       "\ninvalid tga file, image larger than its data."},
  };
  for (const auto& [file, message] : cases) {
    ImageData image;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decodeTga(file, image));
    // The whole text is compared, line breaks included, so a second message would fail the test
    // too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
  }
}

}  // namespace

namespace {

TEST(LoadImageEntry, PicksTheDecoderByExtension) {
  const auto tga = tgaHeader(2, 1, 1, 24) + std::vector<std::uint8_t>{1, 2, 3};
  ResourcePack pack;
  ASSERT_TRUE(openBytes(pack, packOf({{"data/a.tga", tga, PackStorage::Bzip2},
                                      {"data/b.png", tga, PackStorage::Stored},
                                      {"data/c.jpg", tga, PackStorage::Stored}})));
  ImageData image;
  // The entry was packed as data/a.tga, so neither the lookup nor the choice of decoder may depend
  // on upper and lower case.
  EXPECT_TRUE(loadImageEntry(pack, "data/A.TGA", image));
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{3, 2, 1}));
  EXPECT_FALSE(loadImageEntry(pack, "data/b.png", image));     // no decoder for it
  EXPECT_FALSE(loadImageEntry(pack, "data/c.jpg", image));     // a TGA is no JPEG
  EXPECT_FALSE(loadImageEntry(pack, "data/none.tga", image));  // missing
}

}  // namespace
