/*
 * Feeds hand-made SDL2 events through SdlEventEdge and checks the MediaEvents that come out, along
 * with the key, modifier and button numbers they carry. The small builders zero an SDL_Event and
 * fill in what a case needs, and run() passes a batch through the edge and collects the result.
 * The edge keeps state between events, such as a key press waiting for its text and the last
 * pointer position, so the order inside a batch is part of what is tested.
 */
#include "platform/sdl_event.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/joystick.h"
#include "stored/input_event.h"

namespace {

// The pressed or released state follows from the type, so the two can't disagree; a type other
// than SDL_KEYDOWN counts as a release.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e;
  // SDL_Event is a union, so clearing all of it makes the fields a test doesn't set read as zero
  // instead of stack garbage.
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event textEvent(const char* utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the buffer holds; the last byte stays zero from the memset,
  // so the text is terminated even when it is cut.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// Calls finish() once after the last event, so a key press still waiting for its text comes out in
// this batch. The edge belongs to the caller, and what it remembers carries over into the next
// run() on it.
std::vector<MediaEvent> run(SdlEventEdge& edge, std::initializer_list<SDL_Event> events) {
  std::vector<MediaEvent> out;
  for (const SDL_Event& e : events) edge.translate(e, out);
  edge.finish(out);
  return out;
}

// Every key that a control profile or the options dialog's keyboard can bind, and the keypad.
TEST(SdlEventEdge, KeyNumbersOfEveryBindableKey) {
  struct Case {
    SDL_Keycode sdl;
    std::uint32_t own;
    // Not owned: the pointer must stay valid until the loop over the cases has ended.
    const char* name;
  };
  // The expected numbers are written out instead of computed, so a change in the mapping shows up
  // here. Two SDL keys may share one number: SDLK_MENU and SDLK_APPLICATION both give 319.
  std::vector<Case> cases = {
      {SDLK_ESCAPE, 27, "escape"},
      {SDLK_BACKQUOTE, 96, "`"},
      {SDLK_MINUS, 45, "-"},
      {SDLK_EQUALS, 61, "="},
      {SDLK_BACKSPACE, 8, "backspace"},
      {SDLK_INSERT, 277, "insert"},
      {SDLK_HOME, 278, "home"},
      {SDLK_PAGEUP, 280, "page up"},
      {SDLK_NUMLOCKCLEAR, 300, "numlock"},
      {SDLK_KP_DIVIDE, 267, "[/]"},
      {SDLK_KP_MULTIPLY, 268, "[*]"},
      {SDLK_KP_MINUS, 269, "[-]"},
      {SDLK_KP_PLUS, 270, "[+]"},
      {SDLK_KP_ENTER, 271, "enter"},
      {SDLK_KP_PERIOD, 266, "[.]"},
      {SDLK_KP_EQUALS, 272, "equals"},
      {SDLK_TAB, 9, "tab"},
      {SDLK_LEFTBRACKET, 91, "["},
      {SDLK_RIGHTBRACKET, 93, "]"},
      {SDLK_RETURN, 13, "return"},
      {SDLK_DELETE, 127, "delete"},
      {SDLK_END, 279, "end"},
      {SDLK_PAGEDOWN, 281, "page down"},
      {SDLK_CAPSLOCK, 301, "caps lock"},
      {SDLK_SEMICOLON, 59, ";"},
      {SDLK_QUOTE, 39, "'"},
      {SDLK_HASH, 35, "#"},
      {SDLK_LSHIFT, 304, "left shift"},
      {SDLK_LESS, 60, "<"},
      {SDLK_COMMA, 44, ","},
      {SDLK_PERIOD, 46, "."},
      {SDLK_SLASH, 47, "/"},
      {SDLK_RSHIFT, 303, "right shift"},
      {SDLK_UP, 273, "up"},
      {SDLK_DOWN, 274, "down"},
      {SDLK_LEFT, 276, "left"},
      {SDLK_RIGHT, 275, "right"},
      {SDLK_LCTRL, 306, "left ctrl"},
      {SDLK_RCTRL, 305, "right ctrl"},
      {SDLK_LALT, 308, "left alt"},
      {SDLK_RALT, 307, "right alt"},
      {SDLK_SPACE, 32, "space"},
      {SDLK_BACKSLASH, 92, "\\"},
      {SDLK_PAUSE, 19, "pause"},
      {SDLK_SCROLLLOCK, 302, "scroll lock"},
      {SDLK_PRINTSCREEN, 316, "print screen"},
      {SDLK_LGUI, 311, "left super"},
      {SDLK_MENU, 319, "menu"},
      {SDLK_APPLICATION, 319, "menu"},
      {SDLK_MODE, 313, "alt gr"},
  };
  // Spelled out because SDL2's key codes for F13 and up don't follow on from F12, so SDLK_F1 + i
  // would go wrong there.
  const SDL_Keycode fkeys[] = {SDLK_F1, SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,  SDLK_F6,  SDLK_F7, SDLK_F8,
                               SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15};
  // The cases keep c_str() pointers into these strings. Fixed arrays leave each string where it
  // is; in a growing vector, short strings would move and their pointers would dangle.
  static std::string fnames[15], letters[26], digits[10], keypad[10];
  for (int i = 0; i < 15; ++i) {
    fnames[i] = "f" + std::to_string(i + 1);
    // F1 is 282 and F15 is 282 + 14 = 296.
    cases.push_back({fkeys[i], static_cast<std::uint32_t>(282 + i), fnames[i].c_str()});
  }
  for (int i = 0; i < 26; ++i) {
    letters[i] = std::string(1, static_cast<char>('a' + i));
    cases.push_back({SDLK_a + i, static_cast<std::uint32_t>('a' + i), letters[i].c_str()});
  }
  for (int i = 0; i < 10; ++i) {
    digits[i] = std::string(1, static_cast<char>('0' + i));
    cases.push_back({SDLK_0 + i, static_cast<std::uint32_t>('0' + i), digits[i].c_str()});
  }
  // Listed one by one because SDL2 puts keypad 0 after keypad 9. The expected numbers do run from
  // 0: keypad 0 is 256 and keypad 9 is 265, just below the 266 of the keypad period.
  const SDL_Keycode kp[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                            SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
  for (int i = 0; i < 10; ++i) {
    keypad[i] = "[" + std::to_string(i) + "]";
    cases.push_back({kp[i], static_cast<std::uint32_t>(256 + i), keypad[i].c_str()});
  }

  for (const Case& c : cases) {
    // A new edge for each key keeps one case from affecting the next, while the press and the
    // release of a key go through the same one.
    SdlEventEdge edge;
    const std::vector<MediaEvent> down = run(edge, {keyEvent(SDL_KEYDOWN, c.sdl)});
    // ASSERT rather than EXPECT: with no event, reading down[0] below would be out of range.
    ASSERT_EQ(down.size(), 1u) << c.name;
    EXPECT_EQ(down[0].type, media_event::KeyDown) << c.name;
    EXPECT_EQ(down[0].key.state, media_event::Pressed) << c.name;
    EXPECT_EQ(down[0].key.keysym.sym, c.own) << c.name;
    EXPECT_EQ(describeInput(inputFromEvent(down[0])), c.name);
    const std::vector<MediaEvent> up = run(edge, {keyEvent(SDL_KEYUP, c.sdl)});
    ASSERT_EQ(up.size(), 1u) << c.name;
    EXPECT_EQ(up[0].type, media_event::KeyUp) << c.name;
    EXPECT_EQ(up[0].key.keysym.sym, c.own) << c.name;
  }
  // Keys 1.2 had no number for.
  EXPECT_EQ(keyFromSdl(SDLK_AUDIOPLAY), 0u);
  EXPECT_EQ(keyFromSdl(SDLK_F24), 0u);
}

TEST(SdlEventEdge, ModifierBits) {
  struct Case {
    Uint16 sdl;
    std::uint32_t own;
  };
  // Scroll lock has no bit of its own and gives 0. The last case checks that bits combine: 0x40
  // for left ctrl, 0x1 for left shift and 0x1000 for num lock make 0x1041.
  const Case cases[] = {
      {KMOD_NONE, 0},      {KMOD_LSHIFT, 0x1},
      {KMOD_RSHIFT, 0x2},  {KMOD_LCTRL, 0x40},
      {KMOD_RCTRL, 0x80},  {KMOD_LALT, 0x100},
      {KMOD_RALT, 0x200},  {KMOD_LGUI, 0x400},
      {KMOD_RGUI, 0x800},  {KMOD_NUM, 0x1000},
      {KMOD_CAPS, 0x2000}, {KMOD_MODE, 0x4000},
      {KMOD_SCROLL, 0},    {KMOD_LCTRL | KMOD_LSHIFT | KMOD_NUM, 0x1041},
  };
  for (const Case& c : cases) EXPECT_EQ(modsFromSdl(c.sdl), c.own) << c.sdl;

  SdlEventEdge edge;
  const auto out = run(edge, {keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NUM)});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(describeInput(inputFromEvent(out[0])), "numlock + a");
}

TEST(SdlEventEdge, TypedCharacterJoinsItsKeyPress) {
  SdlEventEdge edge;
  // Three events go in and two come out: the text puts its character into the press before it and
  // makes no event of its own. The release carries no character.
  auto out = run(edge, {keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT), textEvent("A"), keyEvent(SDL_KEYUP, SDLK_a)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, media_event::KeyDown);
  EXPECT_EQ(out[0].key.keysym.sym, std::uint32_t{'a'});
  EXPECT_EQ(out[0].key.keysym.unicode, 'A');
  EXPECT_EQ(out[1].type, media_event::KeyUp);
  EXPECT_EQ(out[1].key.keysym.unicode, 0);

  // A key without text keeps unicode 0, and is not held back past the next event.
  out = run(edge, {keyEvent(SDL_KEYDOWN, SDLK_LEFT), keyEvent(SDL_KEYDOWN, SDLK_e), textEvent("\xC3\xA9")});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key.keysym.sym, keys::Left);
  EXPECT_EQ(out[0].key.keysym.unicode, 0);
  EXPECT_EQ(out[1].key.keysym.unicode, 0xE9);  // é

  // Text with no key of its own (an input method) arrives as key number 0 with the character.
  out = run(edge, {textEvent("\xE2\x82\xAC")});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, media_event::KeyDown);
  EXPECT_EQ(out[0].key.keysym.sym, 0u);
  EXPECT_EQ(out[0].key.keysym.unicode, 0x20AC);  // €
}

