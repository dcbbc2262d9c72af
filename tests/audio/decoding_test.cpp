// Pieces of the audio module that need no device: the decoder's memory callbacks, the bounded fill loop, WAV
// decoding and the device list.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include "audio/audio_system.h"
#include "audio/music_stream.h"
#include "audio/wav_decode.h"
#include "audio_test_support.h"

// The reads share one position in the source: 4 of the 10 bytes, then the 6 left, then none.
TEST(MemoryCallbacks, ReadCopiesWhatIsLeftAndStopsAtTheEnd) {
  std::vector<std::uint8_t> data(10);
  std::iota(data.begin(), data.end(), 0);
  MemorySource m{data.data(), 10, 0};
  std::uint8_t out[16] = {};
  EXPECT_EQ(memoryRead(out, 1, 4, &m), 4u);
  EXPECT_EQ(out[3], 3);
  EXPECT_EQ(memoryTell(&m), 4);
  EXPECT_EQ(memoryRead(out, 1, 16, &m), 6u);  // cut to the bytes left
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[5], 9);
  EXPECT_EQ(memoryRead(out, 1, 16, &m), 0u);
  EXPECT_EQ(memoryTell(&m), 10);
  // Items larger than one byte: only whole items, never past the end.
  m.position = 3;
  // From position 3 seven bytes are left, which hold one item of four. The other three stay
  // unread, so the position is 7 and not 10.
  EXPECT_EQ(memoryRead(out, 4, 3, &m), 1u);
  EXPECT_EQ(memoryTell(&m), 7);
  EXPECT_EQ(memoryClose(&m), 1);
}

TEST(MemoryCallbacks, SeekKeepsThePositionInsideTheData) {
  std::vector<std::uint8_t> data(100);
  struct Case {
    std::uint32_t from;
    std::int64_t offset;
    int whence;
    long expected;
  };
  // Targets are clamped to 0..100: 50 + 80 stops at 100, and from the end 100 - 30 gives 70. The
  // low 32 bits of 1LL << 40 are all zero, so an offset narrowed to 32 bits would leave the
  // position at 50 and fail the last row.
  const Case cases[] = {
      {50, 10, SEEK_SET, 10},  {50, 250, SEEK_SET, 100},       {50, -5, SEEK_SET, 0},   {50, 20, SEEK_CUR, 70},
      {50, 80, SEEK_CUR, 100}, {50, -80, SEEK_CUR, 0},         {50, -30, SEEK_END, 70}, {50, 10, SEEK_END, 100},
      {50, -400, SEEK_END, 0}, {50, 1LL << 40, SEEK_CUR, 100},
  };
  for (const Case& c : cases) {
    MemorySource m{data.data(), 100, c.from};
    // The result is 0 for a clamped seek as well; only the position shows the cut.
    EXPECT_EQ(memorySeek(&m, c.offset, c.whence), 0);
    EXPECT_EQ(memoryTell(&m), c.expected) << "offset " << c.offset << " whence " << c.whence;
  }
}

