// The AVI writer, checked by the tests' own reader (avi_reader.h) and, where installed, by ffprobe and ffmpeg;
// the recording names; the 25 fps pacing.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avi_reader.h"
#include "record/avi_recorder.h"
#include "record/avi_writer.h"
#include "record/frame_pacer.h"

namespace fs = std::filesystem;
using avi_test::readAvi;
using avi_test::u16;
using avi_test::u32;

namespace {

struct TempFolder {
  fs::path path;
  TempFolder() {
    path = fs::temp_directory_path() /
           ("cubelune_record_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
};

// A frame whose every pixel differs by position and frame number, rows padded to 4 bytes as GL reads them.
std::vector<std::uint8_t> testFrame(int w, int h, int n, std::size_t& stride) {
  stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> f(stride * h, 0xEE);  // padding that must not show in the picture
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = f.data() + y * stride + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 7 + n * 40);
      p[1] = static_cast<std::uint8_t>(y * 11 + n);
      p[2] = static_cast<std::uint8_t>((x + y) * 3);
    }
  return f;
}

// Smooth enough for JPEG to keep close.
std::vector<std::uint8_t> smoothFrame(int w, int h, std::size_t& stride) {
  stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> f(stride * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = f.data() + y * stride + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = 128;
    }
  return f;
}

bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

std::string run(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    if (pclose(p) != 0) out = "FAILED:" + out;
  }
  return out;
}

// ffprobe's view: "codec,width,height,rate,frames" of the one video stream; "FAILED..." on any error.
std::string probe(const fs::path& file) {
  return run(
      "ffprobe -v error -count_frames -select_streams v -show_entries "
      "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
      file.string() + "' 2>&1; ffprobe -v error -show_entries stream=index -of csv=p=0 '" + file.string() +
      "' 2>&1 | wc -l");
}

}  // namespace

