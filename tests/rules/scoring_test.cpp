/*
 * Covers what happens after a clear and around a whole game. The first tests set fields of an
 * arena directly and check the level multiplier, combo payment, the wait before a combo is scored,
 * and the statistics. The Session tests drive a GameSession through newGame, stepGame, pauseGame
 * and resumeGame with clock values they make up, so minutes of play need no real time. These clock
 * values must not run backwards within a game, as level, duration and pauses are worked out from
 * them.
 */
#include "rules/scoring.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../tile/arena_fixture.h"
#include "rules/game_styles.h"
#include "rules/session.h"

namespace {

TEST(Scoring, LevelMultiplierByLevel) {
  const int expected[] = {12, 12, 12, 14, 16, 18, 22, 26, 32, 38, 50, 64, 70, 70, 70};
  ArenaFixture f;
  f.options.gameStyle = 0;
  for (int level = 0; level < 15; ++level) {
    // Only the fall speed changes between rounds, so the multiplier has to come from the speed and
    // not from a stored level.
    f.arena.fallSpeed = fallSpeedForLevel(level);
    EXPECT_EQ(levelMultiplier(f.arena), expected[level]) << "level " << level;
  }
  // The speed is minus 1.35 to the power of the level: 1.35^10 is about 20.1066. Level 0 therefore
  // gives -1, the value other tests here set by hand to get a multiplier of 12.
  EXPECT_FLOAT_EQ(fallSpeedForLevel(10), -20.106564f);
  // 1.35^400 is about 10^52, while a float ends near 3.4 x 10^38, so the result must be limited to
  // stay finite.
  f.arena.fallSpeed = fallSpeedForLevel(400);  // past the float range of 1.35^level
  EXPECT_TRUE(std::isfinite(f.arena.fallSpeed));
  EXPECT_EQ(levelMultiplier(f.arena), 70);
  // The arena still has the extreme speed from above, so a 10 here shows that these styles ignore
  // the speed.
  for (auto style : {enum_game_style::Puzzle, enum_game_style::Grow}) {
    f.options.gameStyle = static_cast<int>(style);
    EXPECT_EQ(levelMultiplier(f.arena), 10);
  }
}

TEST(Scoring, CombosPayByTheirSize) {
  struct Case {
    int f, factor;
    std::string text;
    SoundEffect voice;
  } cases[] = {
      {1, 1, "+12", SoundEffect::Points},
      {2, 2, "double combo: +24", SoundEffect::Points},
      {3, 4, "triple combo: +48", SoundEffect::VoiceWellDone},
      {4, 6, "quad combo: +72", SoundEffect::VoiceImpressive},
      {5, 10, "five-combo: +120", SoundEffect::VoiceExcellent},
      {6, 14, "6x-combo: +168", SoundEffect::VoiceOutstanding},
      {7, 16, "7x-combo: +192", SoundEffect::VoiceOutstanding},
      {8, 18, "8x-combo: +216", SoundEffect::VoiceOutstanding},
      {9, 19, "9x-combo: +228", SoundEffect::VoiceOutstanding},
      {10, 20, "10x-combo: +240", SoundEffect::VoiceOutstanding},
      {11, 20, "11x-combo: +240", SoundEffect::VoiceOutstanding},
      {12, 20, "12x-combo: +240", SoundEffect::VoiceOutstanding},
  };
  for (const Case& c : cases) {
    ArenaFixture f;
    f.setSize(20, 10);
    // At this speed the multiplier is 12, so a triple combo pays 4 x 12 = 48.
    f.arena.fallSpeed = -1.0f;
    scoreCombo(f.arena, c.f);
    EXPECT_EQ(f.arena.stats.score, c.factor * 12) << "f = " << c.f;
    // Ten slots count the combos by size, and the last one takes everything from ten up: a combo
    // of 12 lands in index 9, like one of 10.
    EXPECT_EQ(f.arena.stats.combos[std::min(c.f, 10) - 1], 1) << "f = " << c.f;
    ASSERT_EQ(f.events.popups.size(), 1u);
    EXPECT_EQ(f.events.popups[0], c.text);
    EXPECT_EQ(f.events.count(c.voice), 1) << "f = " << c.f;
    // Points is played after any voice, so it is the last sound, and it repeats once per clear in
    // the combo.
    const auto& points = f.events.sounds.back();
    EXPECT_EQ(points.id, SoundEffect::Points);
    EXPECT_EQ(points.repeats, c.f);
    EXPECT_EQ(points.gain, 0.4f);
  }
}

TEST(Scoring, AComboWaitsForSixRestingSteps) {
  ArenaFixture f;
  f.setSize(4, 4);
  f.arena.fallSpeed = -1.0f;
  f.arena.pendingClears = 1;
  f.arena.arenaAtRest = 0;
  comboCheck(f.arena);
  EXPECT_EQ(f.arena.comboDelay, 5) << "no countdown while the arena moves";
  f.arena.arenaAtRest = 1;
  int steps = 0;
  // The limit of 20 ends the loop even if the combo is never paid, so a failure shows up as a
  // wrong count and not as a hang.
  while (f.arena.pendingClears && steps < 20) {
    comboCheck(f.arena);
    ++steps;
  }
  EXPECT_EQ(steps, 6);
  // The delay is back at its starting value, ready for the next combo.
  EXPECT_EQ(f.arena.comboDelay, 5);
  EXPECT_EQ(f.arena.stats.combos[0], 1);
}

TEST(Scoring, AChainReactionIsScoredAsOneCombo) {
  // Clearing row 1 lets the two 5s at the right fall onto the third: a vertical colour line of three.
  ArenaFixture f;
  f.options.colorLineLength = 3;
  f.options.clearTime = 0.1f;
  // The right column holds 5, 5, A, 5 from the top. Removing the A row closes the gap, and the
  // three 5s make the second clear before the first is paid. That gives one combo of two, 2 x 12 =
  // 24, and no single one.
  f.load({"..5", "..5", "AAA", "B.5"});
  f.arena.fallSpeed = -1.0f;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 300; ++i) arenaStep(f.arena, 0);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.arena.stats.lines, 1);
  EXPECT_EQ(f.arena.stats.combos[0], 0);
  EXPECT_EQ(f.arena.stats.combos[1], 1);
  ASSERT_EQ(f.events.popups.size(), 1u);
  EXPECT_EQ(f.events.popups[0], "double combo: +24");
  EXPECT_EQ(f.render(), (std::vector<std::string>{"...", "...", "...", "2.."}));
  EXPECT_NE(log.find("\n lines deleted:1"), std::string::npos);
}

