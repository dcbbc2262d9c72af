// The menu tree, the keyboard shared between the screens and the tree, and the question before a co-operative
// game with an unbound player.
#include "menu/game_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fx/physics_dt.h"
#include "glm_fixture.h"
#include "render/builtin_font_data.h"
#include "render/font.h"
#include "stored/control_profile.h"
#include "stored/game_style.h"
#include "stored/options.h"

namespace {

struct FakeHost : MenuHost {
  std::vector<std::string> log;
  bool highscoreView = false;  // "highscores" opens a view
  bool viewShown = false;      // and it still shows
  void startGame(int style, int level, bool demo) override {
    log.push_back("start " + std::to_string(style) + " " + std::to_string(level) + (demo ? " demo" : " play"));
  }
  void resumeGame() override { log.push_back("resume"); }
  void quit() override { log.push_back("quit"); }
  void playMenuSound(SoundEffect e) override { log.push_back("sound " + std::to_string(static_cast<int>(e))); }
  void openOptionsDialog() override { log.push_back("options dialog"); }
  bool openHighscores() override {
    log.push_back("highscores");
    viewShown = highscoreView;
    return highscoreView;
  }
  bool highscoresShown() const override { return viewShown; }
  bool running = false;  // a game runs
  bool gameRunning() const override { return running; }
  void checkForUpdates() override { log.push_back("updates"); }
  void visitHomepage() override { log.push_back("homepage"); }
  std::string refreshDevices() override { return "* Keyboard\n* Joysticks: 0"; }
  bool logged(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
};

std::vector<std::string> labels(const Glm_Menu& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.items) out.push_back(item->label);
  return out;
}

struct MenusFixture : testing::Test {
  Options options = defaultOptions();
  glFont_Nehe_Builtin font;
  FakeHost host;
  GameMenus menus;
  RecordingPainter painter;
  static constexpr int W = 1088, H = 578;