TEST(AviWriter, UncompressedHeadersChunksAndIndexes) {
  TempFolder dir;
  const fs::path file = dir.path / "a.avi";
  const int w = 33, h = 7;  // 99-byte rows: padded to 100 in the file
  AviWriter writer;
  ASSERT_EQ(writer.open(file, w, h, AviCodec::Uncompressed), AviWriter::Status::Ok);
  std::size_t stride = 0;
  std::vector<std::vector<std::uint8_t>> frames;
  for (int n = 0; n < 3; ++n) frames.push_back(testFrame(w, h, n, stride));
  ASSERT_EQ(writer.writeFrame(frames[0].data(), stride), AviWriter::Status::Ok);
  ASSERT_EQ(writer.writeFrame(frames[1].data(), stride, 2), AviWriter::Status::Ok);  // repeated
  ASSERT_EQ(writer.writeFrame(frames[2].data(), stride), AviWriter::Status::Ok);
  ASSERT_TRUE(writer.close());

  const auto f = readAvi(file.string());
  ASSERT_TRUE(f.ok) << f.error;
  ASSERT_EQ(f.riffForms, std::vector<std::string>{"AVI "});
  const auto& b = f.bytes;
  // Main header: 40000 us per frame, index present, 4 frames, 1 stream, the size.
  EXPECT_EQ(u32(b, f.avih), 40000u);
  EXPECT_EQ(u32(b, f.avih + 12) & 0x10, 0x10u);
  EXPECT_EQ(u32(b, f.avih + 16), 4u);
  EXPECT_EQ(u32(b, f.avih + 24), 1u);
  EXPECT_EQ(u32(b, f.avih + 32), static_cast<std::uint32_t>(w));
  EXPECT_EQ(u32(b, f.avih + 36), static_cast<std::uint32_t>(h));
  // Stream header: "vids", no handler, scale 1, rate 25, length 4, frame rectangle.
  EXPECT_EQ(avi_test::tag(b, f.strh), "vids");
  EXPECT_EQ(u32(b, f.strh + 4), 0u);
  EXPECT_EQ(u32(b, f.strh + 20), 1u);
  EXPECT_EQ(u32(b, f.strh + 24), 25u);
  EXPECT_EQ(u32(b, f.strh + 32), 4u);
  EXPECT_EQ(u32(b, f.strh + 36), 100u * h);
  EXPECT_EQ(u16(b, f.strh + 52), w);
  EXPECT_EQ(u16(b, f.strh + 54), h);
  // The 40-byte bitmap-info header.
  const std::array<std::uint32_t, 4> head = {u32(b, f.strf), u32(b, f.strf + 4), u32(b, f.strf + 8),
                                             u32(b, f.strf + 16)};
  EXPECT_EQ(head, (std::array<std::uint32_t, 4>{40, 33, 7, 0}));
  EXPECT_EQ(u16(b, f.strf + 12), 1);
  EXPECT_EQ(u16(b, f.strf + 14), 24);
  EXPECT_EQ(u32(b, f.strf + 20), 100u * h);
  EXPECT_EQ(u32(b, f.strf + 24), 2835u);
  EXPECT_EQ(u32(b, f.strf + 28), 2835u);
  EXPECT_EQ(u32(b, f.dmlh), 4u);
  // Chunks hold the rows as given, each padded to 4 bytes; both indexes point at them.
  ASSERT_EQ(f.frames.size(), 4u);
  const int source[] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.frames[i].id, "00db");
    ASSERT_EQ(f.frames[i].size, 100u * h);
    const std::uint8_t* data = b.data() + f.frames[i].offset + 8;
    for (int y = 0; y < h; ++y) {
      EXPECT_EQ(0, std::memcmp(data + y * 100, frames[source[i]].data() + y * stride, 99));
    }
    ASSERT_EQ(f.idx1.size(), 4u);
    EXPECT_EQ(f.idx1[i].dataOffset, f.frames[i].offset + 8);
    EXPECT_EQ(f.idx1[i].size, f.frames[i].size);
    EXPECT_TRUE(f.idx1[i].keyframe);
    ASSERT_EQ(f.stdIndexes.size(), 1u);
    EXPECT_EQ(f.stdIndexes[0][i].dataOffset, f.frames[i].offset + 8);
    EXPECT_TRUE(f.stdIndexes[0][i].keyframe);
  }
  EXPECT_EQ(f.superDurations, std::vector<std::uint32_t>{4});

  if (!haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  EXPECT_EQ(probe(file), "rawvideo,33,7,25/1,4\n1\n");
  // ffmpeg decodes the padded rows to the picture given (top row first in its output).
  const std::string raw = run("ffmpeg -v error -i '" + file.string() + "' -frames:v 1 -f rawvideo -pix_fmt bgr24 -");
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    EXPECT_EQ(0, std::memcmp(raw.data() + (h - 1 - y) * w * 3, frames[0].data() + y * stride, w * 3)) << "row " << y;
}

TEST(AviWriter, MotionJpegFramesDecodeCloseToTheSource) {
  TempFolder dir;
  const fs::path file = dir.path / "m.avi";
  const int w = 161, h = 90;
  std::size_t stride = 0;
  const auto frame = smoothFrame(w, h, stride);
  AviWriter writer;
  ASSERT_EQ(writer.open(file, w, h, AviCodec::MotionJpeg), AviWriter::Status::Ok);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(writer.writeFrame(frame.data(), stride), AviWriter::Status::Ok);
  ASSERT_TRUE(writer.close());
  const auto f = readAvi(file.string());
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(avi_test::tag(f.bytes, f.strh + 4), "MJPG");
  EXPECT_EQ(avi_test::tag(f.bytes, f.strf + 16), "MJPG");
  ASSERT_EQ(f.frames.size(), 5u);
  for (const auto& c : f.frames) {
    EXPECT_EQ(c.id, "00dc");
    EXPECT_EQ(f.bytes[c.offset + 8], 0xFF);  // a JPEG's SOI
    EXPECT_EQ(f.bytes[c.offset + 9], 0xD8);
  }
  ASSERT_EQ(f.idx1.size(), 5u);
  EXPECT_EQ(f.idx1[4].dataOffset, f.frames[4].offset + 8);

  if (!haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  EXPECT_EQ(probe(file), "mjpeg,161,90,25/1,5\n1\n");
  const std::string raw = run("ffmpeg -v error -i '" + file.string() + "' -frames:v 1 -f rawvideo -pix_fmt bgr24 -");
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(w * h * 3));
  double diff = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x)
      diff +=
          std::abs(static_cast<int>(static_cast<std::uint8_t>(raw[(h - 1 - y) * w * 3 + x])) - frame[y * stride + x]);
  EXPECT_LT(diff / (w * h * 3), 3.0);  // upright and close: a flipped picture differs by about 64
}

