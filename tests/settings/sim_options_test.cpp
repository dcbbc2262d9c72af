/*
 * Starts the simulator program through the shell and checks how it writes and reads options files.
 * Each test works in its own TempFolder, passes the file path to runSim, and then compares raw
 * bytes or searches the JSON result. The tests exist only in builds that define CUBELUNE_SIM_PATH.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "settings_test_util.h"
#include "stored/options.h"

#ifdef CUBELUNE_SIM_PATH

namespace {

int runSim(const std::string& arguments, const std::filesystem::path& log) {
  // The 2>&1 has to follow the redirection to the log; placed before it, stderr would still go to
  // the old stdout.
  const std::string command =
      std::string("\"") + CUBELUNE_SIM_PATH + "\" " + arguments + " > \"" + log.string() + "\" 2>&1";
  return std::system(command.c_str());
}

TEST(SimOptions, SaveOptionsOnAMissingFileWritesTheDefaults) {
  TempFolder dir;
  const auto path = dir / "new.dat";
  ASSERT_EQ(runSim("--save-options \"" + path.string() + "\"", dir / "log.txt"), 0);
  const std::vector<unsigned char> bytes = readBytes(path);
  ASSERT_EQ(bytes.size(), 7284u);
  EXPECT_EQ(bytes, imageOf(defaultOptions()));
  EXPECT_EQ(i32At(bytes, 524 + 1512), 1);  // player 1: profile 1, "Beginner"
  // Player records start at byte 524 and lie 1540 bytes apart; for p = 1 the field is at 524 +
  // 1540 + 1512 = 3576.
  for (int p = 1; p < 4; ++p) EXPECT_EQ(i32At(bytes, 524 + 1540 * p + 1512), 7) << p;

  // Saving again keeps the file as it is (loaded and written back unchanged, apart from usingDefaults).
  ASSERT_EQ(runSim("--save-options \"" + path.string() + "\"", dir / "log2.txt"), 0);
  std::vector<unsigned char> again = readBytes(path);
  ASSERT_EQ(again.size(), 7284u);
  EXPECT_EQ(again[8], 0);  // a file was loaded this time
  again[8] = 1;
  EXPECT_EQ(again, bytes);
}

TEST(SimOptions, PlaysWithTheOptionsOfAFileAndLeavesItAlone) {
  TempFolder dir;
  const auto path = dir / "opts.dat";
  Options o = defaultOptions();
  o.gameStyle = 2;
  writeBytes(path, &o, sizeof o);
  // Read before the run, so that the last check notices a write by the program.
  const std::vector<unsigned char> before = readBytes(path);
  const auto json = dir / "result.json";
  ASSERT_EQ(runSim("--options \"" + path.string() + "\" --steps 50 --json \"" + json.string() + "\"", dir / "log.txt"),
            0);
  std::ifstream in(json);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"style\":2,"), std::string::npos) << text.str();
  EXPECT_EQ(readBytes(path), before);
}

}  // namespace

#endif