  void SetUp() override {
    physics_dt = 0.02f;
    font.metrics = BuiltinFontMetrics::make(false, 256, 256, kBuiltinFontWidths);
    menus.setup(host, options, &font, W, H);
    settle();
  }
  // Ticks and lays out the tree and the dialogs as the frames would (no GL: the recording painter).
  void settle() {
    for (int i = 0; i < 60; ++i) {
      menus.tick_menu_system();
      menus.step_screens(physics_dt);
      menus.system.layout(painter);
      menus.system.draw(painter, 1);
    }
  }
  bool send(MediaEvent e) { return menus.handle_event(e); }
  void press(std::uint32_t sym) {
    send(keyEvent(media_event::KeyDown, sym));
    send(keyEvent(media_event::KeyUp, sym));
  }
  // What pressing `syms` in turn does, to run later.
  std::function<void()> keysInTurn(std::vector<std::uint32_t> syms) {
    return [this, syms] {
      for (std::uint32_t s : syms) press(s);
    };
  }
  void click(const Glm_Item_Base& item) {
    send(motionEvent(item.x + 4, item.y + 4));
    send(buttonEvent(media_event::MouseButtonDown, item.x + 4, item.y + 4));
    send(buttonEvent(media_event::MouseButtonUp, item.x + 4, item.y + 4));
    settle();
  }
  Glm_Menu& submenuOf(Glm_Menu& m, const std::string& label) {
    for (auto& item : m.items)
      if (item->label == label) return *item->submenu();
    ADD_FAILURE() << "no submenu " << label;
    return m;
  }
  Glm_Item_Base& itemOf(Glm_Menu& m, const std::string& label) {
    for (auto& item : m.items)
      if (item->label == label) return *item;
    ADD_FAILURE() << "no item " << label;
    return *m.items.front();
  }
};

// One layout measures the tree's menus, places the tree by the widest and centres them there: the tree's place does
// not lag behind a width that changed (here: a root last laid out far narrower).
TEST_F(MenusFixture, OneLayoutPlacesTheTreeByTheWidthItMeasures) {
  ASSERT_GT(menus.root->color.a, 0.05f) << "the root menu has not faded in";
  menus.root->w = 1;
  menus.lay_out(font, W, H);
  EXPECT_GT(menus.root->w, 100);
  EXPECT_FLOAT_EQ(menus.treeArea.w, menus.root->w);
  EXPECT_GE(menus.root->x, menus.treeArea.x - 1);  // placed on whole pixels
  EXPECT_LE(menus.root->x + menus.root->w, menus.treeArea.x + menus.treeArea.w + 1);
}

TEST_F(MenusFixture, TreeLabelsInOrder) {
  EXPECT_EQ(labels(*menus.root),
            (std::vector<std::string>{"first time help", "Color Stackrun", "Coloris", "Classic Stackrun",
                                      "Puzzle Stackrun", "Extreme Stackrun", "Maniac Stackrun", "Grow-Stackrun",
                                      "BI-STACKRUN", "TRI-STACKRUN", "Fuse-Stackrun", "> extras", "quit"}));
  Glm_Menu& extras = submenuOf(*menus.root, "> extras");
  EXPECT_EQ(labels(extras), (std::vector<std::string>{"> options", "highscores", "check for updates", "visit homepage",
                                                      "quick help", "about cubelune", "< back"}));
  Glm_Menu& opts = submenuOf(extras, "> options");
  EXPECT_EQ(labels(opts), (std::vector<std::string>{"> define keys", "music: on", "sound fx: on", "visual fx: on"}));
  EXPECT_EQ(labels(submenuOf(opts, "> define keys")).back(), "< back");
  EXPECT_EQ(menus.root->visible, 1);
  EXPECT_EQ(menus.firstRootItem, menus.root->items.front());
  // With options read from a file the first entry repeats the last game.
  Options loaded = defaultOptions();
  loaded.usingDefaults = 0;
  GameMenus other;
  other.setup(host, loaded, &font, W, H);
  EXPECT_EQ(other.root->items.front()->label, "repeat last game");
  EXPECT_TRUE(aboutText().ends_with("you are playing Cubelune Version: 0.7"));
}

TEST_F(MenusFixture, FirstTimeHelpOpensTheWelcomeBoxWhichOkCloses) {
  click(*menus.firstRootItem);
  ASSERT_TRUE(menus.system.has_dialog());
  auto* box = dynamic_cast<Glm_Message_Box*>(menus.system.dialogs.back().get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->type, Glm_Message_Box::kMessageOk);
  EXPECT_EQ(box->lines.front(), "Welcome to Cubelune!");
  EXPECT_EQ(box->lines.size(), splitLines(kWelcomeText).size());
  // The screens under the box hear nothing of it.
  const int selected = menus.screens.selected;
  EXPECT_TRUE(send(keyEvent(media_event::KeyUp, keys::Down)));
  EXPECT_EQ(menus.screens.selected, selected);
  click(box->button1);
  EXPECT_FALSE(menus.system.has_dialog());
}

TEST_F(MenusFixture, KeysGoToTheScreensAndThePointerToTheTree) {
  ASSERT_TRUE(menus.screens.visible);
  // Down and Return work the screens only: the tree's selection stays, none of its entries fires.
  press(keys::Down);
  EXPECT_EQ(menus.screens.selected, 1);
  EXPECT_EQ(menus.root->selected, 0);
  press(keys::Return);
  settle();
  EXPECT_EQ(menus.screens.page, Screens::Page::GameSelect);
  EXPECT_FALSE(menus.system.has_dialog());  // "first time help" did not fire with it
  // The tree steps aside while another screen is open, and comes back with the start menu.
  EXPECT_EQ(menus.root->visible, 0);
  send(keyEvent(media_event::KeyDown, keys::Escape));
  settle();
  EXPECT_EQ(menus.screens.page, Screens::Page::StartMenu);
  EXPECT_EQ(menus.root->visible, 1);
  // A click on a tree entry works the tree, and the screens do not take it.
  click(itemOf(*menus.root, "Classic Stackrun"));
  EXPECT_TRUE(host.logged("start 0 0 play"));
  EXPECT_EQ(menus.root->visible, 0);
  // With the screens gone the tree hears the keyboard (while hidden: nothing happens).
  menus.hide();
  EXPECT_FALSE(send(keyEvent(media_event::KeyDown, keys::Down)));
  menus.show_start_menu();
  EXPECT_EQ(menus.root->visible, 1);
}

// Quitting with a game running asks first; "no", Return and Escape keep the game and go back to it; "yes" is reached
// with the keys too (Tab or Left, then Return).
TEST_F(MenusFixture, QuitWithARunningGameAsksAndDefaultsToNo) {
  host.running = true;
  menus.show_for_resume();
  settle();
  struct Case {
    const char* name;
    std::function<void()> answer;
    bool quits;
  };
  auto box = [this] { return dynamic_cast<Glm_Message_Box*>(menus.system.dialogs.back().get()); };
  const Case cases[] = {
      {"Escape", [&] { press(keys::Escape); }, false},
      {"Return", [&] { press(keys::Return); }, false},
      {"no", [&] { click(box()->button2); }, false},
      {"yes", [&] { click(box()->button1); }, true},
      {"Tab, Return", keysInTurn({keys::Tab, keys::Return}), true},
      {"Left, Return", keysInTurn({keys::Left, keys::Return}), true},
      {"Tab, Tab, Return", keysInTurn({keys::Tab, keys::Tab, keys::Return}), false},
      {"Left, Escape", keysInTurn({keys::Left, keys::Escape}), false},
  };
  for (const Case& c : cases) {
    host.log.clear();
    menus.show_for_resume();
    settle();
    menus.request_quit();
    settle();  // laid out where a click finds its buttons
    ASSERT_TRUE(menus.system.has_dialog()) << c.name;
    EXPECT_EQ(box()->lines.front(), kQuitQuestion);
    EXPECT_EQ(box()->button1.label, "yes");
    EXPECT_EQ(box()->button2.label, "no");
    EXPECT_EQ(box()->focus, Glm_Message_Box::kSecond) << "the question opens on \"no\"";
    c.answer();
    settle();
    EXPECT_FALSE(menus.system.has_dialog()) << c.name;
    EXPECT_EQ(host.logged("quit"), c.quits) << c.name;
    EXPECT_EQ(host.logged("resume"), !c.quits) << c.name << ": back to the game";
  }
  // The start menu's QUIT (Escape, Escape) and the tree's "quit" take the same way.
  host.log.clear();
  menus.show_for_resume();
  settle();
  press(keys::Escape);
  press(keys::Escape);
  settle();
  EXPECT_TRUE(menus.system.has_dialog());
  EXPECT_FALSE(host.logged("quit"));
  press(keys::Escape);
  settle();
  host.log.clear();
  menus.show_for_resume();
  settle();
  click(itemOf(*menus.root, "quit"));
  EXPECT_TRUE(menus.system.has_dialog());
  EXPECT_FALSE(host.logged("quit"));
  // Without a game the rules stay: Escape, Escape quits at once.
  menus.system.dialogs.clear();
  host.running = false;
  host.log.clear();
  menus.show_start_menu();
  settle();
  press(keys::Escape);
  press(keys::Escape);
  EXPECT_TRUE(host.logged("quit"));
  EXPECT_FALSE(menus.system.has_dialog());
}

// Escape and the right button lead back out of every submenu of the tree, one level a time, and the start menu
// never sees that Escape.
TEST_F(MenusFixture, EscapeAndRightButtonGoBackInTheTree) {
  Glm_Menu& extras = submenuOf(*menus.root, "> extras");
  Glm_Menu& opts = submenuOf(extras, "> options");
  Glm_Menu& keysMenu = submenuOf(opts, "> define keys");
  click(itemOf(*menus.root, "> extras"));
  click(itemOf(extras, "> options"));
  click(itemOf(opts, "> define keys"));
  ASSERT_EQ(menus.root->active, &keysMenu);
  EXPECT_TRUE(send(keyEvent(media_event::KeyDown, keys::Escape)));
  settle();
  EXPECT_EQ(menus.root->active, &opts);
  EXPECT_EQ(opts.visible, 1);
  EXPECT_EQ(menus.screens.selected, 0) << "the start menu saw the Escape";
  EXPECT_TRUE(send(buttonEvent(media_event::MouseButtonDown, 3, 3, media_event::ButtonRight)));
  settle();
  EXPECT_EQ(menus.root->active, &extras);
  EXPECT_TRUE(send(keyEvent(media_event::KeyDown, keys::Escape)));
  settle();
  EXPECT_EQ(menus.root->active, menus.root.get());
  EXPECT_EQ(menus.root->visible, 1);
  // At the root, Escape is the start menu's again.
  EXPECT_FALSE(send(keyEvent(media_event::KeyDown, keys::Escape)));
  EXPECT_EQ(menus.screens.selected, Screens::kQuit);
}

TEST_F(MenusFixture, SwitchesChangeTheOptionsAtOnce) {
  Glm_Menu& opts = submenuOf(submenuOf(*menus.root, "> extras"), "> options");
  click(itemOf(*menus.root, "> extras"));
  click(itemOf(submenuOf(*menus.root, "> extras"), "> options"));
  ASSERT_EQ(opts.visible, 1);
  click(itemOf(opts, "sound fx: on"));
  EXPECT_EQ(options.playSoundEffects, 0);
  EXPECT_EQ(opts.items[2]->label, "sound fx: off");
  click(itemOf(opts, "music: on"));
  EXPECT_EQ(options.playMusic, 0);
  click(itemOf(opts, "visual fx: on"));
  EXPECT_EQ(options.specialEffects, 0);
  click(itemOf(opts, "visual fx: off"));
  EXPECT_EQ(options.specialEffects, 1);
}

TEST_F(MenusFixture, ExtrasCallTheirHooks) {
  Glm_Menu& extras = submenuOf(*menus.root, "> extras");
  click(itemOf(*menus.root, "> extras"));
  for (const char* label : {"check for updates", "visit homepage"}) click(itemOf(extras, label));
  EXPECT_TRUE(host.logged("updates"));
  EXPECT_TRUE(host.logged("homepage"));
  // No highscore view to open: the extras stay.
  click(itemOf(extras, "highscores"));
  EXPECT_TRUE(host.logged("highscores"));
  EXPECT_EQ(extras.visible, 1);
  host.highscoreView = true;
  click(itemOf(extras, "highscores"));
  EXPECT_EQ(extras.visible, 0);
  // When the view closes, the extras come back.
  host.viewShown = false;
  settle();
  EXPECT_EQ(extras.visible, 1);
}

TEST_F(MenusFixture, CoopGameWithAnUnboundPlayerAsksFirst) {
  // Fresh options: player 0 has the Beginner keys, players 1 to 3 none.
  EXPECT_EQ(firstPlayerWithoutBindings(options, 1), -1);
  EXPECT_EQ(firstPlayerWithoutBindings(options, 2), 1);
  EXPECT_EQ(playersOfStyle(options, static_cast<int>(enum_game_style::Tri)), 3);
  EXPECT_EQ(playersOfStyle(options, static_cast<int>(enum_game_style::Classic)), 1);

  menus.hide();
  menus.request_game(static_cast<int>(enum_game_style::Bi), 0);
  ASSERT_TRUE(menus.system.has_dialog());
  EXPECT_FALSE(host.logged("start 7 0 play"));
  EXPECT_TRUE(menus.screens.visible);  // the menus stay behind the question
  auto* box = dynamic_cast<Glm_Message_Box*>(menus.system.dialogs.back().get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->type, Glm_Message_Box::kMessageTwoButtons);
  EXPECT_EQ(box->lines.front().rfind("Player 2 ", 0), 0u);
  EXPECT_EQ(box->button1.label, "configure");
  EXPECT_EQ(box->button2.label, "play anyway");
  settle();
  press(keys::Return);  // "configure"
  settle();
  EXPECT_EQ(menus.screens.page, Screens::Page::KeyConfig);
  EXPECT_EQ(menus.screens.keyPlayer, 1);
  EXPECT_FALSE(host.logged("start 7 0 play"));

  // "play anyway" starts it.
  menus.request_game(static_cast<int>(enum_game_style::Bi), 0);
  settle();
  box = dynamic_cast<Glm_Message_Box*>(menus.system.dialogs.back().get());
  click(box->button2);
  EXPECT_TRUE(host.logged("start 7 0 play"));
  // Escape presses neither: no game starts, no key configuration opens, the menus stay.
  host.log.clear();
  menus.screens.showStartMenu();
  menus.request_game(static_cast<int>(enum_game_style::Bi), 0);
  settle();
  press(keys::Escape);
  settle();
  EXPECT_FALSE(menus.system.has_dialog());
  EXPECT_FALSE(host.logged("start 7 0 play"));
  EXPECT_NE(menus.screens.page, Screens::Page::KeyConfig);
  EXPECT_TRUE(menus.screens.visible);

  // With player 1 configured, a three-player game names player 2; one player needs no question.
  applyControlProfile(options, options.playerSettings[1], static_cast<int>(ControlProfile::TwoPlayerP2));
  menus.request_game(static_cast<int>(enum_game_style::Tri), 0);
  box = dynamic_cast<Glm_Message_Box*>(menus.system.dialogs.back().get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->lines.front().rfind("Player 3 ", 0), 0u);
  box->show(false);
  settle();
  menus.request_game(static_cast<int>(enum_game_style::Classic), 3);
  EXPECT_TRUE(host.logged("start 0 3 play"));
  EXPECT_FALSE(menus.system.has_dialog());
  // Previews behind the menu are never held up.
  menus.screens.showStartMenu();
  menus.screens.page = Screens::Page::GameSelect;
  menus.screens.selected = 0;
  while (menus.screens.entries()[static_cast<std::size_t>(menus.screens.selected)] != "BI-STACKRUN") press(keys::Down);
  EXPECT_TRUE(host.logged("start 7 0 demo"));
  EXPECT_FALSE(menus.system.has_dialog());
}

TEST_F(MenusFixture, TreeTakesNoPointerWhileInputIsGrabbed) {
  options.grabInput = 1;
  send(motionEvent(menus.root->items[3]->x + 4, menus.root->items[3]->y + 4));
  EXPECT_EQ(menus.root->selected, 0);
  options.grabInput = 0;
  send(motionEvent(menus.root->items[3]->x + 4, menus.root->items[3]->y + 4));
  EXPECT_EQ(menus.root->selected, 3);
}

}  // namespace