// Past the RIFF limit the recording goes on in AVIX RIFFs; each is indexed and none exceeds the limit.
TEST(AviWriter, OpenDmlExtensionPastTheLimitAndStopWhenFull) {
  TempFolder dir;
  const int w = 64, h = 48;  // 9216 bytes a frame
  std::size_t stride = 0;
  const auto frame = testFrame(w, h, 1, stride);
  for (const AviCodec codec : {AviCodec::Uncompressed, AviCodec::MotionJpeg}) {
    SCOPED_TRACE(static_cast<int>(codec));
    const fs::path file = dir.path / (codec == AviCodec::Uncompressed ? "u.avi" : "m.avi");
    AviLimits limits;
    limits.riffLimit = 64 * 1024;
    limits.superIndexEntries = 6;
    AviWriter writer;
    ASSERT_EQ(writer.open(file, w, h, codec, limits), AviWriter::Status::Ok);
    int written = 0;
    AviWriter::Status s = AviWriter::Status::Ok;
    while (written < 1000 && (s = writer.writeFrame(frame.data(), stride)) == AviWriter::Status::Ok) ++written;
    if (codec == AviCodec::Uncompressed) {
      EXPECT_EQ(s, AviWriter::Status::Full);
      EXPECT_EQ(writer.riffCount(), 6);
    }
    ASSERT_TRUE(writer.close());
    const auto f = readAvi(file.string());
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_GE(f.riffForms.size(), 2u);
    EXPECT_EQ(f.riffForms[0], "AVI ");
    for (std::size_t r = 1; r < f.riffForms.size(); ++r) EXPECT_EQ(f.riffForms[r], "AVIX");
    for (const auto size : f.riffSizes) EXPECT_LE(size, limits.riffLimit);
    ASSERT_EQ(f.frames.size(), static_cast<std::size_t>(written));
    EXPECT_EQ(u32(f.bytes, f.strh + 32), static_cast<std::uint32_t>(written));
    EXPECT_EQ(u32(f.bytes, f.dmlh), static_cast<std::uint32_t>(written));
    // idx1 and avih count the first RIFF only; the standard indexes together cover every chunk in order.
    EXPECT_EQ(u32(f.bytes, f.avih + 16), f.idx1.size());
    ASSERT_EQ(f.stdIndexes.size(), f.riffForms.size());
    std::size_t k = 0;
    for (std::size_t r = 0; r < f.stdIndexes.size(); ++r) {
      EXPECT_EQ(f.superDurations[r], f.stdIndexes[r].size());
      for (const auto& e : f.stdIndexes[r]) {
        ASSERT_LT(k, f.frames.size());
        EXPECT_EQ(e.dataOffset, f.frames[k].offset + 8);
        EXPECT_EQ(e.size, f.frames[k].size);
        ++k;
      }
    }
    EXPECT_EQ(k, f.frames.size());
    if (haveTool("ffprobe")) {
      const std::string p = probe(file);
      EXPECT_EQ(p.rfind("FAILED", 0), std::string::npos) << p;
      EXPECT_NE(p.find("," + std::to_string(written) + "\n"), std::string::npos) << p;
    }
  }
}

