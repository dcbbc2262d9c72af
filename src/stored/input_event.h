#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "stored/media_event.h"

// A stored binding: a copy of the key, mouse-button, joystick-axis or joystick-button event that triggers a
// control, with a kind byte. Stored byte for byte in the options file, so the layout is fixed. When built from an
// incoming event, that event's leading bytes are copied into all four sub-records; only the sub-record that
// belongs to `kind` carries meaning.
struct InputEvent {
  // media_event type: 0 unbound, 2/3 key, 5/6 mouse button, 7 axis, 9 hat, 10/11 joystick button. A hat binding
  // keeps its joystick, hat and one direction (hat::) in the button sub-record's which, button and state, where
  // the hat event's bytes land.
  std::uint8_t kind;
  std::uint8_t pad0[3];
  KeyEventRecord key;             // offset 4, 20 bytes
  MouseButtonRecord mouseButton;  // offset 24, 8 bytes
  JoyAxisRecord joyAxis;          // offset 32, 6 bytes
  JoyButtonRecord joyButton;      // offset 38, 4 bytes
  std::uint8_t ignoreModifiers;   // 1: a key comparison looks at the key number only
  std::uint8_t pad1;
};

static_assert(sizeof(InputEvent) == 44);
static_assert(offsetof(InputEvent, kind) == 0);
static_assert(offsetof(InputEvent, key) == 4);
static_assert(offsetof(InputEvent, key) + offsetof(KeyEventRecord, type) == 4);
static_assert(offsetof(InputEvent, key) + offsetof(KeyEventRecord, which) == 5);
static_assert(offsetof(InputEvent, key) + offsetof(KeyEventRecord, state) == 6);
static_assert(offsetof(InputEvent, key) + offsetof(KeyEventRecord, keysym) + offsetof(KeySym, scancode) == 8);
static_assert(offsetof(InputEvent, key) + offsetof(KeyEventRecord, keysym) + offsetof(KeySym, sym) == 12);
static_assert(offsetof(InputEvent, key) + offsetof(KeyEventRecord, keysym) + offsetof(KeySym, mod) == 16);
static_assert(offsetof(InputEvent, key) + offsetof(KeyEventRecord, keysym) + offsetof(KeySym, unicode) == 20);
static_assert(offsetof(InputEvent, mouseButton) == 24);
static_assert(offsetof(InputEvent, mouseButton) + offsetof(MouseButtonRecord, which) == 25);
static_assert(offsetof(InputEvent, mouseButton) + offsetof(MouseButtonRecord, button) == 26);
static_assert(offsetof(InputEvent, mouseButton) + offsetof(MouseButtonRecord, state) == 27);
static_assert(offsetof(InputEvent, mouseButton) + offsetof(MouseButtonRecord, x) == 28);
static_assert(offsetof(InputEvent, mouseButton) + offsetof(MouseButtonRecord, y) == 30);
static_assert(offsetof(InputEvent, joyAxis) == 32);
static_assert(offsetof(InputEvent, joyAxis) + offsetof(JoyAxisRecord, which) == 33);
static_assert(offsetof(InputEvent, joyAxis) + offsetof(JoyAxisRecord, axis) == 34);
static_assert(offsetof(InputEvent, joyAxis) + offsetof(JoyAxisRecord, value) == 36);
static_assert(offsetof(InputEvent, joyButton) == 38);
static_assert(offsetof(InputEvent, joyButton) + offsetof(JoyButtonRecord, which) == 39);
static_assert(offsetof(InputEvent, joyButton) + offsetof(JoyButtonRecord, button) == 40);
static_assert(offsetof(InputEvent, joyButton) + offsetof(JoyButtonRecord, state) == 41);
static_assert(offsetof(InputEvent, ignoreModifiers) == 42);

// An unbound binding: all zero except ignoreModifiers = 1.
InputEvent unboundInput();
// The bindings a control profile writes: zero-filled, ignoreModifiers 1, only their own sub-record set.
InputEvent keyBinding(std::uint32_t sym);                       // key down on keyboard 0, no modifiers
InputEvent axisBinding(std::uint8_t axis, std::int16_t value);  // joystick 0, -32768 or 32767
InputEvent joyButtonBinding(std::uint8_t button);               // button down on joystick 0
InputEvent hatBinding(std::uint8_t which, std::uint8_t hat, std::uint8_t direction);

// A hat event's bits now and before it (an incoming hat event keeps all its bytes in the key sub-record).
std::uint8_t hatNow(const InputEvent& event);
std::uint8_t hatBefore(const InputEvent& event);

// Whether a binding is one of a joystick (axis, hat or button).
bool isJoystickBinding(const InputEvent& binding);

// Builds a binding from an incoming event: kind = its type, the event's first 20/8/6/4 bytes copied into the
// keyboard/mouse/axis/button sub-records, ignoreModifiers = 1.
InputEvent inputFromEvent(const MediaEvent& event);

// Whether `event` (an incoming event, first) triggers `binding` (a stored binding, second). A hat event matches
// the bindings of its hat (what it presses or releases is the bindings' routing); an axis binding that rests at an
// end (axis_rest:: in its record's padding byte) matches every event of its axis.
bool inputMatches(const InputEvent& event, const InputEvent& binding);

// Readable name of a binding ("left", "numlock + a", " Mouse 0, left", " Joy. 0, Axis 1 = -101", ...).
std::string describeInput(const InputEvent& binding);

// The media layer's name of a key number ("left", "space", "left ctrl", "numlock", "f12"); "unknown key" for a
// number without a name.
const char* keyName(std::uint32_t sym);
// The key number of a name that keyName gives ("left", "p", "escape"); false for "unknown key" or no such name.
bool keyFromName(const std::string& name, std::uint32_t& sym);
