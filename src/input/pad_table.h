#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "stored/game_action.h"
#include "stored/media_event.h"

struct Options;

// The built-in table of a recognised gamepad: it drives a player without any configuration.
//   D-pad and left stick   left, right: move; down: soft drop (the stick past half its travel)
//   A, B                   turn clockwise, counter-clockwise
//   X, Y                   turn about the other two axes
//   right shoulder         hard drop
//   left shoulder          gravity drop
//   right trigger          the gravity gun (past half its travel)
//   Start                  what Escape does (the game's input path handles it)
// Pad number k (the k-th recognised pad) drives the k-th player who has no joystick binding; a player's own
// joystick bindings win for that player. A pad whose joystick a player has bound drives nobody through the table,
// so one pad never acts twice.

// The player pad `number` on joystick `joystick` drives, or -1.
int padPlayer(const Options& options, std::uint8_t joystick, std::uint8_t number);

// The table's actions that a pad holds down: one bit per GameAction.
using PadHeld = std::uint32_t;
// What the pad holds after `event` (a PadButtonDown/Up or PadAxisMotion) given what it held before. The stick and
// the trigger press past half their travel and let go within a quarter of it (an axis in between changes nothing).
PadHeld padHeldAfter(PadHeld before, const MediaEvent& event);
// The actions that go down, or up, from `before` to `after`, in the order the bindings press and release them.
std::vector<GameAction> padPressed(PadHeld before, PadHeld after);
std::vector<GameAction> padReleased(PadHeld before, PadHeld after);

// What each numbered pad holds, per game (GameInput).
using PadState = std::array<PadHeld, media_event::kMaxPads>;
