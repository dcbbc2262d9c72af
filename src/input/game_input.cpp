/*
 * Turns frontend events into pauses, resumes and player actions, and reports what is left for the
 * frontend to do. gameEvent is a chain of early returns, so the order of its tests decides what an
 * event means. Keys, mouse buttons and joysticks go through routeGameEvent and the bindings, pads
 * through padEvent and their table, and both end in gameAction. Mouse events for mouse play wait
 * in pendingMouse until handOverMouse passes them on or discards them.
 */
#include "input/game_input.h"

#include <algorithm>

#include "input/bindings.h"
#include "rules/session.h"
#include "stored/game_style.h"
#include "stored/options.h"

namespace {
constexpr std::size_t kMaxPendingMouse = 4096;

bool isKeyDown(const MediaEvent& e, std::uint32_t sym) {
  return e.type == media_event::KeyDown && e.key.keysym.sym == sym;
}

bool lostKeyboardFocus(const MediaEvent& e) {
  // The state is a set of flags, so the bit is tested; an event that lacks the input-focus flag
  // does not count as a loss.
  return e.type == media_event::ActiveEvent && e.active.gain == 0 && (e.active.state & media_event::AppInputFocus) != 0;
}

bool mouseOnlyStyle(const GameSession& s) {
  return s.options && s.options->gameStyle == static_cast<int>(enum_game_style::MouseOMania);
}

bool isPadStart(const MediaEvent& e) { return e.type == media_event::PadButtonDown && e.pad.control == pad::Start; }

bool isEscape(const MediaEvent& e) { return isKeyDown(e, keys::Escape) || isPadStart(e); }

// Limited by both the options and the arena's players, which may differ in number. The options
// must be set; gameEvent checks that before anything here runs.
int activePlayers(const GameSession& s) {
  return std::min<int>(s.options->players, static_cast<int>(s.arena.players.size()));
}

// The active player pad event `e` drives, or -1.
int padPlayerOf(const GameSession& s, const MediaEvent& e) {
  const int p = padPlayer(*s.options, e.pad.which, e.pad.number);
  return p < activePlayers(s) ? p : -1;
}

// A pad's event through its table: what it holds is kept in any case (a button let go during a pause is not held
// after it); presses act only while the game runs, releases always.
void padEvent(GameSession& s, GameInput& input, const MediaEvent& e, bool pressesAct) {
  // The number indexes input.pads, so one outside the array has to be turned away first.
  if (e.pad.number >= media_event::kMaxPads) return;
  PadHeld& held = input.pads[e.pad.number];
  // The old state is copied before it is overwritten, since the actions come from comparing the
  // two. A removed pad goes to 0, which makes everything it held count as released.
  const PadHeld before = held;
  held = e.type == media_event::PadRemoved ? 0 : padHeldAfter(before, e);
  const int player = padPlayerOf(s, e);
  if (player < 0) return;
  for (GameAction a : padReleased(before, held)) gameAction(s, input, player, a, false);
  if (pressesAct)
    for (GameAction a : padPressed(before, held)) gameAction(s, input, player, a, true);
}

bool mousePlayRuns(const GameSession& s) { return !s.demo && !s.paused && !s.arena.gameOver && s.options; }
}  // namespace

bool gameEventIgnores(const MediaEvent& e) {
  return e.type == media_event::MouseMotion || madeByPad(e) || e.type == media_event::PadAdded;
}

GameInputReply gameEvent(GameSession& s, GameInput& input, const MediaEvent& e, std::int64_t clockMs) {
  if (s.demo || !s.options || gameEventIgnores(e)) return GameInputReply::None;
  // Stands before the pause and game-over tests, so a key press lets the mouse go in those states
  // too.
  if (e.type == media_event::KeyDown && e.key.keysym.sym != 0) mouseKeyPressed(input.mouse);
  // An ended game has to be caught before the Escape branch below, which would pause or resume it.
  if (!s.running || s.arena.gameOver) return isEscape(e) ? GameInputReply::ToStartMenu : GameInputReply::None;
  if (isEscape(e)) {
    if (s.paused) {
      resumeGame(s, clockMs);
      return GameInputReply::Resumed;
    }
    pauseGame(s, clockMs);
    return GameInputReply::PausedToMenu;
  }
  if (e.type == media_event::PadRemoved) {
    const bool playing = padPlayerOf(s, e) >= 0;
    padEvent(s, input, e, false);  // what it held lets go
    // By now the held state is cleared, even if the pad drives nobody or the game is already
    // paused.
    if (!playing || s.paused) return GameInputReply::None;
    pauseGame(s, clockMs);
    return GameInputReply::PausedToMenu;
  }
  if (isPadControlEvent(e)) {
    // A press of Start never gets here, as isEscape took it above. While paused the call is still
    // needed to keep the held state current and pass on releases.
    padEvent(s, input, e, !s.paused && !mouseOnlyStyle(s));
    return GameInputReply::None;
  }
  if (lostKeyboardFocus(e)) {
    if (s.paused) return GameInputReply::None;
    pauseGame(s, clockMs);
    return GameInputReply::PausedToMenu;
  }
  const InputEvent in = inputFromEvent(e);
  if (isKeyDown(e, keys::Pause) || (e.type == media_event::KeyDown && isPauseEvent(*s.options, in))) {
    togglePause(s, clockMs);
    // Reads the flag after the toggle, so the reply tells the new state.
    return s.paused ? GameInputReply::Paused : GameInputReply::Resumed;
  }
  if (s.paused || mouseOnlyStyle(s)) return GameInputReply::None;
  for (int p = 0; p < activePlayers(s); ++p) routeGameEvent(s, input, in, p);
  return GameInputReply::None;
}

void routeGameEvent(GameSession& s, GameInput& input, const InputEvent& event, int player) {
  // The player number indexes playerSettings and may come straight from a caller, so it is checked
  // here as well.
  if (!s.options || player < 0 || player >= kMaxPlayers) return;
  const PlayerSettings& settings = s.options->playerSettings[player];
  // A hat moving from one direction to another lets go of the one and presses the other in one event.
  for (GameAction a : releasedActions(event, settings)) gameAction(s, input, player, a, false);
  for (GameAction a : pressedActions(event, settings)) gameAction(s, input, player, a, true);
}

void gameAction(GameSession& s, GameInput& input, int player, GameAction action, bool press) {
  if (press) {
    if (!s.demo) mouseKeyPressed(input.mouse);
    actionPress(s, player, action);
  } else {
    actionRelease(s, player, action);
  }
}

void queueMouseEvent(GameInput& input, const MouseEvent& event) {
  if (input.pendingMouse.size() < kMaxPendingMouse) input.pendingMouse.push_back(event);
}

void handOverMouse(GameSession& s, GameInput& input, const MousePointer& pointerNow) {
  // The list is cleared below whether or not mouse play ran, so clicks made during a pause do not
  // take effect after it.
  if (mousePlayRuns(s)) updateMousePlay(input.mouse, s.arena, MouseFrame{input.pendingMouse, pointerNow});
  input.pendingMouse.clear();
}