TEST(SdlEventEdge, HeldKeysGiveOnePress) {
  SdlEventEdge edge;
  // The repeats are dropped together with the text that follows each. If only the key events were
  // dropped, their texts would have no key to join and would come out as extra presses with key
  // number 0.
  const auto out =
      run(edge, {keyEvent(SDL_KEYDOWN, SDLK_x), textEvent("x"), keyEvent(SDL_KEYDOWN, SDLK_x, 0, 1), textEvent("x"),
                 keyEvent(SDL_KEYDOWN, SDLK_x, 0, 1), textEvent("x"), keyEvent(SDL_KEYUP, SDLK_x)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, media_event::KeyDown);
  EXPECT_EQ(out[0].key.keysym.unicode, 'x');
  EXPECT_EQ(out[1].type, media_event::KeyUp);
}

TEST(SdlEventEdge, MouseButtonsWheelAndMotion) {
  SDL_Event motion;
  std::memset(&motion, 0, sizeof motion);
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 300;
  motion.motion.y = 200;
  motion.motion.xrel = -5;
  motion.motion.yrel = 70000;  // clamped into the 16-bit field
  // SDL's mask has X2 at 0x10, as its button 5. Here X2 is button 7, because the wheel takes up
  // button numbers, so its bit is expected at 1 << 6 = 0x40; left and right keep 0x1 and 0x4.
  motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_X2MASK;

  SDL_Event wheel;
  std::memset(&wheel, 0, sizeof wheel);
  wheel.type = SDL_MOUSEWHEEL;
  // Negative y is a turn towards the user, and its size is the number of steps.
  wheel.wheel.y = -2;

  SDL_Event press;
  std::memset(&press, 0, sizeof press);
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_X1;
  press.button.x = 10;
  press.button.y = 20;

  SdlEventEdge edge;
  // The motion has to come first: the wheel event's own position is left at zero, and the clicks
  // made from it are expected where the pointer last was. One motion, two steps of two events each
  // and one press make six.
  const auto out = run(edge, {motion, wheel, press});
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].type, media_event::MouseMotion);
  EXPECT_EQ(out[0].motion.x, 300);
  EXPECT_EQ(out[0].motion.y, 200);
  EXPECT_EQ(out[0].motion.xrel, -5);
  EXPECT_EQ(out[0].motion.yrel, 32767);
  EXPECT_EQ(out[0].motion.state, 0x1 | 0x4 | 0x40);
  // Two wheel-down steps: press and release of button 5 each, at the pointer.
  for (int i = 1; i <= 4; ++i) {
    // Odd positions hold the presses and even ones the releases, so each step is complete before
    // the next begins.
    EXPECT_EQ(out[i].type, i % 2 ? media_event::MouseButtonDown : media_event::MouseButtonUp) << i;
    EXPECT_EQ(out[i].button.button, media_event::ButtonWheelDown) << i;
    EXPECT_EQ(out[i].button.state, i % 2 ? 1 : 0) << i;
    EXPECT_EQ(out[i].button.x, 300) << i;
    EXPECT_EQ(out[i].button.y, 200) << i;
  }
  EXPECT_EQ(out[5].type, media_event::MouseButtonDown);
  EXPECT_EQ(out[5].button.button, media_event::ButtonX1);
  EXPECT_EQ(out[5].button.x, 10);
  EXPECT_EQ(out[5].button.y, 20);

  // Wheel up, and a flipped wheel.
  wheel.wheel.y = 1;
  auto up = run(edge, {wheel});
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0].button.button, media_event::ButtonWheelUp);
  // y is still 1; the flipped flag alone reverses the direction.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  up = run(edge, {wheel});
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0].button.button, media_event::ButtonWheelDown);

  EXPECT_EQ(buttonFromSdl(SDL_BUTTON_LEFT), 1);
  EXPECT_EQ(buttonFromSdl(SDL_BUTTON_MIDDLE), 2);
  EXPECT_EQ(buttonFromSdl(SDL_BUTTON_RIGHT), 3);
  EXPECT_EQ(buttonFromSdl(SDL_BUTTON_X2), 7);
}

