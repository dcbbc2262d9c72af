#include "menu/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/builtin_font_data.h"
#include "render/font.h"
#include "stored/options.h"

namespace {

// The screens with a font that has metrics but no GL lists (the event path draws nothing).
struct ScreensFixture : testing::Test {
  Options options = defaultOptions();
  glFont_Nehe_Builtin font;
  Screens screens;
  std::vector<std::string> log;
  static constexpr int W = 1088, H = 578;

  void SetUp() override {
    font.metrics = BuiltinFontMetrics::make(false, 256, 256, kBuiltinFontWidths);
    ScreenActions a;
    a.startGame = [this](int style, int level, bool demo) {
      log.push_back("start " + std::to_string(style) + " " + std::to_string(level) + (demo ? " demo" : " play"));
      options.gameStyle = style;
    };
    a.resumeGame = [this] { log.push_back("resume"); };
    a.quit = [this] { log.push_back("quit"); };
    a.playSound = [this](SoundEffect effect) {
      log.push_back(std::string("sound ") + effectFileName(static_cast<int>(effect)));
    };
    screens.setup(&options, &font, W, H, a);
    screens.alpha = 1;
  }
  void key(std::uint8_t type, std::uint32_t sym) {
    MediaEvent e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = sym;
    screens.record(e);
  }
  void tap(std::uint32_t sym) {
    key(media_event::KeyDown, sym);
    key(media_event::KeyUp, sym);
  }
  void run() { screens.handlePending(W, H); }
  bool logged(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
};

TEST_F(ScreensFixture, PanelAnchorDefaultsAndStaysInside) {
  EXPECT_EQ(options.menuX, W / 15);
  EXPECT_EQ(options.menuY, H * 2 / 3);
  Options far = defaultOptions();
  far.menuX = 5000;
  far.menuY = -3;
  Screens s;
  s.setup(&far, &font, W, H, {});
  EXPECT_EQ(far.menuX, W / 2);
  EXPECT_EQ(far.menuY, H / 2);
}

TEST_F(ScreensFixture, EscapeSelectsQuitFirstThenQuits) {
  key(media_event::KeyDown, keys::Escape);
  run();
  EXPECT_EQ(screens.selected, 4);
  EXPECT_FALSE(logged("quit"));
  EXPECT_TRUE(logged("sound wav/cantmove.wav"));
  key(media_event::KeyDown, keys::Escape);
  run();
  EXPECT_TRUE(logged("quit"));
}

TEST_F(ScreensFixture, EntriesFireOnReleaseAndKeysWrap) {
  // Up on the first entry wraps to QUIT; a press alone does not fire it.
  tap(keys::Up);
  run();
  EXPECT_EQ(screens.selected, 4);
  key(media_event::KeyDown, keys::Return);
  run();
  EXPECT_FALSE(logged("quit"));
  key(media_event::KeyUp, keys::Return);
  run();
  EXPECT_TRUE(logged("quit"));
  // Down wraps back to the first entry.
  tap(keys::Down);
  run();
  EXPECT_EQ(screens.selected, 0);
}

TEST_F(ScreensFixture, ClassicFromTheGameSelectionThroughTheLevels) {
  EXPECT_EQ(screens.entries()[0], "REPEAT LAST: (color stackrun level:0)");
  tap(keys::Down);
  tap(keys::Return);  // START NEW GAME, pressed and released within one frame
  run();
  ASSERT_EQ(screens.page, Screens::Page::GameSelect);
  EXPECT_EQ(screens.entries()[screens.selected], "Color Stackrun");  // the current style is highlighted
  tap(keys::Up);
  run();
  EXPECT_TRUE(logged("start 0 0 demo"));  // the highlighted style plays behind the menu
  tap(keys::Return);
  run();
  ASSERT_EQ(screens.page, Screens::Page::LevelSelect);
  tap(keys::Down);
  tap(keys::Down);
  run();
  EXPECT_TRUE(logged("start 0 2 demo"));
  EXPECT_EQ(options.startLevel, 2);
  tap(keys::Return);
  run();
  EXPECT_TRUE(logged("start 0 2 play"));
  EXPECT_FALSE(screens.visible);
}

TEST_F(ScreensFixture, PuzzleSkipsTheLevelsAndEscapeGoesBack) {
  screens.visible = true;
  tap(keys::Down);
  tap(keys::Return);
  run();
  for (int i = 0; i < 4; ++i) tap(keys::Down);  // Color -> Grow, Fuse, Coloris, Puzzle
  run();
  ASSERT_EQ(screens.entries()[screens.selected], "Puzzle-Stackrun");
  tap(keys::Return);
  run();
  EXPECT_TRUE(logged("start 3 0 play"));
  EXPECT_FALSE(screens.visible);

  screens.showStartMenu();
  tap(keys::Down);
  tap(keys::Return);
  run();
  key(media_event::KeyDown, keys::Escape);
  run();
  EXPECT_EQ(screens.page, Screens::Page::StartMenu);
}

TEST_F(ScreensFixture, ResumeEntryAfterEscapeInAGame) {
  screens.visible = false;
  screens.showForResume();
  EXPECT_EQ(screens.entries()[0], "RESUME ACTIVE GAME");
  tap(keys::Return);
  run();
  EXPECT_TRUE(logged("resume"));
  EXPECT_FALSE(screens.visible);
  EXPECT_FALSE(screens.resumeFlag);
}

}  // namespace