TEST(Scoring, TheShownScoreClimbsTenEveryFourteenHundredthsOfASecond) {
  ArenaFixture f;
  f.arena.stats.score = 500;
  f.arena.stats.scoreStepTimer = -1.0f;
  std::vector<int> increments;
  // 50 increments of 10, seven steps apart, need about 350 steps, so the limit of 400 leaves some
  // room.
  for (int step = 1; step <= 400 && f.arena.stats.shownScore < 500; ++step) {
    int before = f.arena.stats.shownScore;
    updateStatistics(f.arena);
    if (f.arena.stats.shownScore != before) {
      EXPECT_EQ(f.arena.stats.shownScore - before, 10);
      increments.push_back(step);
    }
  }
  ASSERT_EQ(increments.size(), 50u);
  for (std::size_t i = 1; i < increments.size(); ++i) EXPECT_EQ(increments[i] - increments[i - 1], 7);
}

TEST(Scoring, RateAndDurationFollowTheTicks) {
  ArenaFixture f;
  f.arena.stats = GameStatistics{};
  f.arena.stats.piecesInWindow = 3;
  // The rate is worked out over windows of three seconds. At 2900 ms the window is still open, so
  // the rate keeps its starting value of -1, while the duration is already 2 whole seconds.
  f.arena.ticksMs = 2900;
  updateStatistics(f.arena);
  EXPECT_EQ(f.arena.stats.currentRate, -1.0f);
  EXPECT_EQ(f.arena.stats.duration, 2);
  f.arena.ticksMs = 3001;
  updateStatistics(f.arena);
  // Three pieces in three seconds are 60 a minute. The sum gives the same, 48 + 12 = 60, and
  // closing the window sets its piece count back to 0.
  EXPECT_FLOAT_EQ(f.arena.stats.currentRate, 3 * 20 * 0.8f + 3 * 4);
  EXPECT_EQ(f.arena.stats.rateHistory[0], 60);
  EXPECT_EQ(f.arena.stats.piecesInWindow, 0);
}

