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
  return e.type == media_event::ActiveEvent && e.active.gain == 0 && (e.active.state & media_event::AppInputFocus) != 0;
}

bool mouseOnlyStyle(const GameSession& s) {
  return s.options && s.options->gameStyle == static_cast<int>(enum_game_style::MouseOMania);
}

bool mousePlayRuns(const GameSession& s) { return !s.demo && !s.paused && !s.arena.gameOver && s.options; }
}  // namespace

bool gameEventIgnores(const MediaEvent& e) { return e.type == media_event::MouseMotion; }

GameInputReply gameEvent(GameSession& s, GameInput& input, const MediaEvent& e, std::int64_t clockMs) {
  if (s.demo || !s.options || gameEventIgnores(e)) return GameInputReply::None;
  if (e.type == media_event::KeyDown && e.key.keysym.sym != 0) mouseKeyPressed(input.mouse);
  if (!s.running || s.arena.gameOver)
    return isKeyDown(e, keys::Escape) ? GameInputReply::ToStartMenu : GameInputReply::None;
  if (isKeyDown(e, keys::Escape)) {
    if (s.paused) {
      resumeGame(s, clockMs);
      return GameInputReply::Resumed;
    }
    pauseGame(s, clockMs);
    return GameInputReply::PausedToMenu;
  }
  if (lostKeyboardFocus(e)) {
    if (s.paused) return GameInputReply::None;
    pauseGame(s, clockMs);
    return GameInputReply::PausedToMenu;
  }
  const InputEvent in = inputFromEvent(e);
  if (isKeyDown(e, keys::Pause) || (e.type == media_event::KeyDown && isPauseEvent(*s.options, in))) {
    togglePause(s, clockMs);
    return s.paused ? GameInputReply::Paused : GameInputReply::Resumed;
  }
  if (s.paused || mouseOnlyStyle(s)) return GameInputReply::None;
  const int players = std::min<int>(s.options->players, static_cast<int>(s.arena.players.size()));
  for (int p = 0; p < players; ++p) routeGameEvent(s, input, in, p);
  return GameInputReply::None;
}

void routeGameEvent(GameSession& s, GameInput& input, const InputEvent& event, int player) {
  if (!s.options || player < 0 || player >= kMaxPlayers) return;
  const PlayerSettings& settings = s.options->playerSettings[player];
  switch (routeOf(event)) {
    case InputRoute::Press:
      for (GameAction a : pressedActions(event, settings)) gameAction(s, input, player, a, true);
      break;
    case InputRoute::Release:
      for (GameAction a : releasedActions(event, settings)) gameAction(s, input, player, a, false);
      break;
    case InputRoute::None:
      break;
  }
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
  if (mousePlayRuns(s)) updateMousePlay(input.mouse, s.arena, MouseFrame{input.pendingMouse, pointerNow});
  input.pendingMouse.clear();
}
