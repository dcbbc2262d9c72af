// The window and the simulator share one input path: the same key events, once as SDL events through the window's
// edge into the game runner, once as the simulator's input lines, leave the same arena behind.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "input/game_runner.h"
#include "platform/sdl_event.h"
#include "rules/game_styles.h"
#include "rules/session.h"
#include "s/random.h"
#include "sim_events.h"
#include "simulator.h"
#include "stored/options.h"
#include "tile/shapes.h"

namespace {

// One scripted event: a key by its SDL code and by the name the simulator's lines use, or the keyboard focus lost.
struct ScriptEvent {
  std::int64_t step;
  SDL_Keycode key;  // SDLK_UNKNOWN: the window lost the keyboard focus
  const char* name;
  bool down;
};

SDL_Event sdlEvent(const ScriptEvent& s) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  if (s.key == SDLK_UNKNOWN) {
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
  }
  e.type = s.down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = s.down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = s.key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(s.key);
  return e;
}

std::string simLine(const ScriptEvent& s) {
  if (s.key == SDLK_UNKNOWN) return std::to_string(s.step) + " focuslost";
  return std::to_string(s.step) + (s.down ? " keydown " : " keyup ") + s.name;
}

// A Classic game: pieces moved, turned and dropped, a pause by the pause key, one by Escape and one by losing the
// focus (each resumed), with keys pressed while paused that must do nothing.
std::vector<ScriptEvent> script() {
  std::vector<ScriptEvent> s;
  auto press = [&](std::int64_t step, SDL_Keycode key, const char* name) {
    s.push_back({step, key, name, true});
    s.push_back({step + 1, key, name, false});
  };
  for (int piece = 0; piece < 14; ++piece) {
    const std::int64_t t = 10 + piece * 90;
    for (int turn = 0; turn < piece % 4; ++turn) press(t + 2 * turn, SDLK_UP, "up");
    const bool left = piece % 2 == 0;
    for (int step = 0; step < piece % 5; ++step)
      press(t + 10 + 2 * step, left ? SDLK_LEFT : SDLK_RIGHT, left ? "left" : "right");
    press(t + 30, SDLK_SPACE, "space");
  }
  auto pauseWith = [&](std::int64_t step, SDL_Keycode key, const char* name, SDL_Keycode resume,
                       const char* resumeName) {
    if (key == SDLK_UNKNOWN)
      s.push_back({step, key, name, true});
    else
      press(step, key, name);
    press(step + 5, SDLK_LEFT, "left");  // ignored while paused
    press(step + 40, resume, resumeName);
  };
  pauseWith(200, SDLK_p, "p", SDLK_p, "p");
  pauseWith(470, SDLK_ESCAPE, "escape", SDLK_ESCAPE, "escape");
  pauseWith(740, SDLK_UNKNOWN, "", SDLK_ESCAPE, "escape");
  std::stable_sort(s.begin(), s.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.step < b.step; });
  return s;
}

constexpr std::int64_t kSteps = 1400;

TEST(InputPath, TheWindowsEventsAndTheSimulatorsLinesLeaveTheSameArena) {
  const std::vector<ScriptEvent> events = script();

  // The simulator, from its input lines.
  std::ostringstream lines;
  for (const ScriptEvent& e : events) lines << simLine(e) << "\n";
  std::istringstream in(lines.str());
  SimOptions so;
  so.style = static_cast<int>(enum_game_style::Classic);
  so.steps = kSteps;
  so.dump = true;
  so.inputs = parseSimInput(in);
  ASSERT_EQ(so.inputs.size(), events.size()) << "every line parsed";
  const SimResult sim = runSimulation(so);

  // The window's path: SDL events through the edge into the runner, between steps timed as the simulator times
  // them.
  physics_dt = 0.02f;
  game_random::setState(1);
  buildShapeTables();
  Options options = defaultOptions();
  applyGameStyle(options, so.style, 0);
  SimEvents sounds;
  BillboardList billboards;
  RunnerParts parts;
  parts.options = &options;
  parts.events = &sounds;
  parts.billboards = &billboards;
  parts.popups = &sounds.popups;
  GameRunner runner(parts);
  runner.newGame(false, 0, 0);
  const GameSession& session = runner.session();
  SdlEventEdge edge;
  std::size_t next = 0;
  int pausedSteps = 0;
  for (std::int64_t step = 0; step < kSteps && !gameFinished(session); ++step) {
    const std::int64_t clock = (step + 1) * 20;
    std::vector<MediaEvent> translated;
    for (; next < events.size() && events[next].step == step; ++next)
      edge.translate(sdlEvent(events[next]), translated);
    edge.finish(translated);
    for (const MediaEvent& e : translated) runner.event(e, clock);
    runner.step(physics_dt, clock, clock);
    pausedSteps += session.paused ? 1 : 0;
  }

  EXPECT_EQ(dumpArena(session.arena), sim.dump);
  EXPECT_EQ(session.arena.level, sim.level);
  EXPECT_EQ(session.arena.gameOver != 0, sim.gameOver);
  // The script did something worth comparing: pieces landed, and the three pauses held.
  EXPECT_GE(session.arena.stats.pieces, 10);
  EXPECT_NE(sim.dump.find_first_not_of(".\n"), std::string::npos);
  EXPECT_EQ(pausedSteps, 3 * 40);
}

// Losing the keyboard focus, as the window delivers it, pauses a game a player is playing and leaves the computer's
// demo behind the start menu running.
TEST(InputPath, FocusLossPausesAGameButNotADemo) {
  physics_dt = 0.02f;
  buildShapeTables();
  SDL_Event lost;
  std::memset(&lost, 0, sizeof lost);
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  for (const bool demo : {false, true}) {
    Options options = defaultOptions();
    applyGameStyle(options, static_cast<int>(enum_game_style::Classic), 0);
    RunnerParts parts;
    parts.options = &options;
    GameRunner runner(parts);
    runner.newGame(demo, 0, 0);
    const GameSession& session = runner.session();
    SdlEventEdge edge;
    std::vector<MediaEvent> translated;
    edge.translate(lost, translated);
    edge.finish(translated);
    ASSERT_EQ(translated.size(), 1u);
    const GameInputReply reply = runner.event(translated[0], 100);
    EXPECT_EQ(reply, demo ? GameInputReply::None : GameInputReply::PausedToMenu);
    EXPECT_EQ(session.paused, !demo);
    // The demo goes on: its computer player brings further pieces in.
    for (std::int64_t clock = 120; clock < 20000; clock += 20) runner.step(0.02f, clock, clock);
    if (demo)
      EXPECT_GT(session.arena.stats.pieces, 1);
    else
      EXPECT_EQ(session.arena.stats.pieces, 0) << "nothing moves while paused";
  }
}

}  // namespace
