/*
 * Decodes JPEG data with decodeJpeg and holds the result against libjpeg-turbo, then feeds it
 * unsupported, forged and damaged data. For the comparison, encodeJpeg makes the input,
 * expectAgreesWithLibjpeg decodes it both ways, and compare turns the two pictures into a
 * Difference. The largest differences gather in the global worst until printWorst shows and clears
 * them, so a comparing test ends with that call. The remaining tests look at the return value, the
 * picture's size and the problem text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "jpeg_reference.h"
#include "res/image.h"

namespace {

struct Difference {
  double mean[3] = {0, 0, 0};
  int largest = 0;
};

// Our bottom-up output against libjpeg-turbo's top-down rows.
Difference compare(const ImageData& ours, const std::vector<std::uint8_t>& reference) {
  Difference d;
  const std::size_t row = std::size_t(ours.width) * 3;
  for (int y = 0; y < ours.height; ++y) {
    const std::uint8_t* a = ours.pixels.data() + std::size_t(ours.height - 1 - y) * row;
    const std::uint8_t* b = reference.data() + std::size_t(y) * row;
    for (std::size_t i = 0; i < row; ++i) {
      const int diff = std::abs(int(a[i]) - int(b[i]));
      d.mean[i % 3] += diff;
      d.largest = std::max(d.largest, diff);
    }
  }
  for (double& m : d.mean) m /= double(ours.width) * ours.height;
  return d;
}

// The largest differences met, printed once per test for the record.
Difference worst;

// Allows a mean difference of 1 per channel and 8 for a single value, since two decoders may round
// differently. The size checks come before compare because it indexes both buffers by our size. A
// failed ASSERT leaves only this helper, so the calling test goes on with its next picture and
// worst keeps its value.
void expectAgreesWithLibjpeg(const std::vector<std::uint8_t>& jpeg, const std::string& what) {
  SCOPED_TRACE(what);
  ImageData ours;
  std::string problem;
  ASSERT_TRUE(decodeJpeg(jpeg, ours, &problem));
  EXPECT_EQ(problem, "");  // an intact file reports no damage
  int width = 0, height = 0;
  const auto reference = referenceDecode(jpeg, width, height);
  ASSERT_EQ(ours.width, width);
  ASSERT_EQ(ours.height, height);
  ASSERT_EQ(ours.bytesPerPixel, 3);
  ASSERT_EQ(ours.pixels.size(), std::size_t(width) * height * 3);
  const Difference d = compare(ours, reference);
  for (int c = 0; c < 3; ++c) EXPECT_LE(d.mean[c], 1.0) << "channel " << c;
  EXPECT_LE(d.largest, 8);
  for (int c = 0; c < 3; ++c) worst.mean[c] = std::max(worst.mean[c], d.mean[c]);
  worst.largest = std::max(worst.largest, d.largest);
}

void printWorst() {
  std::cout << "largest mean difference per channel " << worst.mean[0] << " " << worst.mean[1] << " " << worst.mean[2]
            << ", largest difference " << worst.largest << "\n";
  worst = Difference{};
}

TEST(DecodeJpeg, AgreesWithLibjpegOnBothSamplingsWithAndWithoutRestarts) {
  struct Size {
    int w, h;
  };
  // Whole MCUs, partial MCUs at the right and bottom, and a width that is even but not a multiple of four.
  const Size sizes[] = {{64, 48}, {100, 52}, {98, 30}, {256, 256}};
  // An MCU is 8x8 pixels with luma 1 and 16x16 with luma 2. At 64x48 and luma 2 there are 4 x 3 =
  // 12 MCUs, so an interval of 5 gives groups of 5, 5 and 2 that cross the row ends, while 1 puts
  // a restart between all neighbouring MCUs and 0 uses none.
  for (const Size s : sizes)
    for (int luma : {1, 2})
      for (int restart : {0, 1, 5})
        for (bool optimize : {false, true}) {
          JpegLayout layout;
          layout.lumaH = layout.lumaV = luma;
          layout.restartInterval = restart;
          layout.optimizeTables = optimize;
          const auto jpeg = encodeJpeg(testPicture(s.w, s.h, s.w * 31 + luma), s.w, s.h, layout);
          expectAgreesWithLibjpeg(jpeg, std::to_string(s.w) + "x" + std::to_string(s.h) + " luma " +
                                            std::to_string(luma) + "x" + std::to_string(luma) + " restart " +
                                            std::to_string(restart) + (optimize ? " optimized tables" : ""));
        }
  printWorst();
}

TEST(DecodeJpeg, HighQualityAndLowQualityAgreeToo) {
  // At quality 100 the quantization steps are all 1, so nearly every coefficient survives; at 30
  // the steps are coarse and many coefficients become zero.
  for (int quality : {30, 100}) {
    JpegLayout layout;
    layout.quality = quality;
    expectAgreesWithLibjpeg(encodeJpeg(testPicture(128, 64), 128, 64, layout), "quality " + std::to_string(quality));
  }
  printWorst();
}

TEST(DecodeJpeg, AgreesWithLibjpegOnEveryJpegOfTheGame) {
  const std::filesystem::path data = std::filesystem::path(CUBELUNE_SOURCE_DIR) / "data";
  if (!std::filesystem::is_directory(data)) GTEST_SKIP() << "no data/ folder yet";
  int checked = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(data)) {
    if (!file.is_regular_file() || file.path().extension() != ".jpg") continue;
    std::ifstream in(file.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expectAgreesWithLibjpeg(bytes, file.path().string());
    ++checked;
  }
  std::cout << "checked " << checked << " JPEG files of data/\n";
  printWorst();
}

TEST(DecodeJpeg, RejectsWhatItDoesNotDecode) {
  auto make = [&](JpegLayout layout, int w = 64, int h = 64) { return encodeJpeg(testPicture(w, h), w, h, layout); };
  JpegLayout progressive, grey, subsampled422, arithmetic;
  progressive.progressive = true;
  grey.grey = true;
  subsampled422.lumaH = 2, subsampled422.lumaV = 1;
  arithmetic.arithmetic = true;
  // The default layout must be one the decoder accepts, because the bad cases differ from it in a
  // single property or are cut from this file.
  const auto good = make({});
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {make(progressive), "progressive"},
      {make({}, 255, 256), "odd width"},
      {make({}, 256, 255), "odd height"},
      {make(grey), "grey"},
      {make(subsampled422), "4:2:2"},
      {make(arithmetic), "arithmetic coding"},
      {std::vector<std::uint8_t>(good.begin(), good.begin() + 300), "cut inside the headers"},
      {std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}, "not a JPEG"},
      {{}, "empty"},
  };
  for (const auto& [bytes, what] : cases) {
    ImageData image;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decodeJpeg(bytes, image)) << what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what;  // JPEG failures are silent
  }
}

TEST(DecodeJpeg, ForgedSizeWithLittleDataIsRefusedNotAllocated) {
  auto jpeg = encodeJpeg(testPicture(16, 16), 16, 16, {});
  // SOF0 holds height and width at offsets 5..8 after its marker.
  const std::uint8_t sofMarker[] = {0xFF, 0xC0};
  const auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(sofMarker), std::end(sofMarker));
  ASSERT_NE(sof, jpeg.end());
  // The same byte fills all four places, giving 0xFEFE = 65278 for both sides. That is even, so
  // the odd-size rule does not apply, and the pixels would take about 12.8 billion bytes.
  std::fill(sof + 5, sof + 9, 0xFE);  // 65278 x 65278
  ImageData image;
  EXPECT_FALSE(decodeJpeg(jpeg, image));
}

TEST(DecodeJpeg, TruncatedScanStillDecodesToThePicturesSize) {
  auto jpeg = encodeJpeg(testPicture(64, 64), 64, 64, {});
  jpeg.resize(jpeg.size() * 3 / 4);
  ImageData image;
  ASSERT_TRUE(decodeJpeg(jpeg, image));
  EXPECT_EQ(image.pixels.size(), 64u * 64 * 3);
}

// Damaged scan data still decode as far as they go, but the damage is reported; intact pictures report none.
TEST(DecodeJpeg, DamagedScanDataAreReported) {
  JpegLayout restarts;
  restarts.restartInterval = 4;
  const auto intact = encodeJpeg(testPicture(64, 64), 64, 64, {});
  const auto intactRestarts = encodeJpeg(testPicture(64, 64), 64, 64, restarts);
  // The SOS segment is 14 bytes with its marker: 2 for the marker, 2 for the length, 1 for the
  // count, 3 x 2 for the components and 3 for the spectral parameters.
  const auto scanStart = [](const std::vector<std::uint8_t>& j) {
    const std::uint8_t sos[] = {0xFF, 0xDA};
    const auto at = std::search(j.begin(), j.end(), std::begin(sos), std::end(sos));
    return static_cast<std::size_t>(at - j.begin()) + 14;  // past the three-component SOS segment
  };
  auto cut = intact;
  cut.resize(cut.size() * 3 / 4);
  auto eoiInside = intact;
  const std::size_t middle = (scanStart(intact) + intact.size()) / 2;
  eoiInside[middle] = 0xFF;
  eoiInside[middle + 1] = 0xD9;
  auto garbage = intact;
  // 0xFE is used rather than 0xFF so that the 64 bytes form no marker and are read as
  // entropy-coded data.
  for (std::size_t i = scanStart(intact) + 8; i < scanStart(intact) + 72; ++i) garbage[i] = 0xFE;
  auto noRestart = intactRestarts;
  // The bound stops short of the last two bytes, the real end marker. Four MCUs per interval make
  // three restart markers in this picture of 16 MCUs.
  for (std::size_t i = scanStart(intactRestarts); i + 1 < noRestart.size() - 2; ++i)
    if (noRestart[i] == 0xFF && noRestart[i + 1] >= 0xD0 && noRestart[i + 1] <= 0xD7) {
      noRestart[i + 1] = 0xD9;  // the first restart marker becomes the end of the picture
      break;
    }
  // Holds a reference, so the damaged copies above must stay alive as named variables while the
  // loop runs.
  struct Case {
    const std::vector<std::uint8_t>& bytes;
    const char* what;
  };
  for (const Case c : {Case{cut, "cut short"}, Case{eoiInside, "an end marker in the middle"},
                       Case{garbage, "garbage bytes"}, Case{noRestart, "a restart marker lost"}}) {
    SCOPED_TRACE(c.what);
    ImageData image;
    std::string problem;
    ASSERT_TRUE(decodeJpeg(c.bytes, image, &problem));
    EXPECT_EQ(image.pixels.size(), 64u * 64 * 3);
    EXPECT_EQ(problem.rfind("damaged scan data: ", 0), 0u) << problem;
  }
  for (const auto* j : {&intact, &intactRestarts}) {
    ImageData image;
    // Starts non-empty to show that a clean decode clears the text left by an earlier call.
    std::string problem = "x";
    ASSERT_TRUE(decodeJpeg(*j, image, &problem));
    EXPECT_EQ(problem, "");
  }
  ImageData image;
  std::string problem;
  EXPECT_FALSE(decodeJpeg(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}, image, &problem));
  EXPECT_NE(problem.find("not a baseline JPEG"), std::string::npos) << problem;
}

}  // namespace
