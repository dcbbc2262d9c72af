// Message boxes, the text field and the learn widget, without GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fx/physics_dt.h"
#include "glm_fixture.h"
#include "menu/glm_menu_system.h"
#include "platform/clipboard.h"

namespace {

// Drives the message boxes, the text field and the learn widget with made-up input events and
// checks their state, their recorded drawing and the answers they give. The fixture joins the menu
// system to a recording painter and a fake clipboard. A dialog test opens a box, settles it so
// that it has its geometry, sends events, and then ticks, because answers are handed over in a
// tick. Boxes are closed and faded out between the cases of a loop. The text conversion and the
// cursor's pulse are tested without a menu system.
struct FakeClipboard : TextClipboard {
  std::string content;
  // Counts the calls, so a test can tell a paste of nothing from a shortcut that never reached the
  // clipboard.
  int reads = 0;
  std::string pasteText() override {
    ++reads;
    return content;
  }
};

struct DialogFixture : testing::Test {
  Glm_Menu_System system;
  RecordingPainter painter;
  FakeClipboard clipboard;

  void SetUp() override {
    // The step is a global that the ticks read. Fixing it makes tick counts mean time: 50 ticks
    // are one second.
    physics_dt = 0.02f;
    system.set_area(800, 600);
    system.clipboard = &clipboard;
  }
  // Runs 0.8 seconds of frames in the order tick, layout, draw. Clicks aim at positions that the
  // layout computes, so call this before them. Each frame adds to the painter's records.
  void settle() {
    for (int i = 0; i < 40; ++i) {
      system.tick();
      system.layout(painter);
      system.draw(painter, 1);
    }
  }
  void send(MediaEvent e) { system.on_event(e); }
  // The release follows at once, so the next press of the same key is a new press and not the
  // repeat of a held one. Only the key-down carries the character.
  void press(std::uint32_t sym, std::uint32_t mod = 0, std::uint16_t unicode = 0) {
    send(keyEvent(media_event::KeyDown, sym, mod, unicode));
    send(keyEvent(media_event::KeyUp, sym, mod));
  }
  void typeText(const std::string& s) {
    // The casts go through unsigned char because a plain char may be signed: 0xEB would otherwise
    // widen to 0xFFFFFFEB instead of 235.
    for (char c : s) press(static_cast<unsigned char>(c), 0, static_cast<unsigned char>(c));
  }
  // The pointer moves there first, as a real one would. Three pixels inside the corner is enough
  // to stay on the button after the event cuts the coordinates to whole pixels.
  void clickOn(const Glm_Item_Base& b) {
    send(motionEvent(b.x + 3, b.y + 3));
    send(buttonEvent(media_event::MouseButtonDown, b.x + 3, b.y + 3));
    send(buttonEvent(media_event::MouseButtonUp, b.x + 3, b.y + 3));
  }
};

TEST_F(DialogFixture, MessageBoxLayoutFitsLinesAndButtons) {
  // Covers both conversions of the message: line breaks split it, and the tab becomes four spaces.
  auto box = system.message_box("one\nthe longest line\n\tx");
  settle();
  // L = 16: margin 20.8; the widest line 16 x 8; three lines, half a line, the button row.
  EXPECT_EQ(box->lines, (std::vector<std::string>{"one", "the longest line", "    x"}));
  // 41.6 + 128 = 169.6.
  EXPECT_NEAR(box->w, 2 * 20.8f + 128, 1e-3);
  // 41.6 + 48 + 8 + 32 = 129.6.
  EXPECT_NEAR(box->h, 2 * 20.8f + 3 * 16 + 8 + 32, 1e-3);
  // The position is rounded to whole pixels: (800 - 169.6) / 2 = 315.2 becomes 315.
  EXPECT_NEAR(box->x, std::round((800 - box->w) / 2), 1e-3);
  // y grows upwards, so one margin above the box's y is the bottom row.
  EXPECT_NEAR(box->button1.y, box->y + 20.8f, 1e-3);
  // The tolerance of a pixel leaves room for rounded positions.
  EXPECT_NEAR(box->button1.x + box->button1.w / 2, box->x + box->w / 2, 1.0);  // one centred button
  EXPECT_TRUE(painter.drew("the longest line"));
  EXPECT_TRUE(painter.drew("ok"));
  // Two buttons side by side, half a line apart, centred together; the box widens for them.
  auto two = system.message_box2("?", "configure", "play anyway", {});
  settle();
  EXPECT_NEAR(two->button2.x, two->button1.x + two->button1.w + 8, 1e-3);
  // From the left edge of the first button to the right edge of the second, gap included.
  const float row = two->button2.x + two->button2.w - two->button1.x;
  // The space left of the row equals the space right of it.
  EXPECT_NEAR(two->button1.x - two->x, two->x + two->w - (two->button1.x + row), 1.0);
  // The message "?" is only 8 wide while the labels alone take 72 and 88, so here the buttons
  // decide the width.
  EXPECT_GE(two->w, row + 2 * 20.8f - 1e-3);
}

// Every case must give exactly one answer, by key or by click. Cancelling an input box drops the
// typed text: 'x' then Escape gives "second" and no "ok:x".
TEST_F(DialogFixture, AnswersOfTheThreeBoxTypes) {
  struct Case {
    const char* what;
    int type;
    std::vector<std::uint32_t> keys;  // pressed in turn (letters typed into a field)
    bool clickFirst, clickSecond;
    std::string expected;  // "" = no callback; "ok:<text>"; "second"
  };
  const std::vector<Case> cases = {
      {"type 0, Return", 0, {keys::Return}, false, false, "ok:"},
      {"type 0, Escape presses its one button", 0, {keys::Escape}, false, false, "ok:"},
      {"type 0, ok clicked", 0, {}, true, false, "ok:"},
      {"type 2, Return", 2, {keys::Return}, false, false, "ok:"},
      {"type 2, second clicked", 2, {}, false, true, "second"},
      {"type 2, first clicked", 2, {}, true, false, "ok:"},
      {"type 1, typed then Return", 1, {'a', 'b', keys::Return}, false, false, "ok:ab"},
      {"type 1, typed then ok", 1, {'x'}, true, false, "ok:x"},
      {"type 1, Escape presses cancel", 1, {'x', keys::Escape}, false, false, "second"},
      {"type 1, cancel", 1, {'x'}, false, true, "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> answers;
    auto cb = [&](const std::string& t) { answers.push_back("ok:" + t); };
    std::shared_ptr<Glm_Message_Box> box = c.type == 0   ? system.message_box("m", cb)
                                           : c.type == 1 ? system.input_box("name:", cb)
                                                         : system.message_box2("m", "yes", "no", cb);
    // Set for all three types, so a second answer from a box with one button would show up in the
    // list too.
    box->onSecond = [&] { answers.push_back("second"); };
    settle();
    // Codes from 32 to 127 carry themselves as the character, so 'a' types an a; other keys send 0
    // and type nothing.
    for (std::uint32_t k : c.keys) press(k, 0, k < 128 && k >= 32 ? static_cast<std::uint16_t>(k) : 0);
    if (c.clickFirst) clickOn(box->button1);
    if (c.clickSecond) clickOn(box->button2);
    EXPECT_TRUE(answers.empty());  // answers come in the tick, not while the event is handled
    // The first tick would be enough for the answer; the further ones would expose one that is
    // given twice.
    for (int i = 0; i < 3; ++i) system.tick();
    EXPECT_EQ(box->visible, 0);
    // An empty string stands for no answer at all, so it must become an empty list and not a list
    // holding one empty string.
    const std::vector<std::string> expected =
        c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
    EXPECT_EQ(answers, expected);
    // The callbacks refer to this round's answers, so the system has to drop the box before the
    // round ends.
    for (int i = 0; i < 60; ++i) system.tick();
    EXPECT_TRUE(system.dialogs.empty());
  }
}

// The keyboard's focus: Tab (Shift+Tab back) and, without a text field, Left and Right move it; Return presses the
// focused button, Escape the safe one; a button under the resting pointer is not what Return presses.
TEST_F(DialogFixture, KeyboardFocusMovesAndReturnPressesTheFocusedButton) {
  struct Key {
    std::uint32_t sym, mod = 0;
  };
  struct Case {
    const char* what;
    int type;
    std::vector<Key> keys;
    std::string expected;  // as above
    // The button that has the focus when the box opens.
    int startFocus = Glm_Message_Box::kFirst;
    // A separate marker is needed because kNoButton is itself a value under test.
    int safe = -2;  // -2: the box's default
    bool pointerOnSecond = false;
  };
  const Key tab{keys::Tab}, backTab{keys::Tab, mods::LeftShift}, left{keys::Left}, right{keys::Right},
      ret{keys::Return}, esc{keys::Escape};
  const std::vector<Case> cases = {
      {"type 2 opens on the first", 2, {ret}, "ok:"},
      {"type 2, Tab", 2, {tab, ret}, "second"},
      {"type 2, Tab wraps", 2, {tab, tab, ret}, "ok:"},
      {"type 2, Shift+Tab", 2, {backTab, ret}, "second"},
      {"type 2, Right", 2, {right, ret}, "second"},
      {"type 2, Left wraps", 2, {left, ret}, "second"},
      {"type 2, Right, Left", 2, {right, left, ret}, "ok:"},
      {"type 2 opened on the second", 2, {ret}, "second", Glm_Message_Box::kSecond},
      {"type 2 opened on the second, Left", 2, {left, ret}, "ok:", Glm_Message_Box::kSecond},
      {"type 2, Escape presses the second", 2, {esc}, "second"},
      {"type 2 without a safe button, Escape", 2, {esc}, "", Glm_Message_Box::kFirst, Glm_Message_Box::kNoButton},
      {"type 2, pointer resting on the second", 2, {ret}, "ok:", Glm_Message_Box::kFirst, -2, true},
      {"type 0, Tab stays", 0, {tab, right, ret}, "ok:"},
      {"type 1, Left moves the cursor, not the focus", 1, {left, ret}, "ok:"},
      {"type 1, Tab", 1, {tab, ret}, "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> answers;
    auto cb = [&](const std::string& t) { answers.push_back("ok:" + t); };
    std::shared_ptr<Glm_Message_Box> box = c.type == 0   ? system.message_box("m", cb)
                                           : c.type == 1 ? system.input_box("name:", cb)
                                                         : system.message_box2("m", "yes", "no", cb);
    box->onSecond = [&] { answers.push_back("second"); };
    // Overrides the focus the box opened with, before any key arrives.
    box->focus = c.startFocus;
    if (c.safe != -2) box->safeButton = c.safe;
    settle();
    // Only moves the pointer, without a click: the second button is hovered while the focus stays
    // on the first.
    if (c.pointerOnSecond) send(motionEvent(box->button2.x + 3, box->button2.y + 3));
    // No character is sent along, so nothing is typed and an input box answers with a bare "ok:".
    for (const Key& k : c.keys) press(k.sym, k.mod);
    for (int i = 0; i < 3; ++i) system.tick();
    // Holds for the case without a safe button too: there Escape closes the box and no callback
    // runs.
    EXPECT_EQ(box->visible, 0);
    const std::vector<std::string> expected =
        c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
    EXPECT_EQ(answers, expected);
    for (int i = 0; i < 60; ++i) system.tick();
    EXPECT_TRUE(system.dialogs.empty());
  }
}

// The focused button is framed: a frame drawn around it and none around the other.
TEST_F(DialogFixture, TheFocusedButtonIsFramed) {
  auto box = system.message_box2("m", "yes", "no", {});
  // Looks through everything recorded since the lists were last cleared, so they must hold exactly
  // one frame: bars from several frames would add up past four.
  const auto framed = [&](const Glm_Item_Base& b) {
    // Frame bars: polygons in the frame's colour that lie around the button and touch its outside.
    int bars = 0;
    for (std::size_t i = 0; i < painter.polygons.size(); ++i) {
      // The two lists run in parallel, one colour for each polygon.
      const GlmColor& c = painter.polygonColors[i];
      // Keeps only strong yellow to orange polygons that are more than half opaque.
      if (!(c.r > 0.9f && c.g > 0.7f && c.b < 0.5f && c.a > 0.5f)) continue;
      // Bounds start inside out, so the first point sets all four of them.
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (const GlmPoint& p : painter.polygons[i]) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      // A shape that encloses the whole button, as a background would, is no bar.
      const bool around = x0 < b.x && x1 > b.x + b.w - 1 && y0 < b.y && y1 > b.y + b.h - 1;
      // A side bar lies wholly left or right of the button and reaches past it at both ends. For a
      // button from y 20 to 52 it must start below 20 and end above 52.
      const bool side = (x1 <= b.x || x0 >= b.x + b.w) && y0 < b.y && y1 > b.y + b.h;
      // The same with the axes swapped: wholly above or below, and wider than the button on both
      // sides.
      const bool topOrBottom = (y1 <= b.y || y0 >= b.y + b.h) && x0 < b.x && x1 > b.x + b.w;
      if (!around && (side || topOrBottom)) ++bars;
    }
    // Fewer than four is not enough: the side bars of a neighbour in the same row also lie beside
    // this button and can count as two.
    return bars == 4;
  };
  settle();
  // Drops the 40 frames that settling recorded.
  painter.polygons.clear();
  painter.polygonColors.clear();
  system.draw(painter, 1);
  EXPECT_TRUE(framed(box->button1));
  EXPECT_FALSE(framed(box->button2));
  // No tick follows: the very next frame must already show the moved focus.
  press(keys::Tab);
  painter.polygons.clear();
  painter.polygonColors.clear();
  system.draw(painter, 1);
  EXPECT_FALSE(framed(box->button1));
  EXPECT_TRUE(framed(box->button2));
}

// Hovering must end when the pointer moves off, and Return must go to the focused first button,
// not to the one last hovered.
TEST_F(DialogFixture, ButtonThePointerLeftIsNotFiredByReturn) {
  std::vector<std::string> answers;
  auto box = system.message_box2("m", "yes", "no", [&](const std::string&) { answers.push_back("yes"); });
  box->onSecond = [&] { answers.push_back("no"); };
  settle();
  send(motionEvent(box->button2.x + 3, box->button2.y + 3));
  EXPECT_TRUE(box->button2.hovered);
  // A point outside the box altogether, left of it and below.
  send(motionEvent(box->x - 20, box->y - 20));
  EXPECT_FALSE(box->button2.hovered);
  press(keys::Return);
  system.tick();
  EXPECT_EQ(answers, std::vector<std::string>{"yes"});
}

TEST_F(DialogFixture, TextFieldEditing) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> keys;
    std::string text;
    // Counts the characters in front of the cursor, so it equals the text's length at the end.
    int cursor;
  };
  const std::vector<Case> cases = {
      {"typing", {'a', 'b', 'c'}, "abc", 3},
      {"backspace", {'a', 'b', keys::Backspace}, "a", 1},
      {"backspace at the start", {'a', keys::Home, keys::Backspace}, "a", 0},
      {"delete under the cursor", {'a', 'b', keys::Left, keys::Left, keys::Delete}, "b", 0},
      {"delete at the end", {'a', keys::Delete}, "a", 1},
      {"insert in the middle", {'a', 'c', keys::Left, 'b'}, "abc", 2},
      {"home and end", {'a', 'b', keys::Home, 'x', keys::End, 'y'}, "xaby", 4},
      {"left and right stop at the ends", {keys::Left, 'a', keys::Right, keys::Right, 'b'}, "ab", 2},
  };
  // The home and end case, step by step: "ab", Home, x gives "xab" with the cursor at 1, End moves
  // it to 3, y gives "xaby" and 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto box = system.input_box("name:", {});
    settle();
    // The range stops short of 127, so a key with that code edits and types nothing.
    for (std::uint32_t k : c.keys) press(k, 0, k >= 32 && k < 127 ? static_cast<std::uint16_t>(k) : 0);
    EXPECT_EQ(box->input.text, c.text);
    EXPECT_EQ(box->input.cursor, c.cursor);
    // Closes the box without an answer; the ticks after it let it fade before the next case opens
    // its own.
    box->show(false);
    for (int i = 0; i < 60; ++i) system.tick();
  }
}

