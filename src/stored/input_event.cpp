/*
 * Builds, compares and names input bindings. Stored bindings and incoming events use the same
 * record, so a comparison is between two values of one type, with the kind byte deciding which
 * sub-record is read. Profile bindings are made by the builders, which start from an unbound
 * record and fill in one sub-record; incoming events go through inputFromEvent, which fills them
 * all. The argument order of inputMatches matters, since the binding selects the rule.
 */
#include "stored/input_event.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// memset clears the padding bytes as well, so records built from the same values are identical
// byte for byte when stored.
InputEvent zeroInput() {
  InputEvent e;
  std::memset(&e, 0, sizeof e);
  return e;
}

bool isKeyKind(std::uint8_t k) { return k == media_event::KeyDown || k == media_event::KeyUp; }
bool isMouseKind(std::uint8_t k) { return k == media_event::MouseButtonDown || k == media_event::MouseButtonUp; }
bool isJoyButtonKind(std::uint8_t k) { return k == media_event::JoyButtonDown || k == media_event::JoyButtonUp; }

// Inside the dead zone of an axis: strictly between -8000 and 8000.
bool centred(std::int16_t v) { return v > -8000 && v < 8000; }

}  // namespace

// With kind 0 the record matches no event in inputMatches and describeInput returns an empty text
// for it.
InputEvent unboundInput() {
  InputEvent e = zeroInput();
  e.ignoreModifiers = 1;
  return e;
}

// The type is written twice, here and in the other builders: `kind` selects the sub-record, while
// the sub-record's own type byte mirrors what a copied event would hold.
InputEvent keyBinding(std::uint32_t sym) {
  InputEvent e = unboundInput();
  e.kind = media_event::KeyDown;
  e.key.type = media_event::KeyDown;
  e.key.keysym.sym = sym;
  return e;
}

InputEvent axisBinding(std::uint8_t axis, std::int16_t value) {
  InputEvent e = unboundInput();
  e.kind = media_event::JoyAxisMotion;
  e.joyAxis.type = media_event::JoyAxisMotion;
  e.joyAxis.axis = axis;
  e.joyAxis.value = value;
  return e;
}

InputEvent joyButtonBinding(std::uint8_t button) {
  InputEvent e = unboundInput();
  e.kind = media_event::JoyButtonDown;
  e.joyButton.type = media_event::JoyButtonDown;
  e.joyButton.button = button;
  e.joyButton.state = media_event::Pressed;
  return e;
}

InputEvent hatBinding(std::uint8_t which, std::uint8_t hat, std::uint8_t direction) {
  InputEvent e = unboundInput();
  e.kind = media_event::JoyHatMotion;
  e.joyButton.type = media_event::JoyHatMotion;
  e.joyButton.which = which;
  e.joyButton.button = hat;
  e.joyButton.state = direction;
  return e;
}

// Meaningful for a record made by inputFromEvent. One made by hatBinding keeps its direction in
// joyButton.state and leaves the key bytes zero.
std::uint8_t hatNow(const InputEvent& e) {
  return reinterpret_cast<const unsigned char*>(&e.key)[offsetof(JoyHatRecord, value)];
}
std::uint8_t hatBefore(const InputEvent& e) {
  return reinterpret_cast<const unsigned char*>(&e.key)[offsetof(JoyHatRecord, previous)];
}

bool isJoystickBinding(const InputEvent& b) {
  return b.kind == media_event::JoyAxisMotion || b.kind == media_event::JoyHatMotion || isJoyButtonKind(b.kind);
}

InputEvent inputFromEvent(const MediaEvent& event) {
  InputEvent e = zeroInput();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&event);
  // The event's first byte is its type, and the copies below each start from that same byte. They
  // overlap in the source but not in the record, so nothing has to know the type beforehand.
  e.kind = bytes[0];
  std::memcpy(&e.key, bytes, sizeof e.key);
  std::memcpy(&e.mouseButton, bytes, sizeof e.mouseButton);
  std::memcpy(&e.joyAxis, bytes, sizeof e.joyAxis);
  std::memcpy(&e.joyButton, bytes, sizeof e.joyButton);
  e.ignoreModifiers = 1;
  return e;
}

