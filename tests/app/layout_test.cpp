// The 2D layer's layout: for every screen a player meets, at the window sizes that matter, nothing a player reads
// is drawn over anything else, and the menu tree keeps off the arena. The rectangles come from the frame's own
// layout pass (layoutFrame), which the frame draws from, with the game's real fonts measured without GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "menu/game_menus.h"
#include "menu/highscore_screen.h"
#include "render/builtin_font_data.h"
#include "render/font.h"
#include "render/log_console.h"
#include "render/title_overlay.h"
#include "rules/game_styles.h"
#include "score/highscore.h"
#include "settings/window_geometry.h"
#include "stored/game_style.h"
#include "stored/options.h"
#include "tile/game_statistics.h"

namespace {

namespace fs = std::filesystem;

// The window sizes checked: the smallest supported, the default window on a 1280 x 720 screen, full HD and 1440p
// (where the 2D layer grows with the window: laid out in its units, uiSize). Add a size here and every screen is
// checked at it.
const std::vector<WindowSize> kSizes = {{800, 600}, {1088, 578}, {1920, 1080}, {2560, 1440}};

struct Host : MenuHost {
  void startGame(int, int, bool) override {}
  void resumeGame() override {}
  void quit() override {}
  void playMenuSound(SoundEffect) override {}
  void openOptionsDialog() override {}
  bool openHighscores() override { return true; }
  void checkForUpdates() override {}
  void visitHomepage() override {}
  std::string refreshDevices() override { return "* Keyboard\n* Joysticks: 0"; }
};

SaveOutcome writeAll(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return {static_cast<bool>(out), true, {}};
}

MediaEvent key(std::uint8_t type, std::uint32_t sym) {
  MediaEvent e{};
  e.type = type;
  e.key.type = type;
  e.key.keysym.sym = sym;
  return e;
}

// One frame's world: the game's fonts (metrics only), options with the default presets and the player "Tester",
// the menus, a highscore table with 27 games of the variant, the title and the console as they stand after start-up.
struct Scene {
  Options options = defaultOptions();
  glFont_Angelscript big;
  glFont_Nehe_Builtin small;
  Host host;
  GameMenus menus;
  fs::path dir;
  std::unique_ptr<HIGHSCORE> table;
  std::unique_ptr<HighscoreScreen> highscores;
  TitleOverlay title;
  LogConsole console;
  GameStatistics stats;
  int width, height;
  bool paused = false;
  bool gameOver = false;
  std::string replay, hint;  // a watched replay's line, Mouse-O-Mania's hint

  // The table and the console talk; the test output keeps to the findings.
  std::ostringstream quiet;
  std::streambuf* oldOut = std::cout.rdbuf(quiet.rdbuf());
  std::streambuf* oldErr = std::cerr.rdbuf(quiet.rdbuf());