TEST(AviWriter, ZeroFramesAndNeverReplacingAFile) {
  TempFolder dir;
  const fs::path empty = dir.path / "empty.avi";
  {
    AviWriter writer;
    ASSERT_EQ(writer.open(empty, 20, 10, AviCodec::MotionJpeg), AviWriter::Status::Ok);
  }  // the destructor completes it
  const auto f = readAvi(empty.string());
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_TRUE(f.frames.empty());
  EXPECT_EQ(u32(f.bytes, f.strh + 32), 0u);
  if (haveTool("ffprobe")) {
    const std::string p = probe(empty);
    EXPECT_EQ(p.rfind("FAILED", 0), std::string::npos) << p;
  }

  const fs::path mine = dir.path / "mine.avi";
  std::ofstream(mine) << "the player's file";
  AviWriter writer;
  EXPECT_EQ(writer.open(mine, 20, 10, AviCodec::Uncompressed), AviWriter::Status::OpenFailed);
  EXPECT_FALSE(writer.reason().empty());
  std::ifstream in(mine);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's file");
}

TEST(Recording, NextFreeName) {
  TempFolder dir;
  EXPECT_EQ(nextRecordingName(dir.path), dir.path / "output0.avi");
  std::ofstream(dir.path / "output0.avi") << "x";
  std::ofstream(dir.path / "output1.avi") << "x";
  EXPECT_EQ(nextRecordingName(dir.path), dir.path / "output2.avi");
  // A gap is filled; a folder or a dangling link holding a name is skipped.
  std::ofstream(dir.path / "output3.avi") << "x";
  fs::create_directory(dir.path / "output2.avi");
  fs::create_symlink(dir.path / "nowhere", dir.path / "output4.avi");
  EXPECT_EQ(nextRecordingName(dir.path), dir.path / "output5.avi");
  fs::remove(dir.path / "output1.avi");
  EXPECT_EQ(nextRecordingName(dir.path), dir.path / "output1.avi");
}

TEST(Recording, StartWriteStopLeavesTheNextFile) {
  TempFolder dir;
  std::ofstream(dir.path / "output0.avi") << "older";
  std::size_t stride = 0;
  const auto frame = testFrame(30, 20, 0, stride);
  fs::path made;
  {
    auto r = AviRecorder::startRecording(dir.path, 30, 20, 0, 1000);
    ASSERT_NE(r, nullptr);
    made = r->path();
    EXPECT_EQ(r->framesDue(1000), 1);
    ASSERT_TRUE(r->writeFrame(frame.data(), stride, r->framesDue(1000)));
    EXPECT_EQ(r->framesDue(1030), 0);  // a frame drawn 30 ms later is not needed
    EXPECT_EQ(r->framesDue(1130), 3);  // 130 ms: frames 0..3 are due, one written
  }
  EXPECT_EQ(made, dir.path / "output1.avi");
  const auto f = readAvi(made.string());
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(f.frames.size(), 1u);
  // A folder that takes no file: no recorder, and the old file is untouched.
  EXPECT_EQ(AviRecorder::startRecording(dir.path / "missing", 30, 20, 1, 0), nullptr);
  std::ifstream in(dir.path / "output0.avi");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
}

TEST(FramePacing, TwentyFiveFramesPerSecondOfRealTime) {
  using frame_pacing::copiesNow;
  using frame_pacing::framesDue;
  EXPECT_EQ(framesDue(0), 1u);
  EXPECT_EQ(framesDue(39), 1u);
  EXPECT_EQ(framesDue(40), 2u);
  EXPECT_EQ(framesDue(1000), 26u);
  EXPECT_EQ(framesDue(3'600'000), 90'001u);  // an hour: no drift
  // Drawing at 100 fps for 2 s keeps one frame in four; drawing at 10 fps repeats frames: 25 per second either way.
  for (const int drawMs : {10, 16, 40, 100, 250}) {
    SCOPED_TRACE(drawMs);
    std::uint64_t written = 0;
    for (std::uint64_t t = 0; t <= 2000; t += drawMs) written += copiesNow(t, written);
    EXPECT_EQ(written, framesDue(2000 / drawMs * drawMs));
  }
  // A stall is caught up 25 frames per drawn frame at most.
  EXPECT_EQ(copiesNow(10'000, 1), frame_pacing::kMostCopiesPerFrame);
  EXPECT_EQ(copiesNow(0, 1), 0);
}