TEST(SdlEventEdge, JoystickEventsUseTheDeviceIndex) {
  SDL_Event axis;
  std::memset(&axis, 0, sizeof axis);
  axis.type = SDL_JOYAXISMOTION;
  axis.jaxis.which = 7;  // SDL2 instance id
  axis.jaxis.axis = 1;
  axis.jaxis.value = -32768;
  SDL_Event button;
  std::memset(&button, 0, sizeof button);
  button.type = SDL_JOYBUTTONUP;
  button.jbutton.which = 7;
  button.jbutton.button = 6;

  JoystickList list;
  // Positions in the list become device indices: instance 4 gets index 0 and instance 7 gets index
  // 1. Events with which = 7 must therefore come out with 1.
  list.add(nullptr, 4);
  list.add(nullptr, 7);
  SdlEventEdge edge;
  // The edge is given the list's address. The list is declared before the edge and so outlives it.
  edge.useJoysticks(&list);
  const auto out = run(edge, {axis, button});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, media_event::JoyAxisMotion);
  EXPECT_EQ(out[0].jaxis.which, 1);
  EXPECT_EQ(out[0].jaxis.axis, 1);
  EXPECT_EQ(out[0].jaxis.value, -32768);
  // Full negative travel is expected to read -101, so a change in the scaling or rounding shows up
  // here.
  EXPECT_EQ(describeInput(inputFromEvent(out[0])), " Joy. 1, Axis 1 = -101");
  EXPECT_EQ(out[1].type, media_event::JoyButtonUp);
  EXPECT_EQ(out[1].jbutton.which, 1);
  EXPECT_EQ(out[1].jbutton.button, 6);
  EXPECT_EQ(out[1].jbutton.state, 0);
  list.close();  // the handles are not real
}