// Press and release kinds are treated alike, so a key-up event matches a key-down binding. The
// caller has to look at event.kind to tell a press from a release.
bool inputMatches(const InputEvent& event, const InputEvent& binding) {
  const std::uint8_t k = binding.kind;
  if (isKeyKind(k)) {
    if (!isKeyKind(event.kind)) return false;
    if (event.key.keysym.sym != binding.key.keysym.sym) return false;
    // The flag consulted is the event's, not the binding's. inputFromEvent sets it to 1, so
    // modifiers count only if that is changed before comparing.
    return event.ignoreModifiers == 1 || event.key.keysym.mod == binding.key.keysym.mod;
  }
  if (isMouseKind(k)) {
    return isMouseKind(event.kind) && event.mouseButton.which == binding.mouseButton.which &&
           event.mouseButton.button == binding.mouseButton.button;
  }
  if (isJoyButtonKind(k)) {
    return isJoyButtonKind(event.kind) && event.joyButton.button == binding.joyButton.button &&
           event.joyButton.which == binding.joyButton.which;
  }
  if (k == media_event::JoyHatMotion) {
    return event.kind == media_event::JoyHatMotion && event.joyButton.which == binding.joyButton.which &&
           event.joyButton.button == binding.joyButton.button;
  }
  if (k == media_event::JoyAxisMotion) {
    if (event.kind != media_event::JoyAxisMotion) return false;
    if (event.joyAxis.axis != binding.joyAxis.axis || event.joyAxis.which != binding.joyAxis.which) return false;
    if (binding.joyAxis.pad == axis_rest::Low || binding.joyAxis.pad == axis_rest::High) return true;
    const int difference = std::abs(int{event.joyAxis.value} - int{binding.joyAxis.value});
    // A centred event matches too, so letting go of the stick reaches the binding it had
    // triggered. With a binding at 32767, an event at 25000 matches (difference 7767), 3000
    // matches as centred, and 20000 (difference 12767) or -32768 does not.
    return difference < 8000 || centred(binding.joyAxis.value) || centred(event.joyAxis.value);
  }
  return false;
}

std::string describeInput(const InputEvent& binding) {
  switch (binding.kind) {
    case media_event::NoEvent:
      return "";
    case media_event::KeyDown:
    case media_event::KeyUp: {
      const std::uint32_t mod = binding.key.keysym.mod;
      const std::uint32_t sym = binding.key.keysym.sym;
      std::string text;
      if (mod & mods::Num) text += "numlock";
      if (mod & mods::Caps) text += "capslock";
      if (mod & mods::LeftCtrl) text += "left control";
      if (mod & mods::RightCtrl) text += "right control";
      if (mod & mods::RightShift) text += "right shift";
      if (mod & mods::LeftShift) text += "left shift";
      if (mod & mods::RightAlt) text += "right alt";
      if (mod & mods::LeftAlt) text += "left alt";
      // The joiner appears only between modifiers and a key; a modifier alone or a key alone is
      // shown without it.
      if (mod != 0 && sym != 0) text += " + ";
      if (sym != 0) text += keyName(sym);
      return text;
    }
    case media_event::MouseButtonDown:
    case media_event::MouseButtonUp: {
      static const char* const kButtons[] = {"left", "middle", "right", "wheel up", "wheel down"};
      const int button = binding.mouseButton.button;
      std::string text = " Mouse " + std::to_string(binding.mouseButton.which) + ", ";
      // Button numbers start at 1, hence the shift by one into the array; button 6 is shown as
      // "button 6".
      if (button >= 1 && button <= 5) {
        text += kButtons[button - 1];
      } else {
        text += "button " + std::to_string(button);
      }
      return text;
    }
    case media_event::JoyAxisMotion: {
      // floor rounds towards minus infinity, so -32768 gives -100.003 and is shown as -101, while
      // 32767 gives exactly 100.
      const double percent = std::floor(binding.joyAxis.value / 32767.0 * 100.0);
      return " Joy. " + std::to_string(binding.joyAxis.which) + ", Axis " + std::to_string(binding.joyAxis.axis) +
             " = " + std::to_string(static_cast<int>(percent));
    }
    case media_event::JoyHatMotion: {
      std::string text =
          " Joy. " + std::to_string(binding.joyButton.which) + ", Hat " + std::to_string(binding.joyButton.button);
      // A state that is not exactly one of the four directions is shown as its number.
      switch (binding.joyButton.state) {
        case hat::Up:
          return text + " up";
        case hat::Right:
          return text + " right";
        case hat::Down:
          return text + " down";
        case hat::Left:
          return text + " left";
        default:
          return text + " " + std::to_string(binding.joyButton.state);
      }
    }
    case media_event::JoyButtonDown:
    case media_event::JoyButtonUp:
      return " Joy. " + std::to_string(binding.joyButton.which) + ", Button " +
             std::to_string(binding.joyButton.button);
    default:
      return "unknown";
  }
}
