// A whole WORLD, built offscreen (SDL's offscreen video driver with Mesa, or the display the test runs on): every
// stage has a participant, and one event, one step and one frame run their stages in the documented order.
#include "app/world.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../platform_input/virtual_pad.h"
#include "fx/physics_dt.h"
#include "record/frame_readback.h"
#include "res/resource_pack.h"
#include "stored/game_style.h"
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

TEST_F(WorldTest, EveryStageHasAParticipantAndTheStagesRunInOrder) {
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
  EXPECT_EQ(ran,
            (std::vector<std::string>{"step Title", "step HighscoreView", "step MenuSystem", "step Game", "step Audio",
                                      "step Console", "step Screens", "step Camera", "step Sky", "step Layout"}));

  ran.clear();
  world.draw_frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"draw OpaqueArena", "draw Sky", "draw MousePlay", "draw BeforeArena",
                                           "draw Arena", "draw AfterArena", "draw Blob", "draw Overlay2D", "draw Hud",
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

// Runs `seconds` of physics steps of 10 ms; counts the frames the WORLD asks for (drawn and shown at once, as the
// main loop does after each pass).
int framesIn(WORLD& world, float seconds) {
  int drawn = 0;
  physics_dt = 0.01f;
  for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i) {
    world.physics_step();
    if (world.frame_needed()) {
      world.draw_frame();
      world.frame_shown();
      ++drawn;
    }
  }
  return drawn;
}

void pressKey(WORLD& world, std::uint32_t key) {
  MediaEvent e{};
  e.type = media_event::KeyDown;
  e.key.keysym.sym = key;
  world.handle_event(e);
}

// A still picture is not drawn again; anything that moves it, or an event, is. The cases each start a Classic game,
// pause it with Escape (the start screens come over it) and let the fades end.
TEST_F(WorldTest, AStillPictureIsDrawnOnlyWhenSomethingItShowsChanges) {
  options.showSky = 0;
  options.motionBlur = 0;
  WORLD world(options, pack, storage);
  if (!world.has_video()) GTEST_SKIP() << "no video driver could make a GL window here";

  // The demo behind the start menu moves with every step.
  world.start_demo();
  EXPECT_GE(framesIn(world, 1.0f), 95);

  world.start_game(static_cast<int>(enum_game_style::Classic), 0, false);
  EXPECT_GE(framesIn(world, 1.0f), 95) << "a running game falls";
  pressKey(world, keys::Escape);
  ASSERT_TRUE(world.menu_rate()) << "Escape did not bring the screens over the game";
  framesIn(world, 3.0f);  // the screens and the menu tree fade in
  EXPECT_EQ(framesIn(world, 2.0f), 0) << "a paused game under settled screens was drawn again";

  // A key moves the screens' marker: the event and the change are drawn, then the picture is still again.
  pressKey(world, keys::Down);
  EXPECT_TRUE(world.frame_needed());
  framesIn(world, 3.0f);
  EXPECT_EQ(framesIn(world, 2.0f), 0);

  // The highscore table over the paused game: still once it has come in.
  ASSERT_TRUE(world.openHighscores());
  EXPECT_TRUE(world.frame_needed());
  framesIn(world, 3.0f);
  EXPECT_EQ(framesIn(world, 2.0f), 0) << "the highscore table with nothing moving was drawn again";

  // An option changed from outside the frame (the options dialog) shows at once.
  options.showSinglePlayerExtras = options.showSinglePlayerExtras ? 0 : 1;
  EXPECT_TRUE(world.frame_needed());
}

// The picture of the frame drawn last, read back from the frame's buffer.
std::vector<std::uint8_t> framePixels(const WORLD& world) {
  std::vector<std::uint8_t> pixels;
  readBackFrame(world.window_width(), world.window_height(), world.window_width(), world.window_height(), pixels);
  return pixels;
}

void sendKey(WORLD& world, std::uint8_t type, std::uint32_t key) {
  MediaEvent e{};
  e.type = type;
  e.key.type = type;
  e.key.keysym.sym = key;
  world.handle_event(e);
}

// A still picture changes with what it shows, and only then. From a paused game under settled screens, each change
// in the table asks for a frame and, once it has settled, draws other pixels than before; each event that changes
// nothing visible draws the same pixels. Either way the picture comes to rest again.
TEST_F(WorldTest, AStillPictureChangesWithWhatItShowsAndOnlyThen) {
  options.showSky = 0;
  options.motionBlur = 0;
  WORLD world(options, pack, storage);
  if (!world.has_video()) GTEST_SKIP() << "no video driver could make a GL window here";
  world.start_game(static_cast<int>(enum_game_style::Classic), 0, false);
  pressKey(world, keys::Escape);
  framesIn(world, 3.0f);
  ASSERT_EQ(framesIn(world, 2.0f), 0) << "a paused game under settled screens was drawn again";
  const auto picture = [&world] {
    world.draw_frame();
    world.frame_shown();
    return framePixels(world);
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool visible;
  };
  const Change changes[] = {
      {"a key nothing binds", [&] { sendKey(world, media_event::KeyDown, keys::F1 + 8); }, false},
      {"the pointer moves where nothing is",
       [&] {
         MediaEvent e{};
         e.type = media_event::MouseMotion;
         e.motion.x = 2;
         e.motion.y = 2;
         world.handle_event(e);
       },
       false},
      {"the screens' marker moves down", [&] { sendKey(world, media_event::KeyUp, keys::Down); }, true},
      {"an option that changes the look (where the screens' panel stands)", [&] { options.menuX += 40; }, true},
      {"the highscore table opens", [&] { ASSERT_TRUE(world.openHighscores()); }, true},
  };
  for (const Change& c : changes) {
    const std::vector<std::uint8_t> before = picture();
    c.apply();
    if (c.visible) EXPECT_TRUE(world.frame_needed()) << c.what;
    framesIn(world, 3.0f);  // what fades or glides in settles
    const std::vector<std::uint8_t> after = picture();
    EXPECT_EQ(before != after, c.visible) << c.what;
    EXPECT_EQ(framesIn(world, 2.0f), 0) << c.what << ": the picture did not come to rest";
  }
}