// The session keeps raw pointers to the members above it, so a fixture must not be copied or
// moved. They are declared before the session and so outlive it on destruction. physics_dt is a
// global: every fixture sets it to 0.02, which matches the 20 ms by which the loops below advance
// the clock.
struct SessionFixture {
  Options options = defaultOptions();
  RecordingEvents events;
  BillboardList billboards;
  GameSession session;
  SessionFixture(int style) {
    physics_dt = 0.02f;
    buildShapeTables();
    session.options = &options;
    session.events = &events;
    session.billboards = &billboards;
    applyGameStyle(options, style, 0);
  }
};

TEST(Session, TheLevelRisesWithPlayingTimeButNotDuringPauses) {
  SessionFixture f(static_cast<int>(enum_game_style::Puzzle));
  // Must come after the fixture is built, because applyGameStyle writes the game length as well.
  // Nine levels in 300 s make 33.3 s per level, so 33300 ms is just short of level 1.
  f.options.gameLength = 0;  // 300 s per nine levels
  newGame(f.session, 0, 0);
  stepGame(f.session, 33300, 33300);
  EXPECT_EQ(f.session.arena.level, 0);
  pauseGame(f.session, 33300);
  stepGame(f.session, 93300, 93300);  // paused for a minute: no arena step
  EXPECT_EQ(f.session.arena.level, 0);
  resumeGame(f.session, 93300);
  stepGame(f.session, 93300, 93300);
  EXPECT_EQ(f.session.arena.level, 0);
  // 93400 minus the 60000 ms pause is 33400 ms of play, just past the first level step at 33333.
  stepGame(f.session, 93400, 93400);
  EXPECT_EQ(f.session.arena.level, 1);
  EXPECT_EQ(f.session.arena.stats.duration, 93) << "the duration counts the pause";
  EXPECT_EQ(f.session.arena.stats.playSeconds, 33) << "the clock shown leaves the pause out";
  // 360000 minus 60000 is exactly 300 s, nine full level steps.
  stepGame(f.session, 360000, 360000);
  EXPECT_EQ(f.session.arena.level, 9) << "300 s of play without the pause";
  EXPECT_EQ(f.session.arena.stats.duration, 360);
  EXPECT_EQ(f.session.arena.stats.playSeconds, 300);
}

