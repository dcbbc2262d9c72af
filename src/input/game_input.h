#pragma once

#include <cstdint>
#include <vector>

#include "input/pad_table.h"
#include "stored/game_action.h"
#include "stored/input_event.h"
#include "tile/mouse_play.h"

struct GameSession;

// What a key, joystick, mouse or focus event does in a running game. The window (WORLD) and the simulator both
// come through here, so a scripted game and a played one run the same code. Everything reaches the game through
// the session's guarded entry points (pause, resume, actionPress, actionRelease).

// The frontend's share of an event the game took: the game side is already done.
enum class GameInputReply {
  None,          // nothing for the frontend to do
  Paused,        // the pause key paused the game: let the pointer go
  PausedToMenu,  // Escape, or the window lost the keyboard focus: paused; let the pointer go, offer "resume"
  Resumed,       // the game runs again: take the pointer back when the options grab it
  ToStartMenu,   // Escape after the game ended: back to the start menu
};

// The commands the menus give a game: the start menu's "resume", pausing when a menu takes the screen, leaving a
// game unfinished.
enum class SessionCommand : std::uint8_t { Resume, Pause, QuitGame, Count };

// The game's input state of one frontend: mouse play and the mouse events waiting for their hand-over.
struct GameInput {
  MouseState mouse;
  std::vector<MouseEvent> pendingMouse;  // since the last hand-over, in order
  PadState pads{};                       // what each recognised pad holds of its table (pad_table.h)
};

// One incoming event while a game is shown (WORLD calls it unless the start menu owns the screen; the simulator
// for each scripted event). In this order: any key press lets the mouse go (mouse play); after the game ended only
// Escape (or a pad's Start) counts (back to the start menu); Escape or a pad's Start pauses or resumes; losing the
// keyboard focus, or losing a pad that drives an active player, pauses a running game as Escape does; the Pause
// key or the pause binding toggles the pause; a recognised pad's events drive its player through the pad's table
// (pad_table.h); unless paused or in the mouse-only style, every active player's bindings are matched and their
// actions pressed or released. A demo (the computer plays) takes no input at all. The event is turned into the
// input record once.
GameInputReply gameEvent(GameSession& session, GameInput& input, const MediaEvent& event, std::int64_t clockMs);
// Events gameEvent takes no notice of: mouse motion (the pointer reaches mouse play as mouse events and the pointer
// handed over per step), the keys the edge made from a pad for the menus (the pad plays through its own events) and
// a pad plugged in. The runner leaves them out of replays.
bool gameEventIgnores(const MediaEvent& event);

// The bindings part alone: presses or releases the actions of `player` whose binding matches `event` (see
// routeOf), in the fixed press and release order, each through gameAction.
void routeGameEvent(GameSession& session, GameInput& input, const InputEvent& event, int player);

// One game action pressed or let go for `player`: where every matched binding ends, and the entry for a frontend
// that delivers actions rather than events (the simulator's action lines). A press lets the mouse go, as a key
// press does (not in a demo, where the computer plays).
void gameAction(GameSession& session, GameInput& input, int player, GameAction action, bool press);

// A mouse event with the cell under the pointer; the frontend finds the cell (the window needs its drawn matrices
// for that). A burst between two hand-overs is bounded: beyond 4096 waiting events the rest is dropped.
void queueMouseEvent(GameInput& input, const MouseEvent& event);

// Hands the waiting mouse events, and the pointer now, to mouse play, once per physics step (GameRunner::step).
// Mouse play does not run in a demo, while paused or after game over; the waiting
// events are dropped then.
void handOverMouse(GameSession& session, GameInput& input, const MousePointer& pointerNow);