// The character sent with the key decides what is typed, not the key itself: y with character 31
// adds nothing.
TEST_F(DialogFixture, TextFieldTakesLatin1AndDropsTheRest) {
  auto box = system.input_box("name:", {});
  settle();
  press('e', 0, 233);     // é
  press('x', 0, 0x20AC);  // a euro sign is beyond 255
  press('y', 0, 31);      // a control character
  press(keys::Space, 0, 32);
  // The field stores one byte for each character, so é is the single byte E9.
  EXPECT_EQ(box->input.text, "\xE9 ");
  // The cursor bar sits behind the text it follows.
  system.layout(painter);
  // Two characters in front of the cursor, 8 wide each.
  EXPECT_FLOAT_EQ(box->input.cursorX, 16);
}

TEST_F(DialogFixture, PasteWithEachShortcut) {
  struct Case {
    const char* what;
    std::uint32_t sym, mod;
  };
  for (const Case& c : {Case{"ctrl+v", 'v', mods::LeftCtrl}, Case{"right ctrl+v", 'v', mods::RightCtrl},
                        Case{"alt+v", 'v', mods::LeftAlt}, Case{"shift+insert", keys::Insert, mods::RightShift}}) {
    SCOPED_TRACE(c.what);
    auto box = system.input_box("name:", {});
    settle();
    typeText("ab");
    // Puts the cursor between a and b, so the paste has to go in at the cursor and not at the end.
    press(keys::Left);
    clipboard.content = "Zo\xC3\xAB\nx";  // UTF-8 "Zoë", a line break, "x"
    press(c.sym, c.mod, 0);
    // The bytes C3 AB become EB and the line break is dropped. The remaining four characters move
    // the cursor from 1 to 5.
    EXPECT_EQ(box->input.text, "aZo\xEBxb");
    EXPECT_EQ(box->input.cursor, 5);
    box->show(false);
    for (int i = 0; i < 60; ++i) system.tick();
  }
  // Plain "v" types a v; an empty clipboard changes nothing.
  auto box = system.input_box("name:", {});
  settle();
  typeText("v");
  clipboard.content.clear();
  // The text stays the same, so only the count proves that the shortcut asked for the clipboard.
  const int reads = clipboard.reads;
  press('v', mods::LeftCtrl, 0);
  EXPECT_EQ(clipboard.reads, reads + 1);
  EXPECT_EQ(box->input.text, "v");
  EXPECT_EQ(box->input.cursor, 1);
  // A field with a limit takes what fits of a paste and no typed character beyond it.
  box->input.maxLength = 4;
  clipboard.content = "12345";
  press('v', mods::LeftCtrl, 0);
  // One of four places is taken, so three of the five pasted characters fit.
  EXPECT_EQ(box->input.text, "v123");
  EXPECT_EQ(box->input.cursor, 4);
  typeText("x");
  press('v', mods::LeftCtrl, 0);
  EXPECT_EQ(box->input.text, "v123");
  // Frees one place: x takes it and y is refused.
  press(keys::Backspace);
  typeText("xy");
  EXPECT_EQ(box->input.text, "v12x");
}

