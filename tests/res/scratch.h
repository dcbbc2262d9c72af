#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A file or folder name of the running test's own inside the build tree, so that tests run in parallel (and the
// plain and sanitizer builds) never share one.
inline std::filesystem::path scratchPath(const std::string& leaf) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::path(CUBELUNE_BINARY_DIR) / "res_scratch";
  std::filesystem::create_directories(dir);
  return dir / (std::string(info->test_suite_name()) + "." + info->name() + "." + leaf);
}
