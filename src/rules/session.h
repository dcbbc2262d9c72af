#pragma once

#include <cstdint>
#include <vector>

#include "stored/game_action.h"
#include "tile/arena.h"
#include "tile/demo_player.h"

// The version of the game's rules. Raise it with any change that makes a recorded game play differently (a rule,
// a timing, the order of random draws): a replay recorded under another version is refused rather than shown wrong.
constexpr std::uint32_t kGameRulesVersion = 1;

// Where a finished game goes: the highscore table implements it. Called once per game, at the first step after
// game over, never for a demo. The game parameters are the options record's.
class GameResultSink {
 public:
  virtual ~GameResultSink() = default;
  virtual void addScore(const GameStatistics& stats, const Options& parameters) = 0;
};

// One game from start to end. The frontend (the game runner, a test) owns it, points it at the options record and
// its platform services (its ArenaContext part), and steps it with its clocks:
//   session.options = &options; session.events = &events; session.billboards = &billboards;
//   session.trail = &trail;  (optional)
//   newGame(session, clockMs, ticksMs);
//   every physics step: stepGame(session, clockMs, ticksMs);
// clockMs is the process clock (level, key repeat, computer player), ticksMs the tick counter (statistics); both
// in milliseconds. Everything to draw is in session.arena (pieces, players, generators, effects, stats) and in
// the billboard list.
// The session is its arena's context (options, events, billboards, trail, deal log: set by its owner), which the
// arena is pointed at once, when a game starts.
struct GameSession : ArenaContext {
  Arena arena;
  GameResultSink* results = nullptr;

  bool running = false;  // set by newGame, cleared when the result has been handed over
  bool paused = false;
  bool demo = false;            // the computer plays behind the start menu (start_menu_mode)
  bool closing = false;         // game over and the closing animation still runs
  bool resultPending = false;   // a player's game is over; its result goes to `results` when the closing ends
  std::int64_t startClock = 0;  // ms; moved forward by every pause
  std::int64_t pauseClock = 0;
  std::vector<DemoState> demoStates;  // one per player
};

void newGame(GameSession& session, std::int64_t clockMs, std::int64_t ticksMs);
// Gives a pending result to the highscore table (at the end of the closing, or before another game starts).
void handOverResult(GameSession& session);
// start_game's game part: the preset of `style` (RepeatLast keeps the parameters) with start level `level`, then a
// new game. `demo` is start_menu_mode. The camera and the menus are the frontend's.
void startGame(GameSession& session, int style, int level, bool demo, std::int64_t clockMs, std::int64_t ticksMs);
void stepGame(GameSession& session, std::int64_t clockMs, std::int64_t ticksMs);
void pauseGame(GameSession& session, std::int64_t clockMs);
void resumeGame(GameSession& session, std::int64_t clockMs);
void togglePause(GameSession& session, std::int64_t clockMs);
// Over, and the closing animation has ended.
bool gameFinished(const GameSession& session);
// The demo behind the start menu plays on: once a demo game has finished, a new demo game starts with the current
// parameters. True when it started one.
bool keepDemoRunning(GameSession& session, std::int64_t clockMs, std::int64_t ticksMs);

// The game actions of one player, as the input bindings deliver them. Ignored while paused or after game over.
// The session's current clockMs (from the last step) arms the key repeat.
void actionPress(GameSession& session, int player, GameAction action);
void actionRelease(GameSession& session, int player, GameAction action);

// Parts of the step, exposed for tests and the computer player.
void arenaStep(Arena& arena, std::int64_t startClockMs);
void lockAndSpawn(Arena& arena, int player);
void updateStatistics(Arena& arena);