TEST(MemoryCallbacks, UnknownSeekCommandIsReportedAndIgnored) {
  std::vector<std::uint8_t> data(100);
  MemorySource m{data.data(), 100, 42};
  // This message goes to standard output, while the decoder's errors below are caught on standard
  // error.
  testing::internal::CaptureStdout();
  EXPECT_EQ(memorySeek(&m, 7, 99), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** ERROR *** Unknown seek command in VorbisSeek\n");
  EXPECT_EQ(memoryTell(&m), 42);
}

TEST(DecodeInto, FillsUntilFullOrEnd) {
  std::vector<std::uint8_t> out(1000);
  int calls = 0;
  // A decoder that yields 300 bytes per call: four calls fill 1000 bytes, the last one cut to the room left.
  auto many = [&](char* p, int room) {
    ++calls;
    const int n = std::min(room, 300);
    std::fill(p, p + n, 1);
    return long(n);
  };
  EXPECT_EQ(decodeInto(out.data(), out.size(), many), 1000u);
  EXPECT_EQ(calls, 4);
  // The calls yield 200, 200 and 50 bytes, then 0, which ends the fill with 450 of the 1000 bytes.
  int left = 450;
  auto ending = [&](char*, int room) {
    const int n = std::min({room, 200, left});
    left -= n;
    return long(n);
  };
  EXPECT_EQ(decodeInto(out.data(), out.size(), ending), 450u);
}

TEST(DecodeInto, ErrorsAreReportedAndARunOfThemEndsTheFill) {
  std::vector<std::uint8_t> out(1000);
  // A passing gap: errors between good data are reported and decoding goes on.
  int call = 0;
  // Calls 1, 4, 5 and 6 bring 250 bytes each, so the two errors cost no data. The exact text
  // compared below also holds the order of the reports and the line break before each.
  auto gap = [&](char*, int room) -> long {
    ++call;
    if (call == 2) return -132;
    if (call == 3) return -128;
    return std::min(room, 250);
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(decodeInto(out.data(), out.size(), gap), 1000u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nNot Vorbis data.\nRead from media.");

  // A stream that reports errors without end must not hang the fill: it ends with what it has.
  int calls = 0;
  auto broken = [&](char*, int room) -> long { return ++calls == 1 ? std::min(room, 100) : -1; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(decodeInto(out.data(), out.size(), broken), 100u);
  testing::internal::GetCapturedStderr();
  // One good call, then a full run of errors: the fill gives up on the error that completes the
  // run and keeps the 100 bytes it had.
  EXPECT_EQ(calls, 1 + kMaxDecodeErrorRun);
}

TEST(DecodeInto, ErrorTexts) {
  EXPECT_STREQ(decoderErrorText(-134), "Vorbis version mismatch.");
  EXPECT_STREQ(decoderErrorText(-133), "Invalid Vorbis header.");
  EXPECT_STREQ(decoderErrorText(-129), "Internal logic fault (bug or heap/stack corruption.");
  // A code without a text of its own gets the general one.
  EXPECT_STREQ(decoderErrorText(-3), "Unknown Ogg error.");
}

TEST(WavDecoding, LayoutsBecomeWhatOpenAlTakes) {
  struct Case {
    const char* file;
    int channels, bits, frequency;
    std::size_t bytes;  // samples * channels * bits / 8
  };
  // The stereo row has 2205 frames of 4 bytes. The float row has 1103 samples, which would take
  // 4412 bytes as 32-bit floats but take 2206 once converted.
  const Case cases[] = {
      {"burst.wav", 1, 16, 22050, 4410 * 2},
      {"tick_u8.wav", 1, 8, 11025, 551},
      {"tick_s16_stereo.wav", 2, 16, 44100, 2205 * 4},
      {"tick_f32.wav", 1, 16, 22050, 1103 * 2},  // float converted to 16-bit
  };
  for (const Case& c : cases) {
    PcmSound pcm;
    std::string error;
    ASSERT_TRUE(decodeWav(readFileBytes(fixturePath(c.file)), pcm, error)) << c.file << ": " << error;
    EXPECT_EQ(pcm.channels, c.channels) << c.file;
    EXPECT_EQ(pcm.bits, c.bits) << c.file;
    EXPECT_EQ(pcm.frequency, c.frequency) << c.file;
    // Eight bytes of slack allow for a few samples more or less, far too little to hide a wrong
    // sample size.
    EXPECT_NEAR(double(pcm.samples.size()), double(c.bytes), 8.0) << c.file;
  }
}

TEST(WavDecoding, DamagedImagesFailWithAReason) {
  std::vector<std::uint8_t> wav = readFileBytes(fixturePath("burst.wav"));
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {'R', 'I', 'F', 'F'},
      std::vector<std::uint8_t>(wav.begin(), wav.begin() + 30),  // cut inside the format chunk
      readFileBytes(fixturePath("track_low.ogg")),
  };
  // pcm and error are made anew for each image, so a reason left by the one before cannot pass for
  // this one's.
  for (const auto& image : bad) {
    PcmSound pcm;
    std::string error;
    EXPECT_FALSE(decodeWav(image, pcm, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(DeviceList, TakesAtMostSixteenNamesAndFindsTheDefault) {
  std::string list;
  // The zero is added as a character because a "\0" literal would append nothing. Each name ends
  // with one zero, and the extra one after the loop ends the list.
  for (int i = 0; i < 20; ++i) list += "Device " + std::to_string(i) + '\0';
  list += '\0';
  std::vector<std::string> names;
  // Starts at -1, which is no valid index, so the check for 3 cannot pass on a value that was
  // never set.
  int def = -1;
  parseDeviceList(list.c_str(), "Device 3", names, def);
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names[15], "Device 15");
  EXPECT_EQ(def, 3);
  // "Device 18" is in the list but not among the 16 names kept, so the default falls back to index
  // 0, as it does for an empty name.
  parseDeviceList(list.c_str(), "Device 18", names, def);  // past the cut: unknown
  EXPECT_EQ(def, 0);
  parseDeviceList(list.c_str(), "", names, def);
  EXPECT_EQ(def, 0);
  // names still holds 16 entries from the call before, so this also shows that a null list clears
  // them.
  parseDeviceList(nullptr, nullptr, names, def);
  EXPECT_TRUE(names.empty());
}

TEST(DeviceList, HtmlMarksTheDefaultAndEscapesNames) {
  // The index counts from 0, so 1 marks the second card. The mark follows the escaped name, inside
  // the list item.
  EXPECT_EQ(devicesHtml({"OpenAL Soft", "Card <2> & co"}, 1),
            "available openAL audio devices:<br><ul><li>OpenAL Soft</li>\n<li>Card &lt;2&gt; &amp; co (default)</li>\n"
            "</ul>");
  // With no names, index 0 refers to nothing and no item is marked.
  EXPECT_EQ(devicesHtml({}, 0), "available openAL audio devices:<br><ul></ul>");
}
