#include "input/game_input.h"

#include "input/bindings.h"
#include "settings/options.h"
#include "tile/arena.h"
#include "tile/control.h"

namespace {
const PlayerSettings* settingsOf(const Arena& arena, int player) {
  if (!arena.options || player < 0 || player >= kMaxPlayers) return nullptr;
  return &arena.options->playerSettings[player];
}
}  // namespace

void pressAction(Arena& arena, const InputEvent& event, int player) {
  const PlayerSettings* ps = settingsOf(arena, player);
  if (!ps) return;
  for (GameAction a : pressedActions(event, *ps)) actionPress(arena, player, a);
}

void releaseAction(Arena& arena, const InputEvent& event, int player) {
  const PlayerSettings* ps = settingsOf(arena, player);
  if (!ps) return;
  for (GameAction a : releasedActions(event, *ps)) actionRelease(arena, player, a);
}

void routeGameEvent(Arena& arena, const InputEvent& event, int player) {
  switch (routeOf(event)) {
    case InputRoute::Press:
      pressAction(arena, event, player);
      break;
    case InputRoute::Release:
      releaseAction(arena, event, player);
      break;
    case InputRoute::None:
      break;
  }
}

void routeGameEvent(Arena& arena, const MediaEvent& event, int player) {
  routeGameEvent(arena, inputFromEvent(event), player);
}
