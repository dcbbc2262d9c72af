#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "s/save_file.h"
#include "score/highscore.h"
#include "stored/options.h"

// A folder of the running test's own inside the build tree (the plain and the sanitizer builds run at the same
// time and must not share one), emptied at the start.
inline std::filesystem::path scoreScratch() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::path(CUBELUNE_BINARY_DIR) / "score_scratch" /
                                    (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Both log streams collected while it lives.
class LogCapture {
 public:
  LogCapture() : _out(std::cout.rdbuf(_o.rdbuf())), _err(std::cerr.rdbuf(_e.rdbuf())) {}
  ~LogCapture() {
    std::cout.rdbuf(_out);
    std::cerr.rdbuf(_err);
  }
  std::string out() const { return _o.str(); }
  std::string err() const { return _e.str(); }

 private:
  std::ostringstream _o, _e;
  std::streambuf* _out;
  std::streambuf* _err;
};

// A plain writer for tests: the bytes straight into the file (the atomic one is the platform's).
inline SaveOutcome plainSave(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return {false, false, "write failed"};
  return {true, true, {}};
}

// Renames the file to the first free unreadableFileName.
inline MoveAsideOutcome renameAside(const std::filesystem::path& path) {
  for (int attempt = 1; attempt < 100; ++attempt) {
    const std::filesystem::path to = unreadableFileName(path, attempt);
    if (std::filesystem::exists(to)) continue;
    std::error_code ec;
    std::filesystem::rename(path, to, ec);
    if (ec) return {false, {}, ec.message()};
    return {true, to, {}};
  }
  return {false, {}, "no free name"};
}

// A record of the variant of `o` with the given name and score, ended at the given minute.
inline SCORE recordOf(const Options& o, const char* name, int score, int minute = 0) {
  SCORE s{};
  setScoreName(s, name);
  s.score = score;
  s.widthIndex = o.widthIndex;
  s.heightIndex = o.heightIndex;
  s.tileStyle = o.tileStyle;
  s.gameLength = o.gameLength;
  s.gameStyle = o.gameStyle;
  s.delLines = o.delLines;
  s.delColors = o.delColors;
  s.minute = minute;
  s.hour = 12;
  s.day = 3;
  s.month = 4;
  s.year = 2026;
  return s;
}

inline std::string u32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string f32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
