/*
 * Feeds made-up key and pointer events to a Screens object and checks which page, entry and hint
 * it ends on and which actions it asks for. The fixture wires ScreenActions to fakes that append
 * to a shared log, count device scans or keep the learn callback, so a test reads the outcome from
 * that log, the options and the state of the screens. Events go in through record(), and
 * handlePending() follows where a test plays a frame; several tests read the selection or page
 * straight after record(). The last tests check that pages fit various window sizes and that hints
 * fade over.
 */
#include "menu/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "render/builtin_font_data.h"
#include "render/font.h"
#include "stored/control_profile.h"
#include "stored/game_action.h"
#include "stored/options.h"

namespace {

// The screens with a font that has metrics but no GL lists (the event path draws nothing).
struct ScreensFixture : testing::Test {
  // The screens work on these options and this font through pointers, so both are declared before
  // `screens` and are destroyed after it.
  Options options = defaultOptions();
  glFont_Nehe_Builtin font;
  Screens screens;
  std::vector<std::string> log;
  int refreshes = 0;
  // Set when an action entry is fired; a test calls it to deliver the input that the player would
  // have pressed.
  std::function<void(const InputEvent&)> learned;
  static constexpr int W = 1088, H = 578;

  void SetUp() override {
    font.metrics = BuiltinFontMetrics::make(false, 256, 256, kBuiltinFontWidths);
    ScreenActions a;
    // Besides logging, the fake stores the style in the options, so a style tried as a demo is the
    // current one from then on.
    a.startGame = [this](int style, int level, bool demo) {
      log.push_back("start " + std::to_string(style) + " " + std::to_string(level) + (demo ? " demo" : " play"));
      options.gameStyle = style;
    };
    a.resumeGame = [this] { log.push_back("resume"); };
    a.quit = [this] { log.push_back("quit"); };
    a.playSound = [this](SoundEffect effect) {
      log.push_back(std::string("sound ") + effectFileName(static_cast<int>(effect)));
    };
    a.openOptions = [this] { log.push_back("options"); };
    // The count shows how often a scan was asked for; the fixed text is what the hint tests expect
    // for the "refresh Device List" entry.
    a.refreshDevices = [this] {
      ++refreshes;
      return "* Keyboard\n* Joysticks: 0";
    };
    a.learn = [this](const std::string& prompt, std::function<void(const InputEvent&)> done) {
      log.push_back("learn " + prompt);
      learned = std::move(done);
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
  // Takes y in the same space as entryBox(), where it grows upwards. The casts cut off fractions
  // and need coordinates from 0 to 65535.
  void pointer(std::uint8_t type, float x, float y) {
    MediaEvent e{};
    if (type == media_event::MouseMotion) {
      e.motion.type = type;
      e.motion.x = static_cast<std::uint16_t>(x);
      e.motion.y = static_cast<std::uint16_t>(y);
    } else {
      e.button.type = type;
      e.button.button = media_event::ButtonLeft;
      e.button.x = static_cast<std::uint16_t>(x);
      e.button.y = static_cast<std::uint16_t>(y);
    }
    screens.record(e);
  }
  // Aims 2 units inside the left edge and halfway up the box, so the point does not fall on a
  // border shared with a neighbouring entry.
  void pointAt(int index) {
    const Screens::Box b = screens.entryBox(index);
    pointer(media_event::MouseMotion, b.x + 2, b.y + b.h / 2);
  }
  // Selects entry `index` of the current page with the arrow keys and fires it with Return.
  void choose(int index) {
    while (screens.selected != index) tap(keys::Down);
    // The loop above relies on record() moving the selection at once, without run(), and on Down
    // wrapping to reach entries above the current one. With an index the page does not have it
    // would never end.
    tap(keys::Return);
  }
  // Looks for the whole string anywhere in the log. The log is not cleared within a test, so a
  // negative check also covers everything logged earlier in that test.
  bool logged(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
};

// With the 1088 x 578 window the default anchor is (72, 385) in whole numbers. An anchor outside
// is written back to the caller's options: 5000 becomes 544 and -3 becomes 289.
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

// Escape acts on the press, unlike Return, so no release is sent here. The first press only moves
// to entry 4 with a sound; the second, with QUIT already selected, quits.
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
  // The fake quit only logs, so the menu was still standing on entry 4, the last one, and a single
  // Down leads to 0.
  EXPECT_EQ(screens.selected, 0);
}

// The style descriptions are spelt right (the mends of "achive", "som easier", "Its challenging", "CLick").
TEST_F(ScreensFixture, StyleDescriptionsSpeltRight) {
  tap(keys::Down);
  tap(keys::Return);
  run();
  ASSERT_EQ(screens.page, Screens::Page::GameSelect);
  std::string all;
  // The page opens on the current style, not on its first entry. One Down per entry still visits
  // them all, because the selection wraps.
  for (std::size_t i = 0; i < screens.entries().size(); ++i) {
    all += screens.hintOfSelected() + "\n";
    tap(keys::Down);
    run();
  }
  // The hints were joined with line breaks, so none of these words can be matched across the end
  // of one hint and the start of the next.
  for (const char* wrong : {"achive", "som easier", "Its challenging", "CLick"})
    EXPECT_EQ(all.find(wrong), std::string::npos) << wrong;
  for (const char* right : {"to achieve bonus", "some easier", "It's challenging", "Click-and-Drag"})
    EXPECT_NE(all.find(right), std::string::npos) << right;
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
  // Both Downs fall into one frame, taking the level from 0 to 2. Highlighting alone already
  // stores the start level and starts the demo; Return then starts the same style and level for
  // play.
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
  // The rows are not in the order of the style numbers: the row above Color is style 0, while
  // Puzzle, five rows below that one, is style 3.
  for (int i = 0; i < 4; ++i) tap(keys::Down);  // Color -> Grow, Fuse, Coloris, Puzzle
  run();
  ASSERT_EQ(screens.entries()[screens.selected], "Puzzle-Stackrun");
  tap(keys::Return);
  run();
  EXPECT_TRUE(logged("start 3 0 play"));
  EXPECT_FALSE(screens.visible);

  // Starting the game has hidden the menu, so it is opened anew before the way back is tried.
  screens.showStartMenu();
  tap(keys::Down);
  tap(keys::Return);
  run();
  key(media_event::KeyDown, keys::Escape);
  run();
  EXPECT_EQ(screens.page, Screens::Page::StartMenu);
}

// While a game waits, the first entry resumes it instead of repeating the last one. Firing it must
// both hide the menu and clear resumeFlag.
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

// Over a running game one Up too many stays on entry 0, so a following Return resumes the game and
// does not quit.
TEST_F(ScreensFixture, UpStopsAtResumeOverARunningGame) {
  screens.showForResume();
  tap(keys::Up);
  EXPECT_EQ(screens.selected, 0) << "Up wrapped onto QUIT";
  screens.showStartMenu();
  tap(keys::Up);
  EXPECT_EQ(screens.selected, Screens::kQuit);  // without a game it wraps as before
}

TEST_F(ScreensFixture, HandleLinesOnlyWhileThePointerIsOnTheHandleOrDrags) {
  LayoutReport r;
  screens.report(r);
  const float left = static_cast<float>(options.menuX);
  const float D = static_cast<float>(options.menuY);
  // The report's panel starts at the handle; the lines are drawn only near it.
  ASSERT_FALSE(r.widgets.empty());
  EXPECT_FLOAT_EQ(r.widgets.front().box.x, left);
  // The handle is at (72, 385): the point (172, 485) is too far away to show the lines, (77, 380)
  // is near enough.
  pointer(media_event::MouseMotion, left + 100, D + 100);
  EXPECT_FALSE(screens.handleLinesShown());
  pointer(media_event::MouseMotion, left + 5, D - 5);
  EXPECT_TRUE(screens.handleLinesShown());
}

TEST_F(ScreensFixture, PointerResolvedByTheArrowKeysKeepsNoSecondMarker) {
  pointAt(2);
  EXPECT_EQ(screens.selected, 2);
  EXPECT_TRUE(logged("sound wav/menu_mouseover.wav"));
  tap(keys::Down);
  EXPECT_EQ(screens.selected, 3);
  // The pointer has not moved: the entry under it is no longer marked, and a Return fires the selected entry.
  tap(keys::Return);
  EXPECT_EQ(screens.page, Screens::Page::PlayerSelect);  // CONTROLS, not OPTIONS under the pointer
  EXPECT_FALSE(logged("options"));
  // Moving the pointer again selects what it points at.
  screens.showStartMenu();
  // The pointer still rests on entry 2 from the start of the test, and only a movement selects.
  // Going to entry 1 first makes the next call a real move.
  pointAt(1);
  pointAt(2);
  EXPECT_EQ(screens.selected, 2);
  pointer(media_event::MouseButtonDown, screens.entryBox(2).x + 2, screens.entryBox(2).y + 3);
  EXPECT_FALSE(logged("options"));  // a press alone does not fire
  pointer(media_event::MouseButtonUp, screens.entryBox(2).x + 2, screens.entryBox(2).y + 3);
  EXPECT_TRUE(logged("options"));
}

TEST_F(ScreensFixture, ControlsLeadToTheKeyConfigurationOfAPlayer) {
  std::snprintf(options.playerSettings[1].playerName, sizeof options.playerSettings[1].playerName, "Ann");
  choose(Screens::kControls);
  ASSERT_EQ(screens.page, Screens::Page::PlayerSelect);
  EXPECT_EQ(screens.title(), "Select Player to configure:");
  EXPECT_EQ(screens.entries(), (std::vector<std::string>{"Player 1", "Player 2", "Player 3", "Player 4", "Back"}));
  choose(1);
  ASSERT_EQ(screens.page, Screens::Page::KeyConfig);
  EXPECT_EQ(screens.keyPlayer, 1);
  EXPECT_EQ(screens.title(), "configure Keys for Player 2 (Ann)");
  options.playerSettings[1].playerName[0] = '\0';
  EXPECT_EQ(screens.title(), "configure Keys for Player 2");  // no empty brackets
  std::snprintf(options.playerSettings[1].playerName, sizeof options.playerSettings[1].playerName, "Ann");
  EXPECT_EQ(refreshes, 1);  // the device list is rebuilt on opening
  const std::vector<std::string> e = screens.entries();
  // Two fixed entries come first, so action i stands at entry 2 + i: entry 9 is action 7. "Back"
  // is last, at 18.
  ASSERT_EQ(e.size(), 19u);
  EXPECT_EQ(e[0], "refresh Device List");
  EXPECT_EQ(e[1], "profile:");
  EXPECT_EQ(e[2], "  move left");
  EXPECT_EQ(e[9], "  rotate cclockwise");
  EXPECT_EQ(e[18], "Back");
  // Hints follow the selection: devices, the profile's help, an action's help, the way back.
  EXPECT_EQ(screens.hintOfSelected(), "* Keyboard\n* Joysticks: 0");
  tap(keys::Down);
  EXPECT_EQ(screens.hintOfSelected(), controlProfileHelp(7));
  tap(keys::Down);
  EXPECT_EQ(screens.hintOfSelected(), gameActionHelp(0));
  // From entry 2 the three Ups go to 1, to 0 and then around to "Back" at 18.
  tap(keys::Up);
  tap(keys::Up);
  tap(keys::Up);
  EXPECT_EQ(screens.hintOfSelected(), "go back to Player-Selection menu.");
  // "refresh Device List" rescans.
  choose(0);
  EXPECT_EQ(refreshes, 2);
  // Escape goes back to the player selection, whose Back goes to the start menu.
  key(media_event::KeyDown, keys::Escape);
  EXPECT_EQ(screens.page, Screens::Page::PlayerSelect);
  EXPECT_TRUE(logged("sound wav/cantmove.wav"));
  choose(4);
  EXPECT_EQ(screens.page, Screens::Page::StartMenu);
}

// Profile 7 has no bindings at all and is followed by 1. The first choose(1) moves down from entry
// 0; the later ones find entry 1 still selected and only send Return, so five of them go from
// profile 1 to 6.
TEST_F(ScreensFixture, ProfileEntryCyclesSevenToOneAndAppliesTheProfile) {
  screens.openKeyConfig(1);
  PlayerSettings& p = options.playerSettings[1];
  ASSERT_EQ(p.profile, 7);
  choose(1);
  EXPECT_EQ(p.profile, 1);
  EXPECT_EQ(p.bindings[actionIndex(GameAction::MoveLeft)].key.keysym.sym, keys::Left);
  EXPECT_EQ(screens.hintOfSelected(), controlProfileHelp(1));
  EXPECT_TRUE(logged("sound wav/menu_enter.wav"));
  for (int i = 0; i < 5; ++i) choose(1);
  EXPECT_EQ(p.profile, 6);
  EXPECT_EQ(p.bindings[actionIndex(GameAction::RotateXCcw)].key.keysym.sym, static_cast<std::uint32_t>('q'));
  choose(1);
  EXPECT_EQ(p.profile, 7);
  // Going from 6 to 7 must also clear the keys that profile 6 had bound, not just change the
  // number.
  for (const InputEvent& b : p.bindings) EXPECT_EQ(b.kind, 0);
  choose(1);
  EXPECT_EQ(p.profile, 1);  // never 0
}

TEST_F(ScreensFixture, ActionEntryLearnsABindingForThatPlayer) {
  screens.openKeyConfig(2);
  choose(2 + actionIndex(GameAction::RotateCcw));
  EXPECT_TRUE(logged("learn press key/joy/mouse for \"rotate cclockwise\" :"));
  // Calling an empty std::function throws, so the test stops here if the entry did not hand over a
  // callback.
  ASSERT_TRUE(learned);
  MediaEvent k{};
  k.key.type = media_event::KeyDown;
  k.key.keysym.sym = 'k';
  learned(inputFromEvent(k));
  EXPECT_EQ(describeInput(options.playerSettings[2].bindings[actionIndex(GameAction::RotateCcw)]), "k");
  // The binding belongs to player index 2 alone; the same action of player 0 stays unbound.
  EXPECT_EQ(options.playerSettings[0].bindings[actionIndex(GameAction::RotateCcw)].kind, 0);
}

// The big font's size (49-pixel lines) with a typical advance of its bold letters.
struct BigFontMetrics : glFont {
  void draw_text(float, float, const std::string&) const override {}
  int line_height() const override { return 49; }
  // Every byte counts 28 pixels, in step with char_width(), so a text of 10 characters is 280
  // wide.
  int text_width(const std::string& t) const override { return 28 * static_cast<int>(t.size()); }
  int char_width(unsigned char) const override { return 28; }
  void layout_text(float, float, const std::string&, std::vector<float>&) const override {}
};

TEST_F(ScreensFixture, EveryPageFitsTheDefaultWindow) {
  BigFontMetrics big;
  screens.setup(&options, &big, W, H, {});
  for (auto [w, h] : {std::pair{1088, 578}, std::pair{640, 480}, std::pair{1632, 884}}) {
    screens.resize(w, h);
    for (Screens::Page page : {Screens::Page::StartMenu, Screens::Page::GameSelect, Screens::Page::LevelSelect,
                               Screens::Page::PlayerSelect, Screens::Page::KeyConfig}) {
      SCOPED_TRACE(std::to_string(h) + " page " + std::to_string(static_cast<int>(page)));
      // The page is set directly, without the key presses that lead to it, so each size and page
      // pair is checked on its own.
      screens.page = page;
      const int n = static_cast<int>(screens.entries().size());
      const Screens::Box first = screens.entryBox(0), last = screens.entryBox(n - 1);
      // y grows upwards, so the first entry is the highest and the last one the lowest.
      EXPECT_LE(first.y + 2.5f * first.h, static_cast<float>(h));  // the title above it is inside
      EXPECT_GE(last.y, 0.0f);                                     // nothing scrolled away or cut off
      // The 19 entries of the key configuration would need 931 pixels at the font's own 49, more
      // than the tallest window here, 884. The page therefore has to shrink its lines, but not
      // below 16.
      EXPECT_GE(screens.pageLineHeight(), 16.0f);
    }
  }
}

TEST_F(ScreensFixture, HintCrossFade) {
  screens.openKeyConfig(0);
  // Finishes the fade begun by opening the page. The progress grows by 2 per unit of time, so a
  // step of 1.0 would give 2 and is held at 1.
  screens.step(1.0f);
  EXPECT_FLOAT_EQ(screens.hintProgress(), 1);
  tap(keys::Down);
  EXPECT_EQ(screens.hintCurrent(), controlProfileHelp(options.playerSettings[0].profile));
  EXPECT_EQ(screens.hintPrevious(), "* Keyboard\n* Joysticks: 0");
  EXPECT_FLOAT_EQ(screens.hintProgress(), 0);
  screens.step(0.25f);
  EXPECT_FLOAT_EQ(screens.hintProgress(), 0.5f);
  // The fade is only half done here. The hint that was coming in becomes the previous one, and the
  // progress starts again from 0.
  tap(keys::Down);  // a new hint restarts the fade from the one shown
  EXPECT_EQ(screens.hintCurrent(), gameActionHelp(0));
  EXPECT_EQ(screens.hintPrevious(), controlProfileHelp(options.playerSettings[0].profile));
  EXPECT_FLOAT_EQ(screens.hintProgress(), 0);
  screens.step(0.25f);
  screens.step(0.25f);
  EXPECT_FLOAT_EQ(screens.hintProgress(), 1);
  // Once the fade is complete the previous hint is replaced by the current one, so nothing of the
  // old text is left to blend.
  EXPECT_EQ(screens.hintPrevious(), screens.hintCurrent());
}

}  // namespace
