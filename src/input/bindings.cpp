/*
 * Decides whether an event presses or releases a binding, and which of a player's actions follow.
 * routeFor is the core: it requires inputMatches, treats hats and end-resting axes by the binding,
 * and leaves the rest to routeOf. matching runs it over a fixed order of actions, and the pause,
 * menu and player checks build on the press result. No state is kept here between calls.
 */
#include "input/bindings.h"

#include <algorithm>

#include "stored/options.h"

const GameAction kPressOrder[15] = {
    GameAction::GravityGun,  GameAction::MoveLeft,    GameAction::MoveRight, GameAction::MoveFarRight,
    GameAction::MoveFarLeft, GameAction::RotateXCcw,  GameAction::RotateXCw, GameAction::RotateYCcw,
    GameAction::RotateYCw,   GameAction::RotateCcw,   GameAction::RotateCw,  GameAction::SonicDrop,
    GameAction::HardDrop,    GameAction::GravityDrop, GameAction::MoveDown,
};

// An action missing from this list is never returned by releasedActions, so letting go of its key
// yields nothing.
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
bool restsAtEnd(const InputEvent& binding) {
  return binding.kind == media_event::JoyAxisMotion &&
         (binding.joyAxis.pad == axis_rest::Low || binding.joyAxis.pad == axis_rest::High);
}

// The route of an axis event for a binding whose axis rests at an end: pressed past the middle, released in the
// quarter next to the rest.
InputRoute endAxisRoute(const InputEvent& event, const InputEvent& binding) {
  int v = event.joyAxis.value;
  // Mirrors the 16-bit range onto itself: the rest at 32767 becomes -32768, and the far end -32768
  // becomes 32767.
  if (binding.joyAxis.pad == axis_rest::High) v = -v - 1;  // count from the rest, as for one that rests low
  if (v > 0) return InputRoute::Press;
  // Values from -16384 to 0 give None. This gap keeps an axis that trembles near the middle from
  // switching between press and release.
  if (v < -16384) return InputRoute::Release;
  return InputRoute::None;
}

InputRoute routeFor(const InputEvent& event, const InputEvent& binding) {
  if (!inputMatches(event, binding)) return InputRoute::None;
  if (binding.kind == media_event::JoyHatMotion) {
    const std::uint8_t direction = binding.joyButton.state;
    // Only a change of this binding's direction counts. When a hat goes from up to up-right, right
    // was off and is now on, so it presses; up is on both times and gives None.
    const bool now = (hatNow(event) & direction) != 0, before = (hatBefore(event) & direction) != 0;
    if (now == before) return InputRoute::None;
    return now ? InputRoute::Press : InputRoute::Release;
  }
  // Must come before routeOf, which would take an axis resting at -32768 for a press because it
  // lies below -8000.
  if (restsAtEnd(binding)) return endAxisRoute(event, binding);
  return routeOf(event);
}

template <std::size_t N>
std::vector<GameAction> matching(const InputEvent& event, const PlayerSettings& player, const GameAction (&order)[N],
                                 InputRoute route) {
  // Stays empty when nothing matches; otherwise the actions keep the order of the array, and
  // callers carry them out in that order.
  std::vector<GameAction> actions;
  for (GameAction a : order)
    if (routeFor(event, player.binding(a)) == route) actions.push_back(a);
  return actions;
}
}  // namespace

bool pressesBinding(const InputEvent& event, const InputEvent& binding) {
  return routeFor(event, binding) == InputRoute::Press;
}
bool releasesBinding(const InputEvent& event, const InputEvent& binding) {
  return routeFor(event, binding) == InputRoute::Release;
}

std::vector<GameAction> pressedActions(const InputEvent& event, const PlayerSettings& player) {
  return matching(event, player, kPressOrder, InputRoute::Press);
}

std::vector<GameAction> releasedActions(const InputEvent& event, const PlayerSettings& player) {
  return matching(event, player, kReleaseOrder, InputRoute::Release);
}

bool isPauseEvent(const Options& options, const InputEvent& event) { return pressesBinding(event, options.pauseKey); }
bool isMenuUpEvent(const Options& options, const InputEvent& event) { return pressesBinding(event, options.menuUpKey); }
bool isMenuDownEvent(const Options& options, const InputEvent& event) {
  return pressesBinding(event, options.menuDownKey);
}

bool boundByAPlayer(const Options& options, const InputEvent& event, int players) {
  // The cap keeps the index below kMaxPlayers even for a larger count; a count of 0 gives false.
  for (int p = 0; p < std::min(players, kMaxPlayers); ++p)
    if (!pressedActions(event, options.playerSettings[p]).empty()) return true;
  return false;
}
