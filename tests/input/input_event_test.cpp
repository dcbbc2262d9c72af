/*
 * Checks how an incoming input event is matched against a stored binding, how a binding is turned
 * into text, and how a raw media event becomes an input event. Small builders make events by
 * starting from a binding and overwriting what differs, so each table row states only what matters
 * to it. The tables run through a single loop, and the axis rule is tried on every 16-bit value.
 * The last test joins the parts: it converts a raw event, then names and matches the result.
 */
#include "stored/input_event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The kind is held twice, in the event and in the type of its sub-record, so a builder that
// changes it has to write both. ignoreModifiers is a parameter because matching depends on the
// flag of the incoming event.
InputEvent keyEvent(std::uint8_t kind, std::uint32_t sym, std::uint32_t mod, std::uint8_t ignoreModifiers) {
  InputEvent e = keyBinding(sym);
  e.kind = kind;
  e.key.type = kind;
  e.key.keysym.mod = mod;
  e.ignoreModifiers = ignoreModifiers;
  return e;
}

InputEvent mouseEvent(std::uint8_t kind, std::uint8_t mouse, std::uint8_t button) {
  InputEvent e = unboundInput();
  e.kind = kind;
  e.mouseButton.type = kind;
  e.mouseButton.which = mouse;
  e.mouseButton.button = button;
  return e;
}

// joyButtonBinding takes no joystick number, so the joystick is written afterwards. The same goes
// for axisBinding in the next builder.
InputEvent joyButtonEvent(std::uint8_t kind, std::uint8_t joystick, std::uint8_t button) {
  InputEvent e = joyButtonBinding(button);
  e.kind = kind;
  e.joyButton.type = kind;
  e.joyButton.which = joystick;
  return e;
}

InputEvent axisEvent(std::uint8_t joystick, std::uint8_t axis, std::int16_t value) {
  InputEvent e = axisBinding(axis, value);
  e.joyAxis.which = joystick;
  return e;
}