TEST_F(WorldTest, TheTurningSkyIsDrawnWhenItHasMovedByAPixel) {
  options.showSky = 1;
  options.motionBlur = 0;
  options.reflections = 0;
  WORLD world(options, pack, storage);
  if (!world.has_video()) GTEST_SKIP() << "no video driver could make a GL window here";
  world.start_game(static_cast<int>(enum_game_style::Classic), 0, false);
  framesIn(world, 0.1f);
  ASSERT_TRUE(world.arena_drawn());
  world.load_deferred_step();  // the sky loads after the first frame with the arena
  pressKey(world, keys::Escape);
  framesIn(world, 3.0f);
  // 0.3 degrees a second; at 640 x 480 a pixel at the window's corners is about 0.083 degrees: 3 to 4 frames a second.
  const int frames = framesIn(world, 10.0f);
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 40);
}

// A game to its end: keys tapped while it ends and while "GAME OVER" shows never reach the name the table opens
// with; the title says when the game is paused; once the table closes the demo plays behind the menus again.
TEST_F(WorldTest, TheGamesEndKeepsItsKeysOutOfTheNameAndTheDemoComesBack) {
  options.showSky = 0;
  options.motionBlur = 0;
  copyTextField(options.playerSettings[0].playerName, "Tester");
  WORLD world(options, pack, storage);
  if (!world.has_video()) GTEST_SKIP() << "no video driver could make a GL window here";
  EXPECT_EQ(world.window_title(), "Cubelune");
  const auto tap = [&world](std::uint32_t key) {
    MediaEvent e{};
    e.type = media_event::KeyDown;
    e.key.keysym.sym = key;
    e.key.keysym.unicode = static_cast<std::uint16_t>(key);
    world.handle_event(e);
    e.type = media_event::KeyUp;
    e.key.keysym.unicode = 0;
    world.handle_event(e);
  };
  world.start_game(static_cast<int>(enum_game_style::Classic), 20, false);
  EXPECT_FALSE(world.demo_behind_menus());
  tap('p');
  EXPECT_EQ(world.window_title(), "Cubelune - paused");
  tap('p');
  EXPECT_EQ(world.window_title(), "Cubelune");
  // Level 20 ends within seconds; a letter and a blank tapped every 0.1 s until the table shows.
  physics_dt = 0.01f;
  int steps = 0;
  for (; steps < 12000 && !world.highscoresShown(); ++steps) {
    world.physics_step();
    if (steps % 10 == 0) tap(steps % 20 == 0 ? 'w' : ' ');
  }
  ASSERT_TRUE(world.highscoresShown()) << "the game did not end within two minutes";
  framesIn(world, 0.5f);
  pressKey(world, keys::Return);
  EXPECT_EQ(fieldText(options.playerSettings[0].playerName), "Tester") << "a key of the game's end reached the name";
  EXPECT_FALSE(world.highscoresShown());
  EXPECT_TRUE(world.demo_behind_menus()) << "the finished game stayed frozen behind the menus";
  framesIn(world, 1.0f);
  EXPECT_EQ(world.window_title(), "Cubelune");
}

// The main loop's share with a pad: events, then physics steps of 10 ms (and a frame now and then).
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

void typeKey(WORLD& world, std::uint32_t sym) {
  for (std::uint8_t type : {media_event::KeyDown, media_event::KeyUp}) {
    MediaEvent e{};
    e.key.type = type;
    e.key.keysym.sym = sym;
    world.handle_event(e);
  }
  run(world, 0.05f);
}

float pieceX(const WORLD& world) { return world.game_session().arena.players[0].pos.x; }

// A gamepad plugged into the window (SDL's virtual joystick) walks the start screens to a Classic game and plays it
// beside the keyboard; Start opens and closes the menu; pulling it out pauses the game and plugging it back gives it
// to its player again; the game's replay, played by cubelune-sim, ends at its score.
TEST_F(WorldTest, APadWalksTheMenusPlaysAClassicGameAndItsReplayEndsAtItsScore) {
  allowPadEventsInBackground();
  options.gameStyle = static_cast<int>(enum_game_style::Classic);
  options.startLevel = 0;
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
  typeKey(world, keys::Left);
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
