#include "input/game_runner.h"

#include <cstring>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "fx/popups.h"
#include "fx/trail.h"
#include "rules/game_styles.h"
#include "s/random.h"
#include "s/version.h"
#include "stored/options.h"

GameRunner::GameRunner(const RunnerParts& parts) : _parts(parts) {
  _session.options = parts.options;
  _session.events = parts.events;
  _session.billboards = parts.billboards;
  _session.trail = parts.trail;
  _session.results = parts.results;
  _session.dealLog = parts.dealLog;
}

void GameRunner::newGame(bool demo, std::int64_t clockMs, std::int64_t ticksMs) {
  // A game that ended while its closing still ran hands its result over now, and its replay goes with it.
  if (_recording && _session.arena.gameOver && _session.resultPending) {
    handOverResult(_session);
    keepRecording();
  }
  _recording.reset();
  if (!demo && _parts.replays && _parts.options) {
    ReplayHeader h;
    h.rulesVersion = kGameRulesVersion;
    h.buildId = kProgramVersionText;
    h.randomState = game_random::state();
    h.style = _parts.options->gameStyle;
    h.level = _parts.options->startLevel;
    h.startClock = clockMs;
    h.startTicks = ticksMs;
    h.options = *_parts.options;
    _recording.emplace(h);
    _recordedOptions = *_parts.options;
    _recordedPointer = _pointer;
  }
  _session.demo = demo;
  _session.results = _parts.results;
  // A game starts with no pad holding anything, as its replay does.
  _input.pads = {};
  ::newGame(_session, clockMs, ticksMs);
}

void GameRunner::startGame(int style, int level, bool demo, std::int64_t clockMs, std::int64_t ticksMs) {
  if (_recording && _session.arena.gameOver && _session.resultPending) {
    handOverResult(_session);  // under the ended game's parameters
    keepRecording();
  }
  if (_parts.options) applyGameStyle(*_parts.options, style, level);
  newGame(demo, clockMs, ticksMs);
}

void GameRunner::record(const ReplayItem& item) {
  if (!_recording) return;
  noteOptions();
  _recording->add(item);
}

// The dialog and the menus change options between steps, also during a paused game: the replay keeps each change.
void GameRunner::noteOptions() {
  if (!_recording || !_parts.options) return;
  if (std::memcmp(&_recordedOptions, _parts.options, sizeof(Options)) == 0) return;
  _recordedOptions = *_parts.options;
  ReplayItem item;
  item.kind = ReplayItem::Kind::Options;
  item.options = std::make_shared<const Options>(_recordedOptions);
  _recording->add(item);
}

GameInputReply GameRunner::event(const MediaEvent& e, std::int64_t clockMs) {
  // What the input path ignores changes nothing to replay (the arena's clock it sets is set again before use).
  if (gameEventIgnores(e)) return gameEvent(_session, _input, e, clockMs);
  if (_recording) {
    ReplayItem item;
    item.kind = ReplayItem::Kind::Event;
    item.clockMs = clockMs;
    item.event = e;
    record(item);
  }
  // Key repeat is armed with the clock of the press.
  _session.arena.clockMs = clockMs;
  return gameEvent(_session, _input, e, clockMs);
}

void GameRunner::action(int player, GameAction a, bool press, std::int64_t clockMs) {
  if (player < 0 || player >= kMaxPlayers) return;
  if (_recording) {
    ReplayItem item;
    item.kind = ReplayItem::Kind::Action;
    item.clockMs = clockMs;
    item.player = static_cast<std::uint8_t>(player);
    item.action = a;
    item.press = press;
    record(item);
  }
  _session.arena.clockMs = clockMs;
  gameAction(_session, _input, player, a, press);
}

void GameRunner::mouse(const MouseEvent& e) {
  if (_recording) {
    ReplayItem item;
    item.kind = ReplayItem::Kind::Mouse;
    item.mouse = e;
    record(item);
    _recordedPointer = e.pointer;
  }
  queueMouseEvent(_input, e);
}

