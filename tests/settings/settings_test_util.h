/*
 * Helpers for the settings tests: a folder on disk for each test, whole-file reads and writes, and
 * access to the options record as raw bytes. A test typically writes an image into a TempFolder,
 * runs the code and compares the bytes read back with imageOf.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stored/options.h"

// A fresh folder per test under the system temp folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // There is no current test outside a running one and the pointer is then null, so create a
    // TempFolder inside a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _path = std::filesystem::temp_directory_path() /
            (std::string("cubelune_settings_") + info->test_suite_name() + "_" + info->name());
    // Clears what an aborted earlier run of the same test may have left, since the folder name is
    // the same each time.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    // With an error code the removal reports failure without throwing, which in a destructor would
    // end the program.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(const char* name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

inline std::vector<unsigned char> readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const void* data, std::size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::vector<unsigned char> imageOf(const Options& o) {
  std::vector<unsigned char> bytes(sizeof o);
  std::memcpy(bytes.data(), &o, sizeof o);
  return bytes;
}

// Little-endian reads from a file image, independent of the struct layout.
inline std::int32_t i32At(const std::vector<unsigned char>& b, std::size_t off) {
  return static_cast<std::int32_t>(std::uint32_t{b[off]} | std::uint32_t{b[off + 1]} << 8 |
                                   std::uint32_t{b[off + 2]} << 16 | std::uint32_t{b[off + 3]} << 24);
}
inline float f32At(const std::vector<unsigned char>& b, std::size_t off) {
  const std::uint32_t u = static_cast<std::uint32_t>(i32At(b, off));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline std::string textAt(const std::vector<unsigned char>& b, std::size_t off) {
  // Reads up to the first zero byte, so the text in the image must be terminated.
  return std::string(reinterpret_cast<const char*>(&b[off]));
}
