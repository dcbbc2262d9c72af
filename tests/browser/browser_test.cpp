#include "desktop/browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A stand-in opener first on PATH that writes how many arguments it got and each one on a line of its own.
class StandInOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(CUBELUNE_BINARY_DIR) / "browser_scratch" / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    record = dir / "args.txt";
    {
      std::ofstream s(dir / "xdg-open");
      s << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" << (dir / "tmp").string()
        << "\"\nmv \"" << (dir / "tmp").string() << "\" \"" << record.string() << "\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

  // The recorded lines once the opener has run (generous: the machine may be busy).
  std::string waitForRecord() {
    for (int i = 0; i < 600 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(record);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir, record;
  std::string oldPath;
};

TEST_F(StandInOpener, AnAddressWithSpacesAndQuotesArrivesAsOneArgumentAndTheOpenerIsCollected) {
  const std::string url = "http://example.org/a b/\"quoted\" 'single' $(touch pwned);x&y=1|z";
  ASSERT_TRUE(openInBrowser(url));
  EXPECT_EQ(waitForRecord(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  // Collected without waiting: after it has ended, a few polls take it off the list.
  for (int i = 0; i < 600 && browserOpenersRunning() > 0; ++i) {
    reapBrowserOpeners();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(browserOpenersRunning(), 0);
}

TEST_F(StandInOpener, OnlyWebAddressesAreHandedToTheOpener) {
  for (const char* url : {"--help", "file:///etc/passwd", "javascript:alert(1)", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(openInBrowser(url));
  }
  EXPECT_EQ(browserOpenersRunning(), 0);
  EXPECT_TRUE(openInBrowser("https://example.org/"));
  EXPECT_EQ(waitForRecord(), "1\nhttps://example.org/\n");
}

TEST(BrowserOpener, AMissingOpenerIsReportedNotHidden) {
  const char* path = std::getenv("PATH");
  const std::string old = path ? path : "";
  setenv("PATH", "/nonexistent-folder", 1);
  EXPECT_FALSE(openInBrowser("http://example.org/"));
  setenv("PATH", old.c_str(), 1);
}

}  // namespace