TEST(Session, TheDemoStartsAnewAfterItsGameOverButAPlayersGameDoesNot) {
  for (bool demo : {true, false}) {
    SCOPED_TRACE(demo ? "demo" : "player's game");
    SessionFixture f(static_cast<int>(enum_game_style::Classic));
    f.session.demo = demo;
    newGame(f.session, 0, 0);
    stepGame(f.session, 20, 20);
    // Returns false and changes nothing as long as the game has not finished.
    EXPECT_FALSE(keepDemoRunning(f.session, 20, 20));  // still playing
    f.session.arena.gameOver = true;
    std::int64_t t = 40;
    // Setting gameOver does not finish the game at once: the session has to be stepped through its
    // closing phase first. t keeps counting across both loops, so the restarted demo sees a clock
    // that moves on.
    for (int i = 0; i < 5000 && !gameFinished(f.session); ++i, t += 20) stepGame(f.session, t, t);
    ASSERT_TRUE(gameFinished(f.session));
    EXPECT_EQ(keepDemoRunning(f.session, t, t), demo);
    EXPECT_EQ(f.session.running, demo);
    EXPECT_EQ(f.session.arena.gameOver, !demo);
    if (demo) {
      // The computer plays the new game: pieces come and lock.
      for (int i = 0; i < 1000; ++i, t += 20) stepGame(f.session, t, t);
      EXPECT_FALSE(gameFinished(f.session));
      EXPECT_GT(f.session.arena.stats.pieces, 1);
    }
  }
}

TEST(Session, PresetsOfEveryStyle) {
  struct Case {
    int style;
    int players, tileStyle, colorLineLength, colors, squareClearArea, delLines, delColors, fuse, pushDepth;
    int columns, rows;
  } cases[] = {
      {0, 1, 0, 5, 4, 0, 1, 0, 0, 2, 10, 20},   {1, 1, 0, 5, 4, 0, 1, 1, 0, 1, 10, 20},
      {2, 1, 0, 3, 4, 8, 0, 1, 0, 2, 10, 20},   {3, 1, 2, 5, 5, 0, 1, 1, 0, 2, 10, 26},
      {4, 1, 1, 5, 5, 0, 1, 1, 0, 2, 10, 20},   {5, 1, 1, 5, 4, 0, 1, 1, 0, 2, 6, 20},
      {6, 1, 4, 4, 4, 0, 1, 1, 0, 2, 10, 20},   {7, 2, 0, 5, 4, 0, 1, 1, 0, 2, 13, 20},
      {8, 3, 0, 5, 4, 0, 1, 1, 0, 2, 20, 20},   {9, 1, 0, 5, 7, 16, 0, 0, 1, 2, 10, 20},
      {10, 1, 0, 5, 4, 0, 1, 1, 0, 10, 10, 20},
  };
  for (const Case& c : cases) {
    Options o = defaultOptions();
    // A value that differs from the expected 1, so the check below proves that the preset writes
    // the game length.
    o.gameLength = 2;
    EXPECT_TRUE(applyGameStyle(o, c.style, 3));
    EXPECT_EQ(o.gameStyle, c.style);
    EXPECT_EQ(o.startLevel, 3);
    EXPECT_EQ(o.gameLength, 1);
    EXPECT_EQ(o.players, c.players) << "style " << c.style;
    EXPECT_EQ(o.tileStyle, c.tileStyle) << "style " << c.style;
    EXPECT_EQ(o.colorLineLength, c.colorLineLength) << "style " << c.style;
    EXPECT_EQ(o.colors, c.colors) << "style " << c.style;
    EXPECT_EQ(o.squareClearArea, c.squareClearArea) << "style " << c.style;
    EXPECT_EQ(o.delLines, c.delLines) << "style " << c.style;
    EXPECT_EQ(o.delColors, c.delColors) << "style " << c.style;
    EXPECT_EQ(o.fuse, c.fuse) << "style " << c.style;
    EXPECT_EQ(o.pushDepth, c.pushDepth) << "style " << c.style;
    EXPECT_EQ(arenaColumns(o), c.columns) << "style " << c.style;
    EXPECT_EQ(arenaRows(o), c.rows) << "style " << c.style;
  }
  Options o = defaultOptions();
  applyGameStyle(o, 0, 3);
  // Differs from the 4 colours of style 0, so applying the preset again by mistake would show.
  o.colors = 6;
  // A false result means that no preset was applied. The level passed in, 0, is ignored too, and
  // the start level stays 3.
  EXPECT_FALSE(applyGameStyle(o, static_cast<int>(enum_game_style::RepeatLast), 0));
  EXPECT_EQ(o.startLevel, 3) << "repeat keeps every parameter";
  EXPECT_EQ(o.colors, 6);
  EXPECT_STREQ(kStyleNames[0], "classic stackrun");
  EXPECT_STREQ(kStyleNames[4], "");
}