  // The layout is made in the 2D layer's units, as the game makes it: window pixels up to 720 lines.
  Scene(int w, int h, const std::string& name)
      : width(uiSize(w, h, options.fixedUiSize != 0).width), height(uiSize(w, h, options.fixedUiSize != 0).height) {
    std::ifstream in(std::string(CUBELUNE_SOURCE_DIR) + "/data/font/verdana_50pt_bold_32bit.tga.xml");
    std::stringstream xml;
    xml << in.rdbuf();
    EXPECT_TRUE(big.loadMetrics(xml.str()));
    small.metrics = BuiltinFontMetrics::make(false, 256, 256, kBuiltinFontWidths);
    options.usingDefaults = 0;
    copyTextField(options.playerSettings[0].playerName, "Tester");
    options.windowWidth = w;
    options.windowHeight = h;
    menus.setup(host, options, &big, width, height);
    menus.resize(width, height);
    dir = fs::path(CUBELUNE_BINARY_DIR) / "layout_scratch" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    table = std::make_unique<HIGHSCORE>(options, dir, writeAll, [](const fs::path&) { return MoveAsideOutcome{}; });
    for (int i = 0; i < 27; ++i) {
      GameStatistics st;
      st.score = 10000 - 300 * i;
      table->addScore(st, options, LocalTime{i % 60, 10, 1, 2, 2026});
    }
    // Adding opened the table's screen, as after a game: closed, until a case opens it.
    table->screenShown = false;
    table->nameInputFocused = false;
    highscores = std::make_unique<HighscoreScreen>(*table, options);
    console.setup(0.3f * static_cast<float>(width), 0.3f * static_cast<float>(height), &small);
    console.append("\nloading fonts:\nlines deleted:1", false);
    stats.score = stats.shownScore = 123456;
    stats.lines = 104;
    settle();
  }
  ~Scene() {
    highscores.reset();
    table.reset();
    fs::remove_all(dir);
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
  }
  // Frames pass: the tree and the screens slide in, the title reaches its place.
  void settle() {
    for (int i = 0; i < 400; ++i) {
      menus.tick_menu_system();
      menus.step_screens(0.02f);
      title.step(0.02f);
      layoutFrame(input());
    }
  }
  void press(std::uint32_t sym) {
    MediaEvent down = key(media_event::KeyDown, sym), up = key(media_event::KeyUp, sym);
    menus.handle_event(down);
    menus.handle_event(up);
  }
  void openTreeMenu(const std::vector<std::string>& path) {
    Glm_Menu* m = menus.root.get();
    for (const std::string& label : path) {
      Glm_Menu_Item_Submenu* item = nullptr;
      for (auto& i : m->items)
        if (i->label == label) item = dynamic_cast<Glm_Menu_Item_Submenu*>(i.get());
      ASSERT_NE(item, nullptr) << label;
      item->open();
      m = item->submenu();
    }
  }
  FrameLayoutInput input() {
    FrameLayoutInput in;
    in.width = width;
    in.height = height;
    in.big = &big;
    in.small = &small;
    in.menus = &menus;
    in.highscores = highscores.get();
    in.stats = &stats;
    in.options = &options;
    in.level = 20;
    in.paused = paused && !menus.screens_active();
    in.gameOver = gameOver;
    in.replay = replay;
    in.hint = hint;
    in.extras = options.computerSpeed != 0;
    in.title = &title;
    in.console = &console;
    in.arenaRows = arenaRows(options);
    in.arenaColumns = arenaColumns(options);
    return in;
  }
};

struct ScreenCase {
  const char* name;
  std::function<void(Scene&)> open;
};

const std::vector<ScreenCase>& screens() {
  static const std::vector<ScreenCase> cases = {
      {"start menu", [](Scene&) {}},
      {"tree: extras", [](Scene& s) { s.openTreeMenu({"> extras"}); }},
      {"tree: options",
       [](Scene& s) {
         s.openTreeMenu({"> extras", "> options"});
       }},
      {"tree: key definitions",
       [](Scene& s) {
         s.openTreeMenu({"> extras", "> options", "> define keys"});
       }},
      {"key configuration", [](Scene& s) { s.menus.screens.openKeyConfig(0); }},
      {"game selection",
       [](Scene& s) {
         s.press(keys::Down);
         s.press(keys::Return);
       }},
      {"level selection",
       [](Scene& s) {
         s.press(keys::Down);
         s.press(keys::Return);  // START NEW GAME
         s.press(keys::Return);  // the style shown first
       }},
      {"highscores", [](Scene& s) { s.highscores->open(); }},
      {"pause",
       [](Scene& s) {
         applyGameStyle(s.options, static_cast<int>(enum_game_style::Classic), 20);
         s.menus.hide();
         s.title.fadeOut = true;
         s.console.mode = LogConsole::Mode::Always;
         s.paused = true;
       }},
      {"game over: the closing explosions",
       [](Scene& s) {
         applyGameStyle(s.options, static_cast<int>(enum_game_style::Classic), 20);
         s.menus.hide();
         s.title.fadeOut = true;
         s.gameOver = true;
       }},
      {"a watched Mouse-O-Mania replay with its hint",
       [](Scene& s) {
         applyGameStyle(s.options, static_cast<int>(enum_game_style::MouseOMania), 0);
         s.menus.hide();
         s.title.fadeOut = true;
         s.replay = replayLine("Tester", 123456);
         s.hint = "drag pieces sideways - click a lit cluster - right button turns";
       }},
      {"game over",
       [](Scene& s) {
         applyGameStyle(s.options, static_cast<int>(enum_game_style::Classic), 20);
         s.highscores->openNameInput("Tester");
         s.menus.show_start_menu();
       }},
  };
  return cases;
}

TEST(Layout, NothingAPlayerReadsOverlapsOnAnyScreenAtAnySize) {
  for (const WindowSize& size : kSizes)
    for (const ScreenCase& screen : screens()) {
      const std::string where =
          std::string(screen.name) + " at " + std::to_string(size.width) + " x " + std::to_string(size.height);
      Scene s(size.width, size.height, "case");
      screen.open(s);
      s.settle();
      const FrameLayers f = layoutFrame(s.input());
      const std::vector<LayoutOverlap> overlaps = findOverlaps(f.shown);
      EXPECT_TRUE(overlaps.empty()) << where << ":\n" << describeOverlaps(f.shown, overlaps);
      for (const LayoutWidget& w : f.shown.widgets) {
        if (w.owner == "menu tree") {
          EXPECT_FALSE(w.box.intersects(f.arena)) << where << ": the tree covers the arena";
        }
        // Everything lies inside the window.
        EXPECT_GE(w.box.x, -0.5f) << where << ": " << w.owner << " '" << w.text << "'";
        EXPECT_LE(w.box.x + w.box.w, static_cast<float>(s.width) + 0.5f)
            << where << ": " << w.owner << " '" << w.text << "'";
        EXPECT_GE(w.box.y, -0.5f) << where << ": " << w.owner << " '" << w.text << "'";
        EXPECT_LE(w.box.y + w.box.h, static_cast<float>(s.height) + 0.5f)
            << where << ": " << w.owner << " '" << w.text << "'";
      }
    }
}

// The watched replay's line and Mouse-O-Mania's hint are laid out (not given way) at every size, beside each other.
TEST(Layout, TheReplayLineAndTheMouseHintShow) {
  for (const WindowSize& size : kSizes) {
    Scene s(size.width, size.height, "notes");
    s.menus.hide();
    s.title.fadeOut = true;
    s.replay = replayLine("Tester", 144);
    s.hint = "drag pieces sideways - click a lit cluster - right button turns";
    s.settle();
    const FrameLayers f = layoutFrame(s.input());
    std::vector<std::string> notes;
    for (const HudText& t : f.notes) notes.push_back(t.text);
    EXPECT_EQ(notes, (std::vector<std::string>{s.hint, "REPLAY - Tester - score 144"}))
        << size.width << " x " << size.height;
  }
  EXPECT_EQ(replayLine("", 5), "REPLAY - score 5");
}

// The check itself: a frame that passes fails once any one of its rectangles is moved onto another.
TEST(Layout, ARectangleMovedOntoAnotherIsFound) {
  Scene s(1088, 578, "moved");
  const FrameLayers f = layoutFrame(s.input());
  ASSERT_TRUE(findOverlaps(f.shown).empty()) << describeOverlaps(f.shown, findOverlaps(f.shown));
  const int n = static_cast<int>(f.shown.widgets.size());
  ASSERT_GT(n, 10);
  for (int i = 0; i < n; ++i) {
    // Onto a widget that is neither its panel nor one of its entries.
    int target = -1;
    for (int j = 0; j < n && target < 0; ++j) {
      const LayoutWidget& a = f.shown.widgets[static_cast<std::size_t>(i)];
      const LayoutWidget& b = f.shown.widgets[static_cast<std::size_t>(j)];
      if (j != i && a.panel != j && b.panel != i && !b.box.empty()) target = j;
    }
    ASSERT_GE(target, 0);
    LayoutReport moved = f.shown;
    LayoutBox& box = moved.widgets[static_cast<std::size_t>(i)].box;
    const LayoutBox& onto = moved.widgets[static_cast<std::size_t>(target)].box;
    box.x = onto.x;
    box.y = onto.y;
    const std::vector<LayoutOverlap> found = findOverlaps(moved);
    EXPECT_TRUE(
        std::any_of(found.begin(), found.end(),
                    [&](const LayoutOverlap& o) { return (o.a == i && o.b == target) || (o.a == target && o.b == i); }))
        << f.shown.widgets[static_cast<std::size_t>(i)].owner << " '"
        << f.shown.widgets[static_cast<std::size_t>(i)].text << "' moved onto "
        << f.shown.widgets[static_cast<std::size_t>(target)].owner;
  }
}

}  // namespace
