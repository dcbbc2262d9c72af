#pragma once

#include <vector>

#include "stored/game_action.h"
#include "stored/input_event.h"

struct Options;
struct PlayerSettings;

// Which way an incoming event drives the bindings: key, mouse-button and joystick-button presses press; their
// releases release; an axis beyond +-8000 presses and an axis within -7999..7999 releases (exactly +-8000 does
// neither); every other event does nothing. Hats and axes that rest at an end go by the binding (below).
enum class InputRoute { None, Press, Release };
InputRoute routeOf(const InputEvent& event);

// Whether `event` presses, or releases, `binding`. Besides routeOf and inputMatches: a hat binding is pressed when
// its direction comes on and released when it goes (a diagonal holds two directions); an axis binding that rests
// at an end is pressed past the middle of the axis's travel and released in the quarter next to its rest, so a
// jump back to rest releases it.
bool pressesBinding(const InputEvent& event, const InputEvent& binding);
bool releasesBinding(const InputEvent& event, const InputEvent& binding);

// The order in which a press, and a release, test a player's bindings. Every matching binding acts, so one
// event may trigger several actions.
extern const GameAction kPressOrder[15];
extern const GameAction kReleaseOrder[4];

// The player's actions whose binding matches `event`, in press (release) order.
std::vector<GameAction> pressedActions(const InputEvent& event, const PlayerSettings& player);
std::vector<GameAction> releasedActions(const InputEvent& event, const PlayerSettings& player);

// The global bindings, tested on presses only.
bool isPauseEvent(const Options& options, const InputEvent& event);
bool isMenuUpEvent(const Options& options, const InputEvent& event);
bool isMenuDownEvent(const Options& options, const InputEvent& event);

// Whether a press of `event` is bound to an action of one of the first `players` players (keys outside the
// bindings, such as F11, leave the event to a player who bound it).
bool boundByAPlayer(const Options& options, const InputEvent& event, int players);
