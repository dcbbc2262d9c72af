// A whole WORLD, built offscreen (SDL's offscreen video driver with Mesa, or the display the test runs on): every
// stage has a subscriber, and one event, one step and one frame run their stages in the documented order.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/world.h"
#include "fx/physics_dt.h"
#include "res/resource_pack.h"
#include "stored/options.h"

namespace {

class WorldTest : public testing::Test {
 protected:
  void SetUp() override {
    // No display needed: the offscreen driver draws through EGL (a display the caller chose is kept).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    folder = std::filesystem::temp_directory_path() / ("cubelune_world_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    storage.optionsFile = folder / "options.cfg";
    storage.dataFolder = folder;
    storage.recordingFolder = folder;
    options = defaultOptions();
    options.windowWidth = 640;
    options.windowHeight = 480;
    options.fullscreen = 0;
    options.grabInput = 0;
    // The game's fonts and textures from the built program, when it is there (built-in fonts otherwise).
    pack.openPack(CUBELUNE_BINARY_DIR "/cubelune");
  }
  void TearDown() override {
    SDL_Quit();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder;
  StorageFolders storage;
  Options options;
  ResourcePack pack;
};

TEST_F(WorldTest, EveryStageHasASubscriberAndTheStagesRunInOrder) {
  WORLD world(options, pack, storage);
  if (!world.has_video()) GTEST_SKIP() << "no video driver could make a GL window here";
  world.start_demo();

  EXPECT_EQ(world.stages().empty_stages(), std::vector<std::string>{}) << "a stage nobody takes part in";

  std::vector<std::string> ran;
  world.stages().set_trace([&ran](const std::string& stage) { ran.push_back(stage); });

  // A key nothing binds, over the start menu: every event stage sees it, in order, and none takes it.
  MediaEvent key{};
  key.type = media_event::KeyUp;
  key.key.keysym.sym = 'j';
  world.handle_event(key);
  EXPECT_EQ(ran, (std::vector<std::string>{"event Window", "event MenuSystem", "event HighscoreView", "event Screens",
                                           "event HotKeys", "event Camera", "event Game"}));

  ran.clear();
  physics_dt = 0.01f;
  world.physics_step();
  EXPECT_EQ(ran, (std::vector<std::string>{"step Title", "step HighscoreView", "step MenuSystem", "step Game",
                                           "step Audio", "step Console", "step Screens", "step Camera", "step Sky",
                                           "step Layout"}));

  ran.clear();
  world.draw_frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"draw OpaqueArena", "draw Sky", "draw MousePlay", "draw BeforeArena", "draw Arena",
                                           "draw AfterArena", "draw Blob", "draw Overlay2D", "draw Hud",
                                           "draw Popups", "draw Menus", "draw HighscoreView", "draw Panels",
                                           "draw Dialogs", "draw Capture"}));

  // F11 is a hot key (fullscreen) that nobody bound: taken there, the camera and the game never see it.
  ran.clear();
  MediaEvent f11{};
  f11.type = media_event::KeyDown;
  f11.key.keysym.sym = keys::F11;
  world.handle_event(f11);
  EXPECT_EQ(ran, (std::vector<std::string>{"event Window", "event MenuSystem", "event HighscoreView", "event Screens",
                                           "event HotKeys"}));
}

}  // namespace