TEST(Session, GameOverHandsTheResultOverOnceAndTheClosingAnimationEnds) {
  // Counts the calls and copies the statistics, so they can be read after the session has moved
  // on. It is declared before both fixtures and so outlives the sessions that point to it.
  struct Sink : GameResultSink {
    int calls = 0;
    GameStatistics last;
    void addScore(const GameStatistics& s, const Options&) override {
      ++calls;
      last = s;
    }
  } sink;
  SessionFixture f(0);
  f.session.results = &sink;
  testing::internal::CaptureStdout();
  newGame(f.session, 0, 0);
  std::int64_t step = 0;
  // Nobody steers, so the pieces pile up until the game ends by itself. The loop runs on until the
  // closing animation is over, which also shows that later steps do not hand the result over
  // again.
  for (; step < 200000 && !gameFinished(f.session); ++step) {
    std::int64_t t = (step + 1) * 20;
    stepGame(f.session, t, t);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(gameFinished(f.session));
  EXPECT_EQ(sink.calls, 1);
  EXPECT_GT(sink.last.pieces, 0);
  EXPECT_EQ(sink.last.score, sink.last.pieces * 12 + 0) << "no clears without input: 12 per piece at level 0";
  EXPECT_TRUE(f.session.arena.pieces.empty());
  EXPECT_EQ(f.events.count(SoundEffect::GameOverPacman), 1);
  EXPECT_EQ(f.events.count(SoundEffect::GameOverVoice1), 1);

  SessionFixture demo(0);
  // Shares the sink with the first game, so a count that is still 1 means the demo added nothing.
  demo.session.results = &sink;
  demo.session.demo = true;
  testing::internal::CaptureStdout();
  newGame(demo.session, 0, 0);
  for (step = 0; step < 200000 && !gameFinished(demo.session); ++step) stepGame(demo.session, step * 20, step * 20);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(sink.calls, 1) << "a demo makes no highscore entry";
}

}  // namespace

namespace {

TEST(Session, ActionsReachThePieceOnlyWhileTheGameRunsUnpaused) {
  SessionFixture f(0);
  testing::internal::CaptureStdout();
  newGame(f.session, 0, 0);
  // A reference into the arena, so every later read of pp sees the current state of the piece.
  PlayerPiece& pp = f.session.arena.players[0];
  const float x = pp.pos.x;
  pauseGame(f.session, 100);
  actionPress(f.session, 0, GameAction::MoveFarLeft);
  EXPECT_EQ(pp.pos.x, x) << "ignored while paused";
  resumeGame(f.session, 200);
  // The game started at clock 0 and was paused from 100 to 200. Moving the start by those 100 ms
  // keeps the pause out of the playing time.
  EXPECT_EQ(f.session.startClock, 100) << "the start clock moves by the pause";
  actionPress(f.session, 0, GameAction::MoveFarLeft);
  EXPECT_LT(pp.pos.x, x);
  actionPress(f.session, 7, GameAction::MoveFarLeft);  // no such player: nothing happens

  // The gravity gun is held from its press to its release, with no set-up of its own.
  actionPress(f.session, 0, GameAction::GravityGun);
  // The held state is read after a step, once following the press and once following the release.
  // After the release the gun must also have let go of any piece.
  stepGame(f.session, 220, 220);
  EXPECT_EQ(pp.gunHeld, 1);
  actionRelease(f.session, 0, GameAction::GravityGun);
  stepGame(f.session, 240, 240);
  EXPECT_EQ(pp.gunHeld, 0);
  EXPECT_EQ(pp.grabbed, kNoPiece);
  testing::internal::GetCapturedStdout();
}

}  // namespace
