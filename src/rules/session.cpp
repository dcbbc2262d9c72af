/*
 * Runs one game from set-up through its steps to the handover of its result. newGame resets the
 * arena and the clocks, stepGame then either advances the arena through arenaStep or, once
 * gameOver is set, plays the closing and passes the result on. The flags running, closing and
 * resultPending carry that ending across several steps, so their order of change matters. Pausing
 * stops arenaStep and is made up for by shifting the start clock.
 */
#include "rules/session.h"

#include <algorithm>
#include <cmath>

#include "rules/clearing.h"
#include "rules/game_styles.h"
#include "rules/scoring.h"
#include "s/random.h"
#include "tile/control.h"
#include "tile/demo_player.h"
#include "tile/game_context.h"
#include "tile/generator.h"
#include "tile/mouse_play.h"
#include "tile/physics.h"

// A failed spawn is what ends the game. Here only gameOver is set; stepGame notices it on its next
// call and starts the closing.
void lockAndSpawn(Arena& arena, int player) {
  if (spawnNext(arena, player)) {
    scoreNewPiece(arena);
    arena.stats.endlevel = arena.level;
    ++arena.stats.pieces;
    ++arena.stats.piecesInWindow;
    return;
  }
  arena.gameOver = 1;
  arena.stats.endlevel = arena.level;
  playSound(arena, SoundEffect::GameOverPacman, 1.0f);
  playSound(arena, SoundEffect::GameOverVoice1, 1.0f, 1.5f);
}

void updateStatistics(Arena& arena) {
  GameStatistics& s = arena.stats;
  if (s.scoreStepTimer >= 0.0f) {
    s.scoreStepTimer -= physics_dt;
  } else if (s.shownScore < s.score) {
    // The shown score catches up by at most 10 points about every tenth of a second, and the min
    // keeps it from overshooting.
    s.shownScore += std::min(s.score - s.shownScore, 10);
    s.scoreStepTimer = 0.1f;
  }
  if (arena.ticksMs - s.windowStart > 3000) {
    // A rate of -1 means none has been measured yet. Seeding it with 20 times the count makes the
    // first average exact: 3 pieces in a window of about 3 s give 60 per minute, and 60 * 0.8 + 3
    // * 4 is 60 again.
    if (s.currentRate == -1.0f) s.currentRate = static_cast<float>(s.piecesInWindow) * 20.0f;
    s.currentRate = s.currentRate * 0.8f + static_cast<float>(s.piecesInWindow) * 4.0f;
    s.rateHistory[s.rateIndex] = truncToInt(s.currentRate);
    s.rateIndex = (s.rateIndex + 1) % 200;
    s.piecesInWindow = 0;
    s.windowStart = arena.ticksMs;
  }
  s.duration = truncToInt(static_cast<double>(arena.ticksMs - s.startTicks) * 0.001);
  s.playSeconds = truncToInt(static_cast<double>(arena.ticksMs - s.startTicks - s.pausedTicks) * 0.001);
}

void arenaStep(Arena& arena, std::int64_t startClockMs) {
  const Options& o = opts(arena);
  const float dt = physics_dt;
  applyGravity(arena);
  squareScan(arena);
  if (o.fuse) fusePieces(arena);
  int rows = clearFullRows(arena);
  arena.pendingClears += rows;
  // Colour lines are looked for only in a step that cleared no full row. Both kinds add to the
  // same pendingClears and so build one combo.
  if (rows == 0) arena.pendingClears += clearColorLines(arena);

  arena.arenaAtRest = 1;
  for (std::size_t i = 0; i < arena.pieces.size(); ++i) {
    pieceStep(arena.pieces[i], arena);
    if (!isSettled(arena.pieces[i])) arena.arenaAtRest = 0;
  }
  // Waiting pieces join after the loop, since growing the vector inside it could invalidate the
  // reference held by pieceStep.
  for (Piece& p : arena.newPieces) arena.pieces.push_back(p);
  arena.newPieces.clear();

  for (std::size_t i = 0; i < arena.players.size(); ++i) {
    updatePlayer(arena, arena.players[i]);
    if (i < arena.generators.size()) {
      PieceGenerator& g = arena.generators[i];
      if (g.scrollOffset < 0.0f)
        g.scrollOffset += 5.0f * dt;
      else
        g.scrollOffset = 0.0f;
      g.previewSpin += 4.0f * dt;
      if (g.previewSpin > 1000.0f) g.previewSpin = 0.0f;
    }
  }
  advance_effects(arena.effects, dt, o.gravity);
  updateStatistics(arena);
  updateLevel(arena, startClockMs);

  for (std::size_t i = 0; i < arena.players.size(); ++i) {
    PlayerPiece& pp = arena.players[i];
    if (!pp.gravityDrop) {
      setFallVelocity(arena, static_cast<int>(i));
    } else {
      if (o.billboards && !pp.landed) gravityDropSparks(arena, pp);
      if (pp.falls) pp.velocityY -= o.gravity * 20.0f * dt;
    }
  }
  // Runs after updateLevel, so the points for a new piece use this step's fall speed. Once one
  // player's spawn fails, the loop stops and later players no longer lock.
  for (std::size_t i = 0; i < arena.players.size() && !arena.gameOver; ++i)
    if (arena.players[i].lockRequested) lockAndSpawn(arena, static_cast<int>(i));

  splitPass(arena);
  removeEmptyPieces(arena);
  landingSound(arena);
  comboCheck(arena);
  rebuildGrid(arena);
}

namespace {
// The step's clocks (the arena's context is the session itself, pointed at once in newGame).
void setClocks(GameSession& s, std::int64_t clockMs, std::int64_t ticksMs) {
  s.arena.clockMs = clockMs;
  s.arena.ticksMs = ticksMs;
}
}  // namespace

