#include "input/pad_table.h"

#include "input/bindings.h"
#include "stored/input_event.h"
#include "stored/options.h"

namespace {
// The buttons' actions in the low 16 bits, the axes' in the high ones: the D-pad and the stick hold an action
// apart, and it lets go when neither holds it.
constexpr int kAxisBits = 16;

PadHeld bit(GameAction a) { return PadHeld{1} << actionIndex(a); }
PadHeld axisBit(GameAction a) { return bit(a) << kAxisBits; }
PadHeld actions(PadHeld held) { return (held | held >> kAxisBits) & 0xFFFFu; }

// The buttons' actions in the table (Start goes by the input path).
constexpr struct {
  std::uint8_t button;
  GameAction action;
} kButtonActions[] = {
    {pad::A, GameAction::RotateCw},
    {pad::B, GameAction::RotateCcw},
    {pad::X, GameAction::RotateXCw},
    {pad::Y, GameAction::RotateYCw},
    {pad::RightShoulder, GameAction::HardDrop},
    {pad::LeftShoulder, GameAction::GravityDrop},
    {pad::DpadLeft, GameAction::MoveLeft},
    {pad::DpadRight, GameAction::MoveRight},
    {pad::DpadDown, GameAction::MoveDown},
};

// One stick direction or a trigger: pressed past half the travel, let go within a quarter of it.
PadHeld stickUpdate(PadHeld held, int value, PadHeld low, PadHeld high) {
  if (value < -pad::kPressedPast) held = (held | low) & ~high;
  if (value > pad::kPressedPast) held = (held | high) & ~low;
  if (value > -pad::kReleasedWithin && value < pad::kReleasedWithin) held &= ~(low | high);
  return held;
}

bool playerHasJoystickBindings(const PlayerSettings& player) {
  for (const InputEvent& b : player.bindings)
    if (isJoystickBinding(b)) return true;
  return false;
}

std::uint8_t joystickOf(const InputEvent& b) {
  return b.kind == media_event::JoyAxisMotion ? b.joyAxis.which : b.joyButton.which;
}

template <std::size_t N>
std::vector<GameAction> inOrder(PadHeld set, const GameAction (&order)[N]) {
  std::vector<GameAction> out;
  for (GameAction a : order)
    if (set & bit(a)) out.push_back(a);
  return out;
}
}  // namespace

int padPlayer(const Options& options, std::uint8_t joystick, std::uint8_t number) {
  if (number >= media_event::kMaxPads) return -1;
  for (const PlayerSettings& player : options.playerSettings)
    for (const InputEvent& b : player.bindings)
      if (isJoystickBinding(b) && joystickOf(b) == joystick) return -1;
  int free = 0;
  for (int p = 0; p < kMaxPlayers; ++p) {
    if (playerHasJoystickBindings(options.playerSettings[p])) continue;
    if (free == number) return p;
    ++free;
  }
  return -1;
}

PadHeld padHeldAfter(PadHeld held, const MediaEvent& e) {
  switch (e.type) {
    case media_event::PadButtonDown:
    case media_event::PadButtonUp:
      for (const auto& b : kButtonActions)
        if (b.button == e.pad.control)
          return e.type == media_event::PadButtonDown ? held | bit(b.action) : held & ~bit(b.action);
      return held;
    case media_event::PadAxisMotion:
      switch (e.pad.control) {
        case pad::LeftX:
          return stickUpdate(held, e.pad.value, axisBit(GameAction::MoveLeft), axisBit(GameAction::MoveRight));
        case pad::LeftY:  // down is positive; up has no action
          return stickUpdate(held, e.pad.value, 0, axisBit(GameAction::MoveDown));
        case pad::TriggerRight:  // 0 at rest
          return stickUpdate(held, e.pad.value, 0, axisBit(GameAction::GravityGun));
        default:
          return held;
      }
    default:
      return held;
  }
}

std::vector<GameAction> padPressed(PadHeld before, PadHeld after) {
  return inOrder(actions(after) & ~actions(before), kPressOrder);
}

std::vector<GameAction> padReleased(PadHeld before, PadHeld after) {
  // Only the held actions have a release (the others act once, on their press).
  return inOrder(actions(before) & ~actions(after), kReleaseOrder);
}
