#include "menu/highscore_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "glm_fixture.h"
#include "menu/key_gate.h"
#include "stored/options.h"

namespace {

namespace fs = std::filesystem;

SaveOutcome writeAll(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return {static_cast<bool>(out), true, {}};
}

// A table with `records` games of the current variant (scores 1000, 990, ...), its screen on a 400 x 200 window:
// with the painter's 16-pixel lines, the title and 10 rows fit in 90 % of it.
struct ScreenFixture {
  ScreenFixture(int records) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(CUBELUNE_BINARY_DIR) / "highscore_screen_scratch" / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    oldOut = std::cout.rdbuf(log.rdbuf());
    oldErr = std::cerr.rdbuf(log.rdbuf());
    table = std::make_unique<HIGHSCORE>(options, dir, writeAll, [](const fs::path&) { return MoveAsideOutcome{}; });
    for (int i = 0; i < records; ++i) {
      GameStatistics st;
      st.score = 1000 - 10 * i;
      table->addScore(st, options, LocalTime{i % 60, 10, 1, 2, 2026});
    }
    screen = std::make_unique<HighscoreScreen>(*table, options);
    screen->setArea(400, 200);
  }
  ~ScreenFixture() {
    screen.reset();
    table.reset();
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
  }
  // The row texts drawn in black, top to bottom.
  std::vector<std::string> draw() {
    painter = RecordingPainter{};
    screen->layOutHighscoreScreen(painter);
    screen->drawHighscoreScreen(painter);
    std::vector<std::string> black;
    for (const auto& t : painter.texts)
      if (t.color.r == 0 && t.color.a == 1) black.push_back(t.text);
    return black;
  }
  bool send(MediaEvent e) { return screen->highscoreScreenEvent(e); }

  Options options = defaultOptions();
  fs::path dir;
  std::ostringstream log;
  std::streambuf *oldOut, *oldErr;
  std::unique_ptr<HIGHSCORE> table;
  std::unique_ptr<HighscoreScreen> screen;
  RecordingPainter painter;
};