TEST(InputMatches, KeysMouseAndJoystickButtons) {
  using namespace media_event;
  // The binding carries 0 in ignoreModifiers, yet an event with 1 still matches it below, so the
  // event's own flag is enough to skip the modifier comparison.
  const InputEvent withNumLock = keyEvent(KeyDown, 'a', mods::Num, 0);  // a binding learned under Num Lock
  const InputEvent plainA = keyBinding('a');
  struct Case {
    const char* what;
    InputEvent event;
    InputEvent binding;
    bool matches;
  };
  // The rows with mixed kinds reuse the same number on both sides, such as mouse button 'a'
  // against key 'a' or key 6 against joystick button 6. Only the kind can then tell them apart.
  const Case cases[] = {
      {"same key", keyEvent(KeyDown, 'a', 0, 1), plainA, true},
      {"key up against a key-down binding", keyEvent(KeyUp, 'a', 0, 1), plainA, true},
      {"other key", keyEvent(KeyDown, 'b', 0, 1), plainA, false},
      {"incoming events ignore modifiers", keyEvent(KeyDown, 'a', 0, 1), withNumLock, true},
      {"modifiers compared when the event asks", keyEvent(KeyDown, 'a', 0, 0), withNumLock, false},
      {"equal modifiers compared", keyEvent(KeyDown, 'a', mods::Num, 0), withNumLock, true},
      {"mouse event against a key binding", mouseEvent(MouseButtonDown, 0, 'a'), plainA, false},
      {"mouse same button", mouseEvent(MouseButtonDown, 0, 3), mouseEvent(MouseButtonDown, 0, 3), true},
      {"mouse release", mouseEvent(MouseButtonUp, 0, 3), mouseEvent(MouseButtonDown, 0, 3), true},
      {"mouse other button", mouseEvent(MouseButtonDown, 0, 2), mouseEvent(MouseButtonDown, 0, 3), false},
      {"mouse other index", mouseEvent(MouseButtonDown, 1, 3), mouseEvent(MouseButtonDown, 0, 3), false},
      {"joystick button", joyButtonEvent(JoyButtonDown, 0, 6), joyButtonBinding(6), true},
      {"joystick button release", joyButtonEvent(JoyButtonUp, 0, 6), joyButtonBinding(6), true},
      {"joystick other button", joyButtonEvent(JoyButtonDown, 0, 7), joyButtonBinding(6), false},
      {"other joystick", joyButtonEvent(JoyButtonDown, 1, 6), joyButtonBinding(6), false},
      {"key event against joystick binding", keyEvent(KeyDown, 6, 0, 1), joyButtonBinding(6), false},
      {"unbound never matches", unboundInput(), unboundInput(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(inputMatches(c.event, c.binding), c.matches) << c.what;

  // Bindings of the kinds that are not bindings (motion, ball) never match, not even themselves. (Hats are bindings:
  // bindings_test.cpp.)
  for (std::uint8_t kind : {MouseMotion, JoyBallMotion, Quit, PadButtonDown, PadAxisMotion}) {
    // The same event is passed on both sides, so every field agrees and only the kind can cause
    // the refusal.
    InputEvent odd = unboundInput();
    odd.kind = kind;
    EXPECT_FALSE(inputMatches(odd, odd)) << int{kind};
  }
}

TEST(InputMatches, AxisRuleOverTheWholeRange) {
  const InputEvent binding = axisBinding(1, -32768);
  // The counter is an int because a 16-bit one could never exceed 32767, and the loop would not
  // end.
  for (int v = -32768; v <= 32767; ++v) {
    // Two bands match a binding at -32768: values less than 8000 away from it, and values less
    // than 8000 from the centre, which is how a release reaches its action. So -24769 matches and
    // -24768 does not, 7999 matches and 8000 does not.
    const bool expected = v <= -24769 || (v >= -7999 && v <= 7999);
    // An assertion stops at the first wrong value instead of reporting up to 65536 of them.
    ASSERT_EQ(inputMatches(axisEvent(0, 1, static_cast<std::int16_t>(v)), binding), expected) << v;
  }
  // Other axis or joystick: never.
  EXPECT_FALSE(inputMatches(axisEvent(0, 0, -32768), binding));
  EXPECT_FALSE(inputMatches(axisEvent(1, 1, -32768), binding));
  // A centred binding matches every value on its axis.
  EXPECT_TRUE(inputMatches(axisEvent(0, 1, 32767), axisBinding(1, 100)));
}

TEST(DescribeInput, Names) {
  InputEvent numlockA = keyBinding('a');
  numlockA.key.keysym.mod = mods::Num;
  InputEvent ctrlShift = keyBinding(keys::F12);
  // Modifier names come in a fixed order with nothing between them, hence "left controlleft shift"
  // in the table. The " + " appears only before the key.
  ctrlShift.key.keysym.mod = mods::LeftShift | mods::LeftCtrl;
  InputEvent allMods = keyBinding(0);
  // With symbol 0 there is no key to name, so the text ends after the last modifier without a " +
  // ".
  allMods.key.keysym.mod = 0xFFFF;
  InputEvent dialogKey = keyBinding('q');  // the options dialog stores mask 0x4000, which has no name
  // A modifier without a name still counts as one, so the separator is written with nothing before
  // it: " + q".
  dialogKey.key.keysym.mod = mods::Mode;
  InputEvent badKind = unboundInput();
  badKind.kind = 99;
  InputEvent joyButton = joyButtonBinding(12);
  joyButton.joyButton.which = 2;
  InputEvent keyUp = keyBinding(keys::Up);
  // Only the kind changes here; a release is described with the same text as a press.
  keyUp.kind = media_event::KeyUp;

  struct Case {
    InputEvent binding;
    std::string name;
  };
  // Axis values read as percentages of 32767 rounded down, so -1 stays -1, and -32768, just beyond
  // -100 percent, becomes -101. Mouse buttons 1, 4 and 5 have names, while 7 shows its number.
  const Case cases[] = {
      {unboundInput(), ""},
      {keyBinding(keys::Left), "left"},
      {keyBinding(keys::Space), "space"},
      {keyBinding(keys::LeftCtrl), "left ctrl"},
      {keyBinding(keys::NumLock), "numlock"},
      {keyBinding(keys::F12), "f12"},
      {keyBinding(keys::Kp0 + 7), "[7]"},
      {keyBinding(keys::PageUp), "page up"},
      {keyBinding('/'), "/"},
      {keyBinding(5000), "unknown key"},
      {keyUp, "up"},
      {numlockA, "numlock + a"},
      {ctrlShift, "left controlleft shift + f12"},
      {allMods, "numlockcapslockleft controlright controlright shiftleft shiftright altleft alt"},
      {dialogKey, " + q"},
      {mouseEvent(5, 0, 7), " Mouse 0, button 7"},
      {mouseEvent(5, 0, 1), " Mouse 0, left"},
      {mouseEvent(6, 2, 4), " Mouse 2, wheel up"},
      {mouseEvent(5, 0, 5), " Mouse 0, wheel down"},
      {axisBinding(0, -32768), " Joy. 0, Axis 0 = -101"},
      {axisBinding(3, 32767), " Joy. 0, Axis 3 = 100"},
      {axisBinding(1, 0), " Joy. 0, Axis 1 = 0"},
      {axisBinding(1, -1), " Joy. 0, Axis 1 = -1"},
      {joyButton, " Joy. 2, Button 12"},
      {hatBinding(0, 0, hat::Up), " Joy. 0, Hat 0 up"},
      {hatBinding(1, 2, hat::Left), " Joy. 1, Hat 2 left"},
      {badKind, "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeInput(c.binding), c.name);
}

TEST(InputFromEvent, CopiesTheLeadingBytesIntoEverySubRecord) {
  MediaEvent ev;
  // Clears the whole event, padding included, since the comparisons below work on raw bytes.
  std::memset(&ev, 0, sizeof ev);
  ev.key.type = media_event::KeyDown;
  ev.key.which = 0;
  ev.key.state = media_event::Pressed;
  ev.key.keysym.scancode = 38;
  ev.key.keysym.sym = 'a';
  ev.key.keysym.mod = mods::Num;
  ev.key.keysym.unicode = 'a';
  const InputEvent e = inputFromEvent(ev);
  EXPECT_EQ(e.kind, media_event::KeyDown);
  EXPECT_EQ(e.ignoreModifiers, 1);
  EXPECT_EQ(std::memcmp(&e.key, &ev, 20), 0);
  // The event is a key press, yet the sub-records of the other kinds hold its leading bytes too,
  // each up to its own length. They mean something only when the kind selects them.
  EXPECT_EQ(std::memcmp(&e.mouseButton, &ev, 8), 0);
  EXPECT_EQ(std::memcmp(&e.joyAxis, &ev, 6), 0);
  EXPECT_EQ(std::memcmp(&e.joyButton, &ev, 4), 0);
  EXPECT_EQ(describeInput(e), "numlock + a");
  // The event carries Num Lock and the binding does not. They match because the conversion sets
  // ignoreModifiers, although the modifier still appears in the name above.
  EXPECT_TRUE(inputMatches(e, keyBinding('a')));

  MediaEvent axis;
  std::memset(&axis, 0, sizeof axis);
  // Joystick, axis and value all differ from one another, so a mix-up of fields in the conversion
  // would show.
  axis.jaxis = JoyAxisRecord{media_event::JoyAxisMotion, 1, 2, 0, -20000};
  const InputEvent a = inputFromEvent(axis);
  EXPECT_EQ(a.joyAxis.which, 1);
  EXPECT_EQ(a.joyAxis.axis, 2);
  EXPECT_EQ(a.joyAxis.value, -20000);
}

}  // namespace