TEST(GlmText, ClipboardUtf8ToFieldText) {
  EXPECT_EQ(clipboardToFieldText("abc"), "abc");
  // Two bytes give one character: the low bits 3 of C3 and 29 (hex) of A9 make 3 x 64 + 41 = 233,
  // or E9.
  EXPECT_EQ(clipboardToFieldText("caf\xC3\xA9"), "caf\xE9");
  // The literal is split because a hex escape takes in all hex digits that follow it, and the 1
  // would become part of it.
  EXPECT_EQ(clipboardToFieldText("\xE2\x82\xAC"
                                 "1"),
            "1");  // euro sign dropped
  // The whole four-byte sequence has to be skipped, or its tail would disturb the character after
  // it.
  EXPECT_EQ(clipboardToFieldText("\xF0\x9F\x98\x80"
                                 "!"),
            "!");                                     // beyond the BMP
  EXPECT_EQ(clipboardToFieldText("a\tb\r\n"), "ab");  // control characters
  // A stray continuation byte and a sequence cut off by the end are both dropped, while the a
  // between them survives.
  EXPECT_EQ(clipboardToFieldText("\x80"
                                 "a\xC3"),
            "a");  // broken sequences
}

TEST(GlmText, CursorPulse) {
  // Sharpness 1: exactly sin x 0.5 + 0.5 between (1,1,1,0) and (1,0.8,0.8,1).
  const GlmColor peak = Glm_Widget_Input::pulse_color(std::numbers::pi_v<float> / 2, 1);
  EXPECT_NEAR(peak.a, 1, 1e-6);
  EXPECT_NEAR(peak.g, 0.8f, 1e-6);
  const GlmColor low = Glm_Widget_Input::pulse_color(-std::numbers::pi_v<float> / 2, 1);
  EXPECT_NEAR(low.a, 0, 1e-6);
  // sin 0.3 = 0.2955, so the alpha is 0.648.
  EXPECT_NEAR(Glm_Widget_Input::pulse_color(0.3f, 1).a, std::sin(0.3f) * 0.5f + 0.5f, 1e-6);
  // Sharpness 3 steepens the wave through tanh: the same phase gives tanh(0.887) = 0.710 and an
  // alpha of 0.855.
  EXPECT_NEAR(Glm_Widget_Input::pulse_color(0.3f, 3).a, (std::tanh(3 * std::sin(0.3f)) + 1) / 2, 1e-6);
  // The phase advances by 3 pi per second and wraps at 2 pi.
  physics_dt = 0.02f;
  Glm_Widget_Input field;
  for (int i = 0; i < 50; ++i) field.tick();  // one second
  // 3 pi less one full turn of 2 pi.
  EXPECT_NEAR(field.phase, std::numbers::pi_v<float>, 1e-3);
  // Four more seconds are 12 pi, six turns, so the wrap is crossed repeatedly.
  for (int i = 0; i < 200; ++i) {
    field.tick();
    ASSERT_LE(field.phase, 2 * std::numbers::pi_v<float>);
  }
}

