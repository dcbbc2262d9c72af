// A gamepad plugged into a whole WORLD (offscreen window, SDL's virtual joystick): it walks the start screens to a
// Classic game and plays it beside the keyboard, Start opens and closes the menu, pulling it out pauses the game and
// plugging it back gives it to its player again; the game's replay, played by cubelune-sim, ends at its score.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "../platform_input/virtual_pad.h"
#include "app/world.h"
#include "fx/physics_dt.h"
#include "res/resource_pack.h"
#include "stored/game_style.h"
#include "stored/options.h"

namespace {

class GamepadWorld : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    allowPadEventsInBackground();
    folder = std::filesystem::temp_directory_path() / ("cubelune_gamepad_world_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    storage.optionsFile = folder / "options.cfg";
    storage.dataFolder = folder;
    storage.recordingFolder = folder;
    options = defaultOptions();
    options.windowWidth = 640;
    options.windowHeight = 480;
    options.fullscreen = 0;
    options.grabInput = 0;
    options.gameStyle = static_cast<int>(enum_game_style::Classic);
    options.startLevel = 0;
    pack.openPack(CUBELUNE_BINARY_DIR "/cubelune");
  }
  void TearDown() override {
    SDL_Quit();
    std::filesystem::remove_all(folder);
  }

  // The main loop's share: events, then physics steps of 10 ms (and a frame now and then, for picking's matrices).
  void run(WORLD& world, float seconds) {
    physics_dt = 0.01f;
    for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i) {
      world.poll_events();
      world.physics_step();
      if (i % 10 == 0) world.draw_frame();
    }
  }
  void tap(WORLD& world, const VirtualPad& pad, int button) {
    pad.button(button, true);
    run(world, 0.05f);
    pad.button(button, false);
    run(world, 0.05f);
  }
  void key(WORLD& world, std::uint32_t sym) {
    for (std::uint8_t type : {media_event::KeyDown, media_event::KeyUp}) {
      MediaEvent e{};
      e.key.type = type;
      e.key.keysym.sym = sym;
      world.handle_event(e);
    }
    run(world, 0.05f);
  }
  static float pieceX(const WORLD& world) { return world.game_session().arena.players[0].pos.x; }

  std::filesystem::path folder;
  StorageFolders storage;
  Options options;
  ResourcePack pack;
};

TEST_F(GamepadWorld, APadWalksTheMenusPlaysAClassicGameAndItsReplayEndsAtItsScore) {
  WORLD world(options, pack, storage);
  if (!world.has_video()) GTEST_SKIP() << "no video driver could make a GL window here";
  world.start_demo();
  auto pad = std::make_unique<VirtualPad>();
  ASSERT_TRUE(pad->attached()) << SDL_GetError();
  run(world, 0.5f);

  // The start screens: the D-pad down to "START NEW GAME", A on it, on Classic and on level 0.
  pad->hat(SDL_HAT_DOWN);
  run(world, 0.05f);
  pad->hat(SDL_HAT_CENTERED);
  run(world, 0.05f);
  for (int i = 0; i < 3; ++i) tap(world, *pad, 0);
  ASSERT_TRUE(world.gameRunning()) << "the pad did not start a game";
  EXPECT_EQ(options.gameStyle, static_cast<int>(enum_game_style::Classic));
  run(world, 0.3f);

  // Moves (D-pad and stick), turns (A), and the keyboard beside it. A press is one move, not a menu key as well.
  const float x0 = pieceX(world);
  pad->hat(SDL_HAT_LEFT);
  run(world, 0.05f);
  pad->hat(SDL_HAT_CENTERED);
  run(world, 0.1f);
  EXPECT_EQ(pieceX(world), x0 - 1) << "the D-pad moved the piece other than once";
  pad->axis(0, 30000);
  run(world, 0.05f);
  pad->axis(0, 0);
  run(world, 0.1f);
  EXPECT_EQ(pieceX(world), x0);
  key(world, keys::Left);
  EXPECT_EQ(pieceX(world), x0 - 1) << "the keyboard no longer plays";
  const auto blocksBefore = world.game_session().arena.players[0].blocks;
  tap(world, *pad, 0);
  run(world, 0.3f);
  const auto& blocksAfter = world.game_session().arena.players[0].blocks;
  bool turned = false;
  for (std::size_t i = 0; i < blocksAfter.size() && i < blocksBefore.size(); ++i)
    turned = turned || blocksAfter[i].offset.x != blocksBefore[i].offset.x ||
             blocksAfter[i].offset.y != blocksBefore[i].offset.y;
  EXPECT_TRUE(turned || blocksBefore.size() == 1) << "A did not turn the piece";

  // Start: pause with the menu; Start again: the menu closes and the game runs on.
  tap(world, *pad, 6);
  EXPECT_TRUE(world.game_session().paused);
  EXPECT_TRUE(world.menu_rate()) << "no menu over the paused game";
  tap(world, *pad, 6);
  EXPECT_FALSE(world.game_session().paused) << "Start did not close the menu";
  EXPECT_TRUE(world.gameRunning());

  // Pulled out, the pad pauses the game it played; plugged back in, it is the first player's again.
  pad->detach();
  run(world, 0.1f);
  EXPECT_TRUE(world.game_session().paused);
  pad = std::make_unique<VirtualPad>();
  ASSERT_TRUE(pad->attached());
  run(world, 0.1f);
  tap(world, *pad, 6);  // Start closes the menu
  ASSERT_FALSE(world.game_session().paused);
  const float x1 = pieceX(world);
  pad->hat(SDL_HAT_RIGHT);
  run(world, 0.05f);
  pad->hat(SDL_HAT_CENTERED);
  run(world, 0.1f);
  EXPECT_EQ(pieceX(world), x1 + 1) << "the plugged-back pad does not play";

  // Hard drops (right shoulder) to the end of the game.
  for (int i = 0; i < 200 && !world.game_session().arena.gameOver; ++i) {
    tap(world, *pad, 10);
    run(world, 0.2f);
  }
  ASSERT_TRUE(world.game_session().arena.gameOver);
  const long score = world.game_session().arena.stats.score;
  run(world, 6.0f);  // the closing animation; the result and its replay go to the table

  std::filesystem::path replay;
  for (const auto& f : std::filesystem::directory_iterator(folder))
    if (f.path().extension() == ".clrp") replay = f.path();
  ASSERT_FALSE(replay.empty()) << "no replay was kept";
  const std::string command = std::string(CUBELUNE_SIM) + " --replay '" + replay.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(out);
  std::string text;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), out.get())) text += buffer.data();
  EXPECT_NE(text.find("replay: score " + std::to_string(score) + ","), std::string::npos) << text;
}

}  // namespace
