#pragma once

#include <cstdint>
#include <vector>

#include <optional>
#include <string>

#include "input/game_input.h"
#include "input/replay.h"
#include "rules/session.h"

struct BillboardList;
struct PopupState;
struct TrailEntries;
class GameEvents;
class GameResultSink;

// Where the replay of a game a player played goes once its result has been handed to the highscore table (the
// table's newest row is that game's). Called once per finished game.
class ReplaySink {
 public:
  virtual ~ReplaySink() = default;
  virtual void keepReplay(std::string bytes, const GameStatistics& stats) = 0;
};

// What a frontend lends the runner: the options record, its platform services, and the effect lists the runner
// steps. Everything but the options is optional.
struct RunnerParts {
  Options* options = nullptr;
  GameEvents* events = nullptr;
  BillboardList* billboards = nullptr;
  TrailEntries* trail = nullptr;  // stepped while the motion-blur option is on
  PopupState* popups = nullptr;
  GameResultSink* results = nullptr;
  std::vector<int>* dealLog = nullptr;
  ReplaySink* replays = nullptr;  // when set, every game that is not a demo is recorded
};

// The game as every frontend runs it: the window, the simulator, the script maker and the tests all feed it the
// same way, so a game played in the window and the same input replayed headless take the same path.
//   runner.startGame(...) or runner.newGame(...)
//   between steps, in order of arrival: runner.event(e, clock), runner.mouse(m), runner.action(...),
//                                       runner.command(c, clock), runner.pointer(p)
//   per physics step:                   runner.step(dt, clock, ticks)
// A step advances the pop-ups of the step before (so that this step's texts are drawn until the next one), hands
// the mouse input over once (the waiting mouse events and the pointer as last given), runs the session's step,
// then steps the billboards and the trail, in that order. With a ReplaySink, every
// game a player plays is recorded as it goes: what the runner took, each option change, and the steps' clocks.
class GameRunner {
 public:
  explicit GameRunner(const RunnerParts& parts);

  // A new game with the current parameters; `demo`: the computer plays it (start_menu_mode).
  void newGame(bool demo, std::int64_t clockMs, std::int64_t ticksMs);
  // The style's preset (RepeatLast keeps the parameters) with start level `level`, then a new game.
  void startGame(int style, int level, bool demo, std::int64_t clockMs, std::int64_t ticksMs);

  // An input event at `clockMs` through the game's input path (gameEvent); its reply is the frontend's to act on.
  GameInputReply event(const MediaEvent& event, std::int64_t clockMs);
  // A game action pressed or let go for `player`, as a matched binding delivers it: the entry gameEvent ends in.
  void action(int player, GameAction action, bool press, std::int64_t clockMs);
  // A mouse event with the cell under the pointer, waiting for the next step's hand-over.
  void mouse(const MouseEvent& event);
  // Where the pointer is now, for the next step's hand-over.
  void pointer(const MousePointer& pointer) { _pointer = pointer; }
  // A menu's command.
  void command(SessionCommand command, std::int64_t clockMs);

  struct StepReply {
    bool finished = false;  // the game is over and its closing animation has ended
  };
  // One physics step of `dt` seconds (= physics_dt).
  StepReply step(float dt, std::int64_t clockMs, std::int64_t ticksMs);
  // The demo behind the start menu plays on: a finished demo game is followed by a new one. True when it started.
  bool keepDemoRunning(std::int64_t clockMs, std::int64_t ticksMs);

  // Watching a replay: its options and random state are set and its game started (never recorded, and its result
  // goes to no table); then each recorded step is played with playStep. After the last one, plain steps finish the
  // closing animation. The next newGame or startGame hands results over again.
  void startReplay(const ReplayHeader& header);
  StepReply playStep(const ReplayStep& step);
  // After the last recorded step: one plain step of the closing animation, 0.02 s with both clocks 20 ms on from
  // the step before (the simulator and the window's replay watch end a replay alike).
  StepReply closingStep();

  // Set once the frontend has them (the window's highscore table loads after the runner is built).
  void setResults(GameResultSink* results) { _parts.results = _session.results = results; }
  void setReplaySink(ReplaySink* replays) { _parts.replays = replays; }

  const GameSession& session() const { return _session; }
  const MouseState& mouseState() const { return _input.mouse; }
  bool recording() const { return _recording.has_value(); }

 private:
  RunnerParts _parts;
  GameSession _session;
  GameInput _input;
  MousePointer _pointer;
  // The game being recorded, what it last wrote of the options and the pointer.
  std::optional<ReplayWriter> _recording;
  Options _recordedOptions{};
  MousePointer _recordedPointer;
  void record(const ReplayItem& item);
  void noteOptions();
  void keepRecording();  // the finished game's replay to the sink
};