// Clearing resultPending makes repeated calls harmless: startGame and newGame both call this, yet
// one game adds one row.
void handOverResult(GameSession& s) {
  if (s.resultPending && s.results && s.options) s.results->addScore(s.arena.stats, *s.options);
  s.resultPending = false;
}

void newGame(GameSession& s, std::int64_t clockMs, std::int64_t ticksMs) {
  // A game that ended while its closing still ran keeps its result.
  handOverResult(s);
  s.arena.context = &s;
  setClocks(s, clockMs, ticksMs);
  Options& o = *s.options;
  Arena& a = s.arena;
  const int players = std::clamp(o.players, 1, kMaxPlayers);
  s.demoStates.assign(static_cast<std::size_t>(players), DemoState{});

  a.level = std::max(0, o.startLevel);
  // The period doubles per game-length step; an out-of-range value from a damaged file stays within 2^0 .. 2^10.
  a.levelPeriod = std::ldexp(300.0f, std::clamp(o.gameLength, 0, 10));
  a.fallSpeed = 0.0f;
  a.gameOver = 0;
  a.explodeTimer = 0.02f;
  a.pendingClears = 0;
  a.comboDelay = 5;
  a.lastClearPos = {};
  a.effects.clear();
  setUpPlayfield(a, arenaRows(o), arenaColumns(o));
  // Seeds after setUpPlayfield because the fill height is taken from a.rows: 20 rows give 20 * 0.6
  // - 1 = 11.
  if (isStyle(a, enum_game_style::MouseOMania)) seedPieces(a, 10, truncToInt(a.rows * 0.6 - 1.0), true);

  // Reset after the playfield is laid out, so that nothing counted during set-up stays in the new
  // game's statistics.
  a.stats = GameStatistics{};
  a.stats.startlevel = o.startLevel;
  a.stats.startTicks = ticksMs;
  a.stats.windowStart = ticksMs;

  s.startClock = clockMs;
  s.pauseClock = 0;
  s.paused = false;
  s.running = true;
  s.closing = false;
}

void startGame(GameSession& s, int style, int level, bool demo, std::int64_t clockMs, std::int64_t ticksMs) {
  // Must come before applyGameStyle, which overwrites the same options record that addScore
  // receives as the ended game's parameters.
  handOverResult(s);  // under the ended game's parameters
  s.demo = demo;
  applyGameStyle(*s.options, style, level);
  newGame(s, clockMs, ticksMs);
}

void stepGame(GameSession& s, std::int64_t clockMs, std::int64_t ticksMs) {
  if (!s.options) return;
  // A session stepped before its first game (a test that lays the arena out itself) is its arena's context too.
  if (!s.arena.context) s.arena.context = &s;
  // Read before setClocks overwrites it; the difference is the time this step adds to the pause.
  const std::int64_t lastTicks = s.arena.ticksMs;
  setClocks(s, clockMs, ticksMs);
  Arena& a = s.arena;
  if (s.paused && !a.gameOver) {
    // The clock shown and the rate window stand still while paused (display only: no rule reads them).
    a.stats.pausedTicks += ticksMs - lastTicks;
    a.stats.windowStart += ticksMs - lastTicks;
  }
  if (a.gameOver) {
    // The first step after game over still finds running set, and only then marks the result and
    // starts the closing. Later steps just continue gameOverStep until it returns false. A demo
    // never sets resultPending, so its result is dropped.
    if (s.running && !s.demo && s.results) s.resultPending = true;
    if (s.running) s.closing = true;
    s.running = false;
    if (s.closing) s.closing = gameOverStep(a);
    // The table (and with it its screen) gets the result once the closing explosions have run, so that the end of
    // the game has its moment.
    if (!s.closing) handOverResult(s);
    return;
  }
  if (s.demo)
    for (std::size_t i = 0; i < a.players.size() && i < s.demoStates.size(); ++i)
      demoStep(a, s.demoStates[i], a.players[i]);
  if (!s.paused) arenaStep(a, s.startClock);
}

void pauseGame(GameSession& s, std::int64_t clockMs) {
  // A second pause is ignored, which keeps the first pauseClock and with it the full length of the
  // pause.
  if (!s.running || s.paused) return;
  s.pauseClock = clockMs;
  s.paused = true;
}

void resumeGame(GameSession& s, std::int64_t clockMs) {
  if (!s.paused) return;
  // Moving the start by the length of the pause keeps the elapsed time unchanged: start 2000,
  // paused at 10000, resumed at 14000 gives start 6000 and still 8 s of play for updateLevel.
  s.startClock += clockMs - s.pauseClock;
  s.paused = false;
}

void togglePause(GameSession& s, std::int64_t clockMs) {
  if (s.paused)
    resumeGame(s, clockMs);
  else
    pauseGame(s, clockMs);
}

// Testing gameOver alone would be too early: it is set inside arenaStep, while running stays true
// until the next stepGame.
bool gameFinished(const GameSession& s) { return s.arena.gameOver && !s.running && !s.closing; }

bool keepDemoRunning(GameSession& s, std::int64_t clockMs, std::int64_t ticksMs) {
  if (!s.demo || !gameFinished(s)) return false;
  // newGame leaves s.demo as it is, so the new game is a demo too.
  newGame(s, clockMs, ticksMs);
  return true;
}

void actionPress(GameSession& s, int player, GameAction action) {
  if (s.paused || s.arena.gameOver || !s.options) return;
  actionPress(s.arena, player, action);
}

// Unlike a press, a release passes through while paused or after game over, so a key let go then
// is still reported to the arena.
void actionRelease(GameSession& s, int player, GameAction action) {
  if (!s.options) return;
  actionRelease(s.arena, player, action);
}