TEST(SdlEventEdge, QuitResizeAndFocus) {
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  // For a resize the two data values are the new width and height; the focus and minimise events
  // leave them at 0.
  auto window = [](Uint8 what, int a = 0, int b = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  };
  SdlEventEdge edge;
  const auto out = run(edge, {quit, window(SDL_WINDOWEVENT_RESIZED, 800, 600), window(SDL_WINDOWEVENT_FOCUS_LOST),
                              window(SDL_WINDOWEVENT_FOCUS_GAINED), window(SDL_WINDOWEVENT_MINIMIZED),
                              window(SDL_WINDOWEVENT_MOVED, 5, 5)});
  // Six events give five, since moving the window produces nothing.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].type, media_event::Quit);
  EXPECT_EQ(out[1].type, media_event::VideoResize);
  EXPECT_EQ(out[1].resize.w, 800);
  EXPECT_EQ(out[1].resize.h, 600);
  EXPECT_EQ(out[2].type, media_event::ActiveEvent);
  EXPECT_EQ(out[2].active.gain, 0);
  EXPECT_EQ(out[2].active.state, media_event::AppInputFocus);
  EXPECT_EQ(out[3].active.gain, 1);
  // Minimising reports a loss of AppActive, whereas the focus events above report AppInputFocus;
  // the state tells the two kinds of ActiveEvent apart.
  EXPECT_EQ(out[4].active.state, media_event::AppActive);
  EXPECT_EQ(out[4].active.gain, 0);
}

}  // namespace
