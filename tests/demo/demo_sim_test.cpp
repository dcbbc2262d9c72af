// The computer player and scripted mouse play through the headless simulator.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>

#include "simulator.h"

namespace {

SimResult quietRun(const SimOptions& o) {
  testing::internal::CaptureStdout();
  SimResult r = runSimulation(o);
  testing::internal::GetCapturedStdout();
  return r;
}

long field(const std::string& json, const std::string& key) {
  auto at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::stol(json.substr(at + key.size() + 3));
}

// The numbers of a JSON array field.
std::vector<long> list(const std::string& json, const std::string& key) {
  std::vector<long> out;
  auto at = json.find("\"" + key + "\":[");
  if (at == std::string::npos) return out;
  std::istringstream in(json.substr(at + key.size() + 4, json.find(']', at) - at - key.size() - 4));
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::stol(item));
  return out;
}

class DemoGame : public testing::TestWithParam<int> {};

TEST_P(DemoGame, PlaysTheSameWayTwice) {
  SimOptions o;
  o.style = GetParam();
  o.demo = true;
  o.steps = 6000;  // two minutes of play
  SimResult a = quietRun(o);
  SimResult b = quietRun(o);
  EXPECT_EQ(a.json, b.json);
  EXPECT_TRUE(a.gameOver || a.steps == o.steps);
  EXPECT_GT(field(a.json, "pieces"), 0) << "the demo locks pieces";
}

INSTANTIATE_TEST_SUITE_P(Styles, DemoGame, testing::Range(0, 10));

TEST(DemoGame, ClearsRowsInClassicFromLevelZero) {
  SimOptions o;
  o.style = 0;
  o.level = 0;
  o.demo = true;
  o.steps = 6000;  // two minutes of play
  SimResult r = quietRun(o);
  EXPECT_GE(field(r.json, "lines"), 8) << r.json.substr(0, 300);
  EXPECT_GE(field(r.json, "pieces"), 40);

  SimOptions idle = o;
  idle.demo = false;
  EXPECT_EQ(field(quietRun(idle).json, "lines"), 0) << "without the computer player nothing is cleared";
}

TEST(MouseScript, ParsesGesturesBesideActions) {
  std::istringstream in(
      "10 click 3 4\n"
      "11 rclick 0 0\n"
      "12 drag 1 2 5\n"
      "13 press MoveLeft\n"
      "14 click 3\n"      // no row
      "15 drag 1 2\n"     // no target column
      "16 click 1 2 3\n"  // a click has no target
      "17 rclick a b\n");
  testing::internal::CaptureStderr();
  std::vector<SimInput> inputs = parseSimInput(in);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(inputs.size(), 4u);
  EXPECT_EQ(inputs[0].kind, SimInputKind::Click);
  EXPECT_EQ(inputs[0].column, 3);
  EXPECT_EQ(inputs[0].row, 4);
  EXPECT_EQ(inputs[1].kind, SimInputKind::RightClick);
  EXPECT_EQ(inputs[2].kind, SimInputKind::Drag);
  EXPECT_EQ(inputs[2].toColumn, 5);
  EXPECT_EQ(inputs[3].kind, SimInputKind::Action);
}

TEST(MouseScript, MouseOManiaByClicksDeletesClustersScoresCombosAndSeeds) {
  std::ifstream file(CUBELUNE_SOURCE_DIR "/tests/sim_mouse/mouse_o_mania.input");
  ASSERT_TRUE(file);
  SimOptions played;
  played.style = 10;
  played.steps = 4000;
  played.inputs = parseSimInput(file);
  ASSERT_GE(played.inputs.size(), 5u);
  SimOptions idle = played;
  idle.inputs.clear();
  idle.steps = 1300;  // just before the scripted game ends

  SimResult a = quietRun(played);
  SimResult b = quietRun(played);
  EXPECT_EQ(a.json, b.json);
  std::vector<long> combos = list(a.json, "combos");
  ASSERT_EQ(combos.size(), 10u);
  long clears = 0;
  for (std::size_t k = 0; k < combos.size(); ++k) clears += combos[k] * static_cast<long>(k + 1);
  // The clicks name cells of this one game: when the game's random sequence or rules change, the script has to be
  // written again (tests/sim_mouse/make_script.py).
  EXPECT_GE(clears, 4) << "clusters deleted and scored";
  EXPECT_GE(combos[1], 1) << "two clusters deleted together score a double combo";
  EXPECT_GT(field(a.json, "score"), 0);

  // Seeded pieces come from the player's supply: beyond the player's own pieces, the scripted game draws more.
  SimResult i = quietRun(idle);
  long seededPlayed = static_cast<long>(list(a.json, "dealt").size()) - field(a.json, "pieces");
  long seededIdle = static_cast<long>(list(i.json, "dealt").size()) - field(i.json, "pieces");
  EXPECT_GE(seededPlayed - seededIdle, clears + 1) << "every combo brings clears + 1 pieces";
}

}  // namespace
