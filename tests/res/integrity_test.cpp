/*
 * Stamps scratch files with a CRC, changes single bytes and checks again, which pins down where
 * the value sits and which bytes it covers. A test writes its bytes through TempFile, calls
 * stampIntegrity on the path, then flips a bit and looks at the verdict of checkIntegrity. That
 * function also prints, so quietCheck wraps it where only the verdict matters, while other tests
 * capture the text and compare it.
 */
#include "res/integrity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "s/crc32.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

struct TempFile {
  fs::path path;
  explicit TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) : path(scratchPath(name)) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test opens the path again.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ~TempFile() { fs::remove(path); }
  // Inverts the lowest bit of one byte, which keeps the length. The position must lie inside the
  // file. Opening for reading and writing preserves the old content, and the seekp is needed
  // because get has moved on by one.
  void flip(std::uint64_t at) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(at);
    const char c = char(f.get() ^ 0x01);
    f.seekp(at);
    f.put(c);
  }
};

// GoogleTest allows one capture per stream at a time, so this must not be called while a test's
// own capture is running.
bool quietCheck(const fs::path& path) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool ok = checkIntegrity(path.string());
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return ok;
}

// Byte i is i * 7 + 3 modulo 256, so without dos the data start with 3, 10 and cannot pass for MZ.
// With dos, n must be at least 2.
std::vector<std::uint8_t> someBytes(std::size_t n, bool dos) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 7 + 3);
  if (dos) b[0] = 'M', b[1] = 'Z';
  return b;
}

TEST(Integrity, StampedFileVerifiesAndLogsSo) {
  TempFile file("res_integrity_elf", someBytes(4000, false));
  ASSERT_TRUE(stampIntegrity(file.path.string()));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(checkIntegrity(file.path.string()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\ncreating crc32 table. done.\n" + file.path.string() + " verified. now continuing execution.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The file is read in chunks: a file of several chunks gets the plain CRC of all its covered bytes, and a change in
// a later chunk is still found.
TEST(Integrity, FileOfSeveralChunks) {
  const std::size_t size = 700 * 1024 + 13;
  auto bytes = someBytes(size, false);
  // The pattern of someBytes repeats every 256 bytes, so chunks could look alike; these values
  // depend on the position and make chunks differ.
  for (std::size_t i = 0; i < size; i += 97) bytes[i] = std::uint8_t(i >> 9);
  TempFile file("res_integrity_big", bytes);
  ASSERT_TRUE(stampIntegrity(file.path.string()));
  std::uint32_t table[256];
  testing::internal::CaptureStdout();
  crc32Table(table);
  testing::internal::GetCapturedStdout();
  const std::uint32_t expected = crc32(size - 8, bytes.data(), table);
  std::ifstream in(file.path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - 8));
  unsigned char v[4];
  in.read(reinterpret_cast<char*>(v), 4);
  EXPECT_EQ(std::uint32_t(v[0]) | std::uint32_t(v[1]) << 8 | std::uint32_t(v[2]) << 16 | std::uint32_t(v[3]) << 24,
            expected);
  EXPECT_TRUE(quietCheck(file.path));
  file.flip(600 * 1024 + 5);
  EXPECT_FALSE(quietCheck(file.path));
}

TEST(Integrity, WhichBytesTheValueCovers) {
  // (layout, byte to change, still verifies)
  const struct {
    bool dos;
    std::int64_t at;  // negative: from the end
    bool verifies;
  } cases[] = {
      {false, 82, false}, {false, 0, false}, {false, -9, false}, {false, -1, true},  // the trailer is not covered
      {true, 82, false},  {true, 77, true},  {true, 2, true},    {true, -1, true},  {true, -2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dos ? "MZ " : "ELF ") + std::to_string(c.at));
    TempFile file("res_integrity_case", someBytes(500, c.dos));
    ASSERT_TRUE(stampIntegrity(file.path.string()));
    ASSERT_TRUE(quietCheck(file.path));
    // With 500 bytes, -9 becomes 491, the last covered byte before the value at 492. In the MZ
    // layout 82 to 498 are covered, so -2 matters and -1 does not.
    file.flip(c.at >= 0 ? std::uint64_t(c.at) : 500 + c.at);
    EXPECT_EQ(quietCheck(file.path), c.verifies);
  }
}

TEST(Integrity, DosLayoutOf83BytesChecksNothingAndMatchesAStoredZero) {
  auto bytes = someBytes(83, true);
  // Writes the value by hand at bytes 78 to 81. Coverage starts at 82 and stops before the last
  // byte, also 82 here, so the range is empty and its CRC is 0.
  std::fill(bytes.begin() + 78, bytes.begin() + 82, 0);
  TempFile file("res_integrity_83", bytes);
  EXPECT_TRUE(quietCheck(file.path));
  const auto layout = integrityLayout(true, 83);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->end - layout->begin, 0u);
}

TEST(Integrity, FailedAndImpossibleChecks) {
  TempFile file("res_integrity_bad", someBytes(300, false));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(checkIntegrity(file.path.string()));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("\nWARNING: the game failed the self-integry crc-check.", 0),
            0u);
  // A missing file ends the check without a word.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(checkIntegrity("/nonexistent/cubelune"));
  EXPECT_EQ(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr(), "");
  TempFile tiny("res_integrity_tiny", {1, 2, 3});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(stampIntegrity(tiny.path.string()));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
