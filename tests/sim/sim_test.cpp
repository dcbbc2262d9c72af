/*
 * Runs whole games in-process through runSimulation and checks their JSON result, printed log and
 * arena dump. Other tests feed text scripts to parseSimInput and check which lines it accepts,
 * what it prints to stderr and what it counts in SimInputProblems. The helper run pairs a game's
 * result with its stdout, and field reads single numbers back out of the JSON.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "simulator.h"

namespace {

struct SimRun {
  SimResult result;
  std::string log;
};

SimRun run(const SimOptions& o) {
  // GoogleTest allows one stdout capture at a time, so it must be ended below before the next run
  // can start its own.
  testing::internal::CaptureStdout();
  SimRun r;
  r.result = runSimulation(o);
  r.log = testing::internal::GetCapturedStdout();
  return r;
}

// Reads the number after the first occurrence of the quoted key, or gives -1 if the key is
// missing, so that checks for a value above 0 fail instead of throwing. The + 3 skips two quotes
// and the colon: with "style" found at 1, the number starts at 1 + 5 + 3 = 9.
long field(const std::string& json, const std::string& key) {
  auto at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::stol(json.substr(at + key.size() + 3));
}

TEST(Simulator, EveryStyleRunsToItsEndTheSameWayTwice) {
  for (int style = 0; style <= 10; ++style) {
    SimOptions o;
    o.style = style;
    o.steps = 60000;
    SimRun a = run(o);
    SimRun b = run(o);
    EXPECT_EQ(a.result.json, b.result.json) << "style " << style;
    EXPECT_EQ(a.log, b.log) << "style " << style;
    // A run may stop early only because its game is over; otherwise it must use up all its steps.
    EXPECT_TRUE(a.result.gameOver || a.result.steps == o.steps) << "style " << style;
    EXPECT_EQ(field(a.result.json, "style"), style);
    EXPECT_NE(a.result.json.find("\"wav/game_over_pacman.wav\":"), std::string::npos);
  }
}

TEST(Simulator, AScriptedClassicGameClearsRows) {
  std::ifstream in(CUBELUNE_SOURCE_DIR "/tests/sim/classic_clears.input");
  ASSERT_TRUE(in);
  SimOptions o;
  o.style = 0;
  o.inputs = parseSimInput(in);
  // Ends the test here if the script was mostly unreadable, since the game would then say nothing
  // about clearing rows.
  ASSERT_GT(o.inputs.size(), 100u);
  SimRun r = run(o);
  const std::string& js = r.result.json;
  EXPECT_GT(field(js, "lines"), 0);
  EXPECT_GT(field(js, "score"), 12 * field(js, "pieces"));
  EXPECT_NE(r.log.find("\n lines deleted:"), std::string::npos);
  EXPECT_NE(r.log.find("\ns = double combo: +"), std::string::npos);
  EXPECT_GT(field(js, "wav/lines1.wav"), 0);
}

TEST(Simulator, InputLinesByNameOrIndexWithCommentsAndBadLinesSkipped) {
  std::istringstream in(
      "# comment\n"
      "12 press MoveLeft\n"
      "3 release 13 1   # hard drop for player 1\n"
      "\n"
      "5 jump MoveLeft\n"
      "7 press NoSuchAction\n"
      "8 press RotateCw 9\n");
  testing::internal::CaptureStderr();
  auto inputs = parseSimInput(in);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(inputs.size(), 2u);
  // Step 3 is written after step 12 but comes first in the result: the inputs are returned in step
  // order, not in text order.
  EXPECT_EQ(inputs[0].step, 3);
  EXPECT_FALSE(inputs[0].press);
  EXPECT_EQ(inputs[0].action, GameAction::HardDrop);
  EXPECT_EQ(inputs[0].player, 1);
  EXPECT_EQ(inputs[1].action, GameAction::MoveLeft);
  // Comment lines and blank lines count in the numbering, so the first bad line is number 5.
  EXPECT_EQ(err,
            "\ninput line 5 cannot be read: \"5 jump MoveLeft\""
            "\ninput line 6 cannot be read: \"7 press NoSuchAction\""
            "\ninput line 7 cannot be read: \"8 press RotateCw 9\"");
}

TEST(Simulator, BadInputIsCountedEscapedAndBoundedInMemory) {
  // Control bytes are shown escaped, so a script cannot drive the terminal; the count makes the program exit 2.
  std::istringstream garbage("1 press MoveLeft\n2 press \x1b[2J\x07\xff\n");
  SimInputProblems problems;
  testing::internal::CaptureStderr();
  auto inputs = parseSimInput(garbage, &problems);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\ninput line 2 cannot be read: \"2 press \\x1b[2J\\x07\\xff\"");
  EXPECT_EQ(inputs.size(), 1u);
  EXPECT_EQ(problems.badLines, 1);
  EXPECT_FALSE(problems.stopped);

  // A line longer than the limit stops the reading there, without keeping the line.
  std::istringstream longLine("1 press MoveLeft\n" + std::string(kMaxSimInputLineLength + 1, '1') + "\n2 press Hold\n");
  problems = {};
  testing::internal::CaptureStderr();
  inputs = parseSimInput(longLine, &problems);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\ninput line 2 cannot be read: longer than 4096 characters; the rest of the input is not read");
  // Only the MoveLeft before the long line remains; the valid Hold after it is not reached.
  EXPECT_EQ(inputs.size(), 1u);
  EXPECT_TRUE(problems.stopped);
  // Exactly the limit is still a line (and here a bad one); the last line needs no line break.
  std::istringstream atLimit(std::string(kMaxSimInputLineLength, '1') + "\n3 press Hold");
  problems = {};
  testing::internal::CaptureStderr();
  inputs = parseSimInput(atLimit, &problems);
  // The text is not checked, but it must be fetched to end the capture; the next CaptureStderr
  // would fail otherwise.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(problems.badLines, 1);
  EXPECT_FALSE(problems.stopped);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].step, 3);

  // Only the first 20 bad lines are shown.
  std::string many;
  for (int i = 0; i < 30; ++i) many += "x\n";
  std::istringstream manyBad(many);
  problems = {};
  testing::internal::CaptureStderr();
  parseSimInput(manyBad, &problems);
  const std::string err = testing::internal::GetCapturedStderr();
  // Counting goes on after printing has stopped, so the caller learns of all 30.
  EXPECT_EQ(problems.badLines, 30);
  EXPECT_NE(err.find("\ninput line 20 cannot be read"), std::string::npos);
  EXPECT_EQ(err.find("\ninput line 21 cannot be read"), std::string::npos);
  EXPECT_NE(err.find("\nfurther lines that cannot be read are not shown"), std::string::npos);
}

TEST(Simulator, TheDumpShowsTheArenaTopRowFirst) {
  SimOptions o;
  o.style = 0;
  o.steps = 10;
  o.dump = true;
  SimRun r = run(o);
  EXPECT_EQ(r.result.steps, 10);
  std::istringstream rows(r.result.dump);
  std::string line;
  int count = 0;
  while (std::getline(rows, line)) {
    EXPECT_EQ(line.size(), 10u);
    // The first piece has just entered: its lowest blocks are in the top row, the rest is empty.
    EXPECT_EQ(line.find_first_not_of('.') != std::string::npos, count == 0) << "row " << count << ": " << line;
    ++count;
  }
  // Also catches an empty dump, for which the loop above would have checked nothing.
  EXPECT_EQ(count, 20);
}

}  // namespace

namespace {

// 1.35^400 is about 10^52, while the largest float is about 3.4 x 10^38. The game must still end
// and keep a usable score.
TEST(Simulator, AGameFarBeyondTheFloatRangeOfTheSpeedStillEnds) {
  SimOptions o;
  o.style = 0;
  o.level = 400;  // 1.35^400 is no float
  SimRun r = run(o);
  EXPECT_TRUE(r.result.gameOver);
  EXPECT_EQ(field(r.result.json, "level"), 400);
  EXPECT_GT(field(r.result.json, "score"), 0);
  EXPECT_LT(r.result.steps, 5000) << "pieces drop at once";
}

}  // namespace