TEST(HighscoreScreen, AfterAGameTheNameIsTypedInTheNewRowAndReturnSavesAndCloses) {
  ScreenFixture f(3);
  copyTextField(f.options.playerSettings[0].playerName, "Al");
  GameStatistics st;
  st.score = 995;  // between the first and the second record
  f.table->addScore(st, f.options, LocalTime{5, 9, 5, 7, 2007});
  f.screen->openNameInput("Al");
  ASSERT_EQ(f.table->newRank, 1);
  f.draw();
  EXPECT_TRUE(f.painter.drew("HIGHSCORES"));
  // The input holds the name in the new row (drawn by the field, in white), the rows around it in black.
  bool inputDrawn = false;
  for (const auto& t : f.painter.texts) inputDrawn = inputDrawn || (t.text == "Al" && t.color.g == 1);
  EXPECT_TRUE(inputDrawn);
  EXPECT_TRUE(f.painter.drew("2."));
  for (const char c : std::string("ex")) EXPECT_TRUE(f.send(keyEvent(media_event::KeyDown, c, 0, c)));
  EXPECT_TRUE(f.send(keyEvent(media_event::KeyDown, keys::Return)));
  EXPECT_FALSE(f.screen->shown());
  EXPECT_EQ(f.table->newRank, -1);
  EXPECT_EQ(fieldText(f.options.playerSettings[0].playerName), "Alex");
  const HighscoreImage saved = parseHighscoreFile([&] {
    std::ifstream in(f.dir / "highscore.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }());
  // The three games before were left with the default empty name: naming drops them.
  ASSERT_EQ(saved.records.size(), 1u);
  EXPECT_EQ(scoreName(saved.records[0]), "Alex");
  EXPECT_NE(std::ifstream(f.dir / "highscore.html").peek(), EOF);
}

// The name field says what to do and takes no more than a record keeps (15 characters), typed or pasted.
TEST(HighscoreScreen, NameFieldPromptsAndStopsAtFifteenCharacters) {
  ScreenFixture f(2);
  GameStatistics st;
  st.score = 5000;
  f.table->addScore(st, f.options, LocalTime{});
  f.screen->openNameInput("Nova");
  f.draw();
  EXPECT_TRUE(f.painter.drew(kNamePrompt));
  // The prompt lies inside the table's panel (the first polygon), under the rows.
  const auto& panel = f.painter.polygons.front();
  for (const auto& t : f.painter.texts)
    if (t.text == kNamePrompt) {
      EXPECT_GE(t.x, panel[0].x);
      EXPECT_LE(t.x + 8.0f * static_cast<float>(t.text.size()), panel[1].x);
      EXPECT_GE(t.y, panel[0].y);
    }
  for (int i = 0; i < 20; ++i) f.send(keyEvent(media_event::KeyDown, 'q', 0, 'q'));
  EXPECT_EQ(f.screen->nameInput.text, "Novaqqqqqqqqqqq");
  f.send(keyEvent(media_event::KeyDown, keys::Return));
  EXPECT_EQ(fieldText(f.options.playerSettings[0].playerName), "Novaqqqqqqqqqqq");
  f.draw();
  EXPECT_FALSE(f.painter.drew(kNamePrompt));  // no name is typed now
}

TEST(HighscoreScreen, EscapeClosesWithoutNamingAndEveryEventIsTakenOnlyWhileShown) {
  ScreenFixture f(2);
  f.screen->openNameInput("x");
  EXPECT_TRUE(f.send(motionEvent(5, 5)));
  EXPECT_TRUE(f.send(buttonEvent(media_event::MouseButtonDown, 5, 5)));  // the input has the focus: stays open
  EXPECT_TRUE(f.screen->shown());
  EXPECT_TRUE(f.send(keyEvent(media_event::KeyDown, keys::Escape)));
  EXPECT_FALSE(f.screen->shown());
  EXPECT_FALSE(f.send(keyEvent(media_event::KeyDown, keys::Return)));
  EXPECT_FALSE(fs::exists(f.dir / "highscore.dat"));  // nothing named, nothing saved yet
}

TEST(HighscoreScreen, RowsFitTheWindowScrollToTheEndAndTheNameColumnOnlyGrows) {
  ScreenFixture f(40);
  f.screen->open();
  std::vector<std::string> rows = f.draw();
  ASSERT_EQ(rows.size(), 10u * 4u);  // place, name, score, date per row
  EXPECT_EQ(rows[0], "1.");
  EXPECT_EQ(rows[2], "1000");
  EXPECT_EQ(rows[6], "990");
  EXPECT_EQ(rows[3], "01.02.2026 10:00");
  for (int i = 0; i < 60; ++i) f.send(keyEvent(media_event::KeyDown, keys::Down));
  rows = f.draw();
  EXPECT_EQ(rows[0], "31.");
  EXPECT_EQ(rows[rows.size() - 4], "40.");
  // Places are right-aligned: "9." and "10." end at the same x.
  f.table->scrollTop = 0;
  f.draw();
  float end9 = 0, end10 = 0;
  for (const auto& t : f.painter.texts) {
    if (t.text == "9.") end9 = t.x + 16;
    if (t.text == "10.") end10 = t.x + 24;
  }
  EXPECT_EQ(end9, end10);
  // A long name widens the name column; it stays wide when the name scrolls out of view.
  const float narrow = f.painter.polygons[1][1].x - f.painter.polygons[1][0].x;
  setScoreName(f.table->variantScores[0], "a much longer n");
  f.draw();
  const float wide = f.painter.polygons[1][1].x - f.painter.polygons[1][0].x;
  EXPECT_EQ(wide - narrow, 8.0f * 15);
  f.table->scrollTop = 20;
  f.draw();
  EXPECT_EQ(f.painter.polygons[1][1].x - f.painter.polygons[1][0].x, wide);
  // A click closes the screen when no name is being typed.
  EXPECT_TRUE(f.send(buttonEvent(media_event::MouseButtonDown, 5, 5)));
  EXPECT_FALSE(f.screen->shown());
}

TEST(HighscoreScreen, ResultsBesideTheTableWithTheRankAndTenRowsAtLeast) {
  ScreenFixture f(26);
  GameStatistics st;
  st.score = 985;  // between the second (990) and the third (980) game
  st.lines = 12;
  st.endlevel = 20;
  st.duration = 210;    // with a pause of 135 s
  st.playSeconds = 75;  // the time shown leaves it out
  st.pieces = 40;
  st.silverSquares = 1;
  st.combos[2] = 1;  // one combo of three clears
  f.table->addScore(st, f.options, LocalTime{0, 10, 1, 2, 2026});
  f.screen->openNameInput("Ann");
  const std::vector<std::string> r = f.screen->resultLines();
  EXPECT_EQ(r.back(), "rank: 3rd of 27");
  EXPECT_EQ(f.table->newScore.duration, 210) << "the record keeps the duration with its pauses";
  for (const char* line : {"score: 985", "lines: 12", "level reached: 20", "time: 001:15", "pieces: 40",
                           "squares 4x4: 1", "best combo: 3"})
    EXPECT_NE(std::find(r.begin(), r.end(), line), r.end()) << line;
  f.draw();
  EXPECT_TRUE(f.painter.drew("rank: 3rd of 27"));
  EXPECT_EQ(ordinal(1) + ordinal(2) + ordinal(11) + ordinal(12) + ordinal(13) + ordinal(21) + ordinal(102),
            "1st2nd11th12th13th21st102nd");

  // A table of one game still shows ten numbered rows.
  ScreenFixture one(1);
  one.screen->open();
  one.draw();
  EXPECT_TRUE(one.painter.drew("10."));
  EXPECT_FALSE(one.painter.drew("rank: 1st of 1"));  // no results without a game just played
}

// Keys of the game's end stay out of the name field: nothing while a key is held, and a key pressed in the last
// half second of the game only after it has been released once.
TEST(KeyGate, HeldAndLastHalfSecondKeysAreRefused) {
  KeyGate g;
  auto ev = [](std::uint8_t type, std::uint32_t sym) { return keyEvent(type, sym); };
  auto feed = [&](const MediaEvent& e, float t) {
    g.observe(e, t);
    return g.admits(e, t);
  };
  feed(ev(media_event::KeyDown, 'x'), 9.0f);  // held through the end
  feed(ev(media_event::KeyDown, 'p'), 9.7f);  // tapped in the last half second
  feed(ev(media_event::KeyUp, 'p'), 9.8f);
  feed(ev(media_event::KeyDown, 'a'), 5.0f);  // long before
  feed(ev(media_event::KeyUp, 'a'), 5.1f);
  g.open(10.0f);
  EXPECT_FALSE(feed(ev(media_event::KeyDown, 'x'), 10.1f)) << "a repeat of the held key";
  EXPECT_FALSE(feed(ev(media_event::KeyDown, 'b'), 10.2f)) << "another key while the game's is held";
  feed(ev(media_event::KeyUp, 'b'), 10.3f);
  feed(ev(media_event::KeyUp, 'x'), 10.4f);
  EXPECT_FALSE(feed(ev(media_event::KeyDown, 'p'), 10.5f)) << "pressed in the game's last half second";
  feed(ev(media_event::KeyUp, 'p'), 10.6f);
  EXPECT_FALSE(feed(ev(media_event::KeyDown, 'p'), 10.7f)) << "mashed on just after the table opened";
  EXPECT_TRUE(feed(ev(media_event::KeyUp, 'p'), 10.8f));
  EXPECT_TRUE(feed(ev(media_event::KeyDown, 'a'), 10.9f));
  EXPECT_TRUE(feed(ev(media_event::KeyUp, 'a'), 11.0f));
  EXPECT_TRUE(feed(ev(media_event::KeyDown, 'p'), 11.6f)) << "pressed again after its release, once settled";
  EXPECT_TRUE(feed(ev(media_event::KeyUp, 'p'), 11.65f));
  EXPECT_TRUE(feed(ev(media_event::KeyDown, 'x'), 11.7f)) << "the held key, released, is free again";
  // Shift held for a capital is no key of the game: the letter comes through.
  EXPECT_TRUE(feed(ev(media_event::KeyDown, keys::LeftShift), 11.8f));
  EXPECT_TRUE(feed(ev(media_event::KeyDown, 'z'), 11.9f));
}

// Text that comes without a key (key number 0, from an input method) has no release: one such text in the game's
// last half second must not shut the field for good.
TEST(KeyGate, TextWithoutAKeyNeverCountsAsHeld) {
  KeyGate g;
  auto feed = [&](const MediaEvent& e, float t) {
    g.observe(e, t);
    return g.admits(e, t);
  };
  feed(keyEvent(media_event::KeyDown, keys::Unknown, 0, 0xE9), 9.8f);
  g.open(10.0f);
  EXPECT_TRUE(feed(keyEvent(media_event::KeyDown, 'a', 0, 'a'), 10.5f));
  EXPECT_TRUE(feed(keyEvent(media_event::KeyDown, keys::Unknown, 0, 0xE9), 10.6f));
}

}  // namespace

namespace {

// From the menu, the arrows choose a row; a row with a replay says "watch replay", and Return on it, or a click on
// its label, asks for that row's replay. Return on a row without one closes the screen as before.
TEST(HighscoreScreen, ARowWithAReplayOffersWatchReplayByReturnOrClick) {
  ScreenFixture f(12);
  f.screen->hasReplay = [](const SCORE& row) { return row.score == 990 || row.score == 900; };  // rows 2 and 11
  std::vector<int> watched;
  f.screen->onWatch = [&](const SCORE& row) { watched.push_back(row.score); };
  f.screen->open();
  f.draw();
  auto labels = [&] {
    std::vector<float> ys;
    for (const auto& t : f.painter.texts)
      if (t.text == "watch replay") ys.push_back(t.y);
    return ys;
  };
  ASSERT_EQ(labels().size(), 1u) << "only the second row's label is in view";
  EXPECT_EQ(f.screen->chosenRow(), 0);
  EXPECT_TRUE(f.send(keyEvent(media_event::KeyDown, keys::Down)));
  EXPECT_EQ(f.screen->chosenRow(), 1);
  EXPECT_TRUE(f.send(keyEvent(media_event::KeyDown, keys::Return)));
  EXPECT_EQ(watched, std::vector<int>{990});
  EXPECT_TRUE(f.screen->shown()) << "watching is the view's to start; the screen does not close itself";
  // Down to the eleventh row: the table scrolls so that it stays in view, and its label can be clicked.
  for (int i = 0; i < 9; ++i) f.send(keyEvent(media_event::KeyDown, keys::Down));
  EXPECT_EQ(f.screen->chosenRow(), 10);
  f.draw();
  EXPECT_GE(f.table->scrollTop, 1);
  const std::vector<float> ys = labels();
  ASSERT_FALSE(ys.empty());
  float labelX = 0;
  for (const auto& t : f.painter.texts)
    if (t.text == "watch replay" && t.y == ys.back()) labelX = t.x;
  EXPECT_TRUE(f.send(buttonEvent(media_event::MouseButtonDown, labelX + 4, ys.back() + 4)));
  EXPECT_EQ(watched, (std::vector<int>{990, 900}));
  // Up to a row without a replay: Return closes the screen and asks for nothing.
  f.send(keyEvent(media_event::KeyDown, keys::Up));
  EXPECT_TRUE(f.send(keyEvent(media_event::KeyDown, keys::Return)));
  EXPECT_FALSE(f.screen->shown());
  EXPECT_EQ(watched.size(), 2u);
}

}  // namespace