void GameRunner::command(SessionCommand c, std::int64_t clockMs) {
  if (_recording) {
    ReplayItem item;
    item.kind = ReplayItem::Kind::Command;
    item.clockMs = clockMs;
    item.command = c;
    record(item);
  }
  switch (c) {
    case SessionCommand::Resume:
      resumeGame(_session, clockMs);
      break;
    case SessionCommand::Pause:
      pauseGame(_session, clockMs);
      break;
    case SessionCommand::QuitGame:
      // Left unfinished: it stands still and never hands a result over.
      pauseGame(_session, clockMs);
      _session.running = false;
      _recording.reset();  // an unfinished game is not kept
      break;
    case SessionCommand::Count:
      break;
  }
}

GameRunner::StepReply GameRunner::step(float dt, std::int64_t clockMs, std::int64_t ticksMs) {
  physics_dt = dt;
  if (_recording) {
    const MousePointer& p = _pointer;
    const MousePointer& r = _recordedPointer;
    if (p.x != r.x || p.y != r.y || p.cell.has_value() != r.cell.has_value() || (p.cell && *p.cell != *r.cell)) {
      ReplayItem item;
      item.kind = ReplayItem::Kind::Pointer;
      item.mouse.pointer = p;
      record(item);
      _recordedPointer = p;
    }
    noteOptions();
    _recording->endStep(dt, clockMs, ticksMs);
  }
  if (_parts.popups) advancePopups(*_parts.popups, dt);
  // The hand-over happens at the step's clock, like an event just before it.
  _session.arena.clockMs = clockMs;
  handOverMouse(_session, _input, _pointer);
  stepGame(_session, clockMs, ticksMs);
  if (_parts.billboards) billboards_tick(*_parts.billboards, dt);
  if (_parts.trail && _parts.options && _parts.options->motionBlur) trail_tick(*_parts.trail, dt);
  // The result has just gone to the highscore table (after the closing explosions): the replay goes beside it.
  if (_recording && _session.arena.gameOver && !_session.running && !_session.resultPending) keepRecording();
  return StepReply{gameFinished(_session)};
}

void GameRunner::keepRecording() {
  std::string bytes = _recording->finish();
  _recording.reset();
  if (_parts.replays) _parts.replays->keepReplay(std::move(bytes), _session.arena.stats);
}

void GameRunner::startReplay(const ReplayHeader& header) {
  if (_parts.options) *_parts.options = header.options;
  game_random::setState(header.randomState);
  // A replay being watched is not recorded again, and its game adds no highscore row.
  ReplaySink* sink = _parts.replays;
  GameResultSink* results = _parts.results;
  _parts.replays = nullptr;
  _parts.results = nullptr;
  newGame(false, header.startClock, header.startTicks);
  _parts.replays = sink;
  _parts.results = results;
}

GameRunner::StepReply GameRunner::closingStep() {
  return step(0.02f, _session.arena.clockMs + 20, _session.arena.ticksMs + 20);
}

GameRunner::StepReply GameRunner::playStep(const ReplayStep& step) {
  for (const ReplayItem& item : step.items) {
    switch (item.kind) {
      case ReplayItem::Kind::Event:
        event(item.event, item.clockMs);
        break;
      case ReplayItem::Kind::Mouse:
        mouse(item.mouse);
        pointer(item.mouse.pointer);
        break;
      case ReplayItem::Kind::Pointer:
        pointer(item.mouse.pointer);
        break;
      case ReplayItem::Kind::Action:
        action(item.player, item.action, item.press, item.clockMs);
        break;
      case ReplayItem::Kind::Command:
        command(item.command, item.clockMs);
        break;
      case ReplayItem::Kind::Options:
        if (_parts.options && item.options) *_parts.options = *item.options;
        break;
      case ReplayItem::Kind::Count:
        break;
    }
  }
  return this->step(step.dt, step.clockMs, step.ticksMs);
}

bool GameRunner::keepDemoRunning(std::int64_t clockMs, std::int64_t ticksMs) {
  return ::keepDemoRunning(_session, clockMs, ticksMs);
}
