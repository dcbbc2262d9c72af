#include "input/bindings.h"

#include <algorithm>

#include "stored/options.h"

const GameAction kPressOrder[15] = {
    GameAction::GravityGun,  GameAction::MoveLeft,    GameAction::MoveRight, GameAction::MoveFarRight,
    GameAction::MoveFarLeft, GameAction::RotateXCcw,  GameAction::RotateXCw, GameAction::RotateYCcw,
    GameAction::RotateYCw,   GameAction::RotateCcw,   GameAction::RotateCw,  GameAction::SonicDrop,
    GameAction::HardDrop,    GameAction::GravityDrop, GameAction::MoveDown,
};

const GameAction kReleaseOrder[4] = {GameAction::GravityGun, GameAction::MoveDown, GameAction::MoveLeft,
                                     GameAction::MoveRight};

InputRoute routeOf(const InputEvent& event) {
  switch (event.kind) {
    case media_event::KeyDown:
    case media_event::MouseButtonDown:
    case media_event::JoyButtonDown:
      return InputRoute::Press;
    case media_event::KeyUp:
    case media_event::MouseButtonUp:
    case media_event::JoyButtonUp:
      return InputRoute::Release;
    case media_event::JoyAxisMotion: {
      const int v = event.joyAxis.value;
      if (v < -8000 || v > 8000) return InputRoute::Press;
      if (v >= -7999 && v <= 7999) return InputRoute::Release;
      return InputRoute::None;
    }
    default:
      return InputRoute::None;
  }
}

namespace {
template <std::size_t N>
std::vector<GameAction> matching(const InputEvent& event, const PlayerSettings& player, const GameAction (&order)[N]) {
  std::vector<GameAction> actions;
  for (GameAction a : order)
    if (inputMatches(event, player.binding(a))) actions.push_back(a);
  return actions;
}

bool pressMatches(const InputEvent& event, const InputEvent& binding) {
  return routeOf(event) == InputRoute::Press && inputMatches(event, binding);
}
}  // namespace

std::vector<GameAction> pressedActions(const InputEvent& event, const PlayerSettings& player) {
  return matching(event, player, kPressOrder);
}

std::vector<GameAction> releasedActions(const InputEvent& event, const PlayerSettings& player) {
  return matching(event, player, kReleaseOrder);
}

bool isPauseEvent(const Options& options, const InputEvent& event) { return pressMatches(event, options.pauseKey); }
bool isMenuUpEvent(const Options& options, const InputEvent& event) { return pressMatches(event, options.menuUpKey); }
bool isMenuDownEvent(const Options& options, const InputEvent& event) {
  return pressMatches(event, options.menuDownKey);
}

bool boundByAPlayer(const Options& options, const InputEvent& event, int players) {
  if (routeOf(event) != InputRoute::Press) return false;
  for (int p = 0; p < std::min(players, kMaxPlayers); ++p)
    if (!pressedActions(event, options.playerSettings[p]).empty()) return true;
  return false;
}