// Everything not set here is zero, including the pad field, which the trigger cases fill in with
// the axis's resting position.
MediaEvent axisEvent(std::uint8_t joystick, std::uint8_t axis, std::int16_t value) {
  MediaEvent e{};
  e.jaxis.type = media_event::JoyAxisMotion;
  e.jaxis.which = joystick;
  e.jaxis.axis = axis;
  e.jaxis.value = value;
  return e;
}

MediaEvent joyButtonEvent(std::uint8_t joystick, std::uint8_t button) {
  MediaEvent e{};
  e.jbutton.type = media_event::JoyButtonDown;
  e.jbutton.which = joystick;
  e.jbutton.button = button;
  e.jbutton.state = media_event::Pressed;
  return e;
}

// Each kind of input is sent once to a fresh learn widget. Return then confirms and is not
// captured itself, so the answer holds the event under test, or kind 0 if that was refused.
TEST_F(DialogFixture, LearnWidgetCapturesEachInputKind) {
  MediaEvent hatUp{};
  hatUp.jhat.type = media_event::JoyHatMotion;
  hatUp.jhat.value = hat::Up;
  MediaEvent hatDiagonal = hatUp;  // from up to up-right: right is what was pushed
  hatDiagonal.jhat.value = hat::Up | hat::Right;
  hatDiagonal.jhat.previous = hat::Up;
  MediaEvent hatLetGo = hatUp;
  hatLetGo.jhat.value = 0;
  hatLetGo.jhat.previous = hat::Up;
  // From a rest at -32768 the value 10000 has travelled 42768, more than half of the range, so it
  // counts.
  MediaEvent trigger = axisEvent(0, 5, 10000);
  trigger.jaxis.pad = axis_rest::Low;
  MediaEvent triggerTouched = axisEvent(0, 5, -10000);  // moved 22768 from its rest: not past the middle
  triggerTouched.jaxis.pad = axis_rest::Low;
  MediaEvent padKey = keyEvent(media_event::KeyDown, keys::Down);
  padKey.key.which = media_event::PadKeys;
  MediaEvent keyUp = keyEvent(media_event::KeyUp, 'q');
  struct Case {
    const char* what;
    MediaEvent event;
    int kind;  // 0: not captured
    std::string name;
  };
  // An axis must go beyond 8000 either way: 8001 is taken, 8000 is not. The name shows a
  // percentage rounded down: 9000 of 32768 is 27.5 and gives 27, -9000 gives -28.
  const std::vector<Case> cases = {
      {"key", keyEvent(media_event::KeyDown, 'k'), 2, "k"},
      {"key with num lock", keyEvent(media_event::KeyDown, 'k', mods::Num), 2, "numlock + k"},
      {"mouse button", buttonEvent(media_event::MouseButtonDown, 3, 3, media_event::ButtonRight), 5, " Mouse 0, right"},
      {"wheel", buttonEvent(media_event::MouseButtonDown, 3, 3, media_event::ButtonWheelDown), 5,
       " Mouse 0, wheel down"},
      {"joystick button", joyButtonEvent(1, 4), 10, " Joy. 1, Button 4"},
      {"axis at 9000", axisEvent(0, 1, 9000), 7, " Joy. 0, Axis 1 = 27"},
      {"axis at -9000", axisEvent(2, 0, -9000), 7, " Joy. 2, Axis 0 = -28"},
      {"axis at 8001", axisEvent(0, 0, 8001), 7, " Joy. 0, Axis 0 = 24"},
      {"axis at 5000", axisEvent(0, 1, 5000), 0, ""},
      {"axis at 8000", axisEvent(0, 1, 8000), 0, ""},
      {"axis at -8000", axisEvent(0, 1, -8000), 0, ""},
      {"hat", hatUp, 9, " Joy. 0, Hat 0 up"},
      {"hat turned to a diagonal", hatDiagonal, 9, " Joy. 0, Hat 0 right"},
      {"hat let go", hatLetGo, 0, ""},
      {"trigger past its middle", trigger, 7, " Joy. 0, Axis 5 = 100"},
      {"trigger short of its middle", triggerTouched, 0, ""},
      {"a pad's key for the menus", padKey, 0, ""},
      {"key release", keyUp, 0, ""},
      {"pointer motion", motionEvent(1, 1), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<InputEvent> got;
    auto learn = system.learn("press key/joy/mouse for \"x\" :", [&](const InputEvent& in) { got.push_back(in); });
    settle();
    send(c.event);
    // The capture is made while the event is handled; only the answer waits for a tick.
    EXPECT_EQ(learn->captured.kind, c.kind);
    EXPECT_EQ(learn->capturedName, c.name);
    press(keys::Return);
    EXPECT_TRUE(got.empty());
    system.tick();
    // Stops the test here if there is no answer, since got[0] is read next.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, c.kind);
    // A refused event is still answered, with kind 0; its description is left unchecked.
    if (c.kind != 0) {
      EXPECT_EQ(describeInput(got[0]), c.name);
    }
    for (int i = 0; i < 60; ++i) system.tick();
  }
}

// Escape has two stages: with something captured it only clears the capture, with nothing captured
// it closes the widget.
TEST_F(DialogFixture, LearnWidgetEscapeClearsThenCloses) {
  int calls = 0;
  auto learn = system.learn("press", [&](const InputEvent&) { ++calls; });
  settle();
  press('k');
  EXPECT_EQ(learn->captured.kind, 2);
  press(keys::Escape);
  EXPECT_EQ(learn->captured.kind, 0);
  EXPECT_EQ(learn->capturedName, "");
  EXPECT_EQ(learn->visible, 1);
  press(keys::Escape);
  EXPECT_EQ(learn->visible, 0);
  // Closing by Escape must not bring a late answer either.
  for (int i = 0; i < 5; ++i) system.tick();
  EXPECT_EQ(calls, 0);

  // "cancel" closes without an answer; "ok" answers with the capture; a click on a button is not captured.
  auto second = system.learn("press", [&](const InputEvent&) { ++calls; });
  settle();
  press('j');
  clickOn(second->cancel);
  for (int i = 0; i < 5; ++i) system.tick();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(second->visible, 0);
  InputEvent stored = unboundInput();
  auto third = system.learn("press", [&](const InputEvent& in) { stored = in; });
  settle();
  press('j');
  clickOn(third->ok);
  system.tick();
  // Still the key and not a mouse button, so the click on ok did not replace the capture.
  EXPECT_EQ(stored.kind, 2);
  EXPECT_EQ(stored.key.keysym.sym, static_cast<std::uint32_t>('j'));
}

}  // namespace
