/*
 * Turns SDL2 events into the game's own MediaEvent records and hands them out one at a time. poll
 * takes SDL events singly, translate appends zero or more records for each, and a queue holds
 * these until they are asked for. A key press is held back so that the text following it can be
 * stored in the same record; another event or an empty SDL queue releases it without text. The
 * other state kept between events is the last mouse position, the hat values and the stick
 * directions that are held as menu keys.
 */
#include "platform/sdl_event.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/joystick.h"
#include "s/text_encoding.h"

namespace {

// Zeroes the whole record, so that a field which a case below does not set reads as 0 rather than
// as leftover memory.
MediaEvent blank() {
  MediaEvent e;
  std::memset(&e, 0, sizeof e);
  return e;
}

// Clamps instead of wrapping: a mouse dragged out of the window to x = -5 gives 0, where a plain
// cast would give 65531.
std::uint16_t toU16(int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); }
std::int16_t toS16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

std::uint8_t motionStateFromSdl(std::uint32_t state) {
  std::uint8_t s = 0;
  if (state & SDL_BUTTON_LMASK) s |= media_event::buttonMask(media_event::ButtonLeft);
  if (state & SDL_BUTTON_MMASK) s |= media_event::buttonMask(media_event::ButtonMiddle);
  if (state & SDL_BUTTON_RMASK) s |= media_event::buttonMask(media_event::ButtonRight);
  if (state & SDL_BUTTON_X1MASK) s |= media_event::buttonMask(media_event::ButtonX1);
  if (state & SDL_BUTTON_X2MASK) s |= media_event::buttonMask(media_event::ButtonX2);
  return s;
}

// Button and axis numbers are passed on from SDL without a table, so both numberings have to
// agree; a mismatch in the values tested here stops the build.
static_assert(SDL_CONTROLLER_BUTTON_A == pad::A && SDL_CONTROLLER_BUTTON_START == pad::Start &&
              SDL_CONTROLLER_BUTTON_LEFTSHOULDER == pad::LeftShoulder &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT == pad::DpadRight);
static_assert(SDL_CONTROLLER_AXIS_LEFTX == pad::LeftX && SDL_CONTROLLER_AXIS_TRIGGERRIGHT == pad::TriggerRight);

// The key a pad's button stands for in the menus, 0 for none.
std::uint32_t menuKeyOf(std::uint8_t button) {
  switch (button) {
    case pad::A:
      return keys::Return;
    case pad::B:
    case pad::Start:
      return keys::Escape;
    case pad::DpadUp:
      return keys::Up;
    case pad::DpadDown:
      return keys::Down;
    case pad::DpadLeft:
      return keys::Left;
    case pad::DpadRight:
      return keys::Right;
    default:
      return 0;
  }
}

// Builds a key event that stands for a pad control. The pad's number is merged into `which` with
// the PadKeys flag, so a receiver can tell it from the keyboard, whose `which` is 0. Modifiers and
// character stay 0.
MediaEvent padKey(std::uint8_t padNumber, std::uint32_t key, bool down) {
  MediaEvent e = blank();
  e.key.type = down ? media_event::KeyDown : media_event::KeyUp;
  e.key.which = static_cast<std::uint8_t>(media_event::PadKeys | padNumber);
  e.key.state = down ? media_event::Pressed : media_event::Released;
  e.key.keysym.sym = key;
  return e;
}
}  // namespace

// Maps an SDL2 key code to the game's key number. Codes that are neither in the two direct ranges
// nor in the switch, such as 128 to 159, give Unknown.
std::uint32_t keyFromSdl(SDL_Keycode key) {
  // Printable keys, Backspace, Tab, Return, Escape, Delete: the same ASCII numbers in both.
  if (key > 0 && key < 128) return static_cast<std::uint32_t>(key);
  // Keys of non-English layouts that SDL2 reports by their Latin-1 character: 1.2's "world" keys.
  if (key >= 160 && key <= 255) return static_cast<std::uint32_t>(key);
  // SDL2 numbers keypad 0 after keypad 9 and leaves a gap between F12 and F13, so these keys are
  // listed one by one instead of being shifted by an offset. The results do rely on the game's own
  // keypad digits and function keys being consecutive.
  switch (key) {
    case SDLK_KP_0:
      return keys::Kp0;
    case SDLK_KP_1:
      return keys::Kp0 + 1;
    case SDLK_KP_2:
      return keys::Kp0 + 2;
    case SDLK_KP_3:
      return keys::Kp0 + 3;
    case SDLK_KP_4:
      return keys::Kp0 + 4;
    case SDLK_KP_5:
      return keys::Kp0 + 5;
    case SDLK_KP_6:
      return keys::Kp0 + 6;
    case SDLK_KP_7:
      return keys::Kp0 + 7;
    case SDLK_KP_8:
      return keys::Kp0 + 8;
    case SDLK_KP_9:
      return keys::Kp0 + 9;
    case SDLK_KP_PERIOD:
      return keys::KpPeriod;
    case SDLK_KP_DIVIDE:
      return keys::KpDivide;
    case SDLK_KP_MULTIPLY:
      return keys::KpMultiply;
    case SDLK_KP_MINUS:
      return keys::KpMinus;
    case SDLK_KP_PLUS:
      return keys::KpPlus;
    case SDLK_KP_ENTER:
      return keys::KpEnter;
    case SDLK_KP_EQUALS:
      return keys::KpEquals;
    case SDLK_UP:
      return keys::Up;
    case SDLK_DOWN:
      return keys::Down;
    case SDLK_RIGHT:
      return keys::Right;
    case SDLK_LEFT:
      return keys::Left;
    case SDLK_INSERT:
      return keys::Insert;
    case SDLK_HOME:
      return keys::Home;
    case SDLK_END:
      return keys::End;
    case SDLK_PAGEUP:
      return keys::PageUp;
    case SDLK_PAGEDOWN:
      return keys::PageDown;
    case SDLK_F1:
      return keys::F1;
    case SDLK_F2:
      return keys::F1 + 1;
    case SDLK_F3:
      return keys::F1 + 2;
    case SDLK_F4:
      return keys::F1 + 3;
    case SDLK_F5:
      return keys::F1 + 4;
    case SDLK_F6:
      return keys::F1 + 5;
    case SDLK_F7:
      return keys::F1 + 6;
    case SDLK_F8:
      return keys::F1 + 7;
    case SDLK_F9:
      return keys::F1 + 8;
    case SDLK_F10:
      return keys::F1 + 9;
    case SDLK_F11:
      return keys::F1 + 10;
    case SDLK_F12:
      return keys::F1 + 11;
    case SDLK_F13:
      return keys::F1 + 12;
    case SDLK_F14:
      return keys::F1 + 13;
    case SDLK_F15:
      return keys::F1 + 14;
    case SDLK_NUMLOCKCLEAR:
      return keys::NumLock;
    case SDLK_CAPSLOCK:
      return keys::CapsLock;
    case SDLK_SCROLLLOCK:
      return keys::ScrollLock;
    case SDLK_RSHIFT:
      return keys::RightShift;
    case SDLK_LSHIFT:
      return keys::LeftShift;
    case SDLK_RCTRL:
      return keys::RightCtrl;
    case SDLK_LCTRL:
      return keys::LeftCtrl;
    case SDLK_RALT:
      return keys::RightAlt;
    case SDLK_LALT:
      return keys::LeftAlt;
    case SDLK_LGUI:
      return keys::LeftSuper;
    case SDLK_RGUI:
      return keys::RightSuper;
    case SDLK_MODE:
      return keys::Mode;
    case SDLK_HELP:
      return keys::Help;
    case SDLK_PRINTSCREEN:
      return keys::Print;
    case SDLK_SYSREQ:
      return keys::SysReq;
    case SDLK_PAUSE:
      return keys::Pause;
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return keys::Menu;
    case SDLK_POWER:
      return keys::Power;
    case SDLK_UNDO:
      return keys::Undo;
    case SDLK_CLEAR:
      return keys::Clear;
    default:
      return keys::Unknown;
  }
}

// Translates bit by bit, since the two sets place their bits differently. Several modifiers held
// together combine, and an SDL bit without a table entry is dropped.
std::uint32_t modsFromSdl(std::uint16_t mod) {
  static constexpr struct {
    std::uint16_t sdl;
    std::uint32_t own;
  } kMap[] = {
      {KMOD_LSHIFT, mods::LeftShift}, {KMOD_RSHIFT, mods::RightShift}, {KMOD_LCTRL, mods::LeftCtrl},
      {KMOD_RCTRL, mods::RightCtrl},  {KMOD_LALT, mods::LeftAlt},      {KMOD_RALT, mods::RightAlt},
      {KMOD_LGUI, mods::LeftMeta},    {KMOD_RGUI, mods::RightMeta},    {KMOD_NUM, mods::Num},
      {KMOD_CAPS, mods::Caps},        {KMOD_MODE, mods::Mode},
  };
  std::uint32_t own = 0;
  for (const auto& m : kMap)
    if (mod & m.sdl) own |= m.own;
  return own;
}

std::uint8_t buttonFromSdl(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return media_event::ButtonLeft;
    case SDL_BUTTON_MIDDLE:
      return media_event::ButtonMiddle;
    case SDL_BUTTON_RIGHT:
      return media_event::ButtonRight;
    case SDL_BUTTON_X1:
      return media_event::ButtonX1;
    case SDL_BUTTON_X2:
      return media_event::ButtonX2;
    default:
      // Further buttons move up by two: SDL's button 6 becomes 8. The sum is an int and stops at
      // 255, so buttons 254 and 255 do not wrap round to 0 and 1.
      return static_cast<std::uint8_t>(std::min(button + 2, 255));
  }
}

// The number is the pad's place in the list. Without a list, or for a pad that is not in it, SDL's
// instance id stands in, limited to one byte: -1 gives 0 and 300 gives 255.
std::uint8_t SdlEventEdge::joystickIndex(SDL_JoystickID id) const {
  if (_joysticks) {
    const int index = _joysticks->indexOf(id);
    if (index >= 0) return static_cast<std::uint8_t>(std::min(index, 255));
  }
  return static_cast<std::uint8_t>(std::clamp<SDL_JoystickID>(id, 0, 255));
}

// Sends the pad event itself and after it, where the control has a meaning in the menus, a key
// event. For a button, `value` is 1 when pressed and 0 when let go; for an axis it is the
// position.
void SdlEventEdge::padEvent(std::uint8_t type, SDL_JoystickID id, std::uint8_t control, int value,
                            std::vector<MediaEvent>& out) {
  MediaEvent e = blank();
  e.pad.type = type;
  e.pad.which = joystickIndex(id);
  const int place = _joysticks ? _joysticks->indexOf(id) : -1;
  // Without a list (the edge's own tests) every controller is the first pad.
  e.pad.number = _joysticks ? _joysticks->padNumber(place) : 0;
  e.pad.control = control;
  e.pad.value = toS16(value);
  out.push_back(e);
  // A pad that is not recognised, or is beyond the highest number, gets no menu keys. This return
  // also keeps the number within the range used to index _sticks.
  if (e.pad.number >= media_event::kMaxPads) return;
  if (type == media_event::PadAxisMotion) {
    // Only the left stick acts as arrow keys. Its two axes are SDL's 0 and 1, which stickMoved
    // uses directly as indexes.
    if (control == pad::LeftX || control == pad::LeftY) stickMoved(e.pad.number, control, value, out);
    return;
  }
  if (const std::uint32_t key = menuKeyOf(control))
    out.push_back(padKey(e.pad.number, key, type == media_event::PadButtonDown));
}

// Turns one axis of the left stick into an arrow key that is pressed or let go. The press and
// release limits are separate: between them the key keeps its state, so a stick trembling near one
// limit does not send a stream of presses. `now` starts as the held key for that reason.
void SdlEventEdge::stickMoved(std::uint8_t number, int axis, int value, std::vector<MediaEvent>& out) {
  Stick& stick = _sticks[number];
  std::uint32_t& held = stick.key[axis];
  std::uint32_t now = held;
  if (value < -pad::kPressedPast) now = axis == pad::LeftX ? keys::Left : keys::Up;
  if (value > pad::kPressedPast) now = axis == pad::LeftX ? keys::Right : keys::Down;
  if (value > -pad::kReleasedWithin && value < pad::kReleasedWithin) now = 0;
  if (now == held) return;
  // A stick thrown from left to right between two events lets Left go before Right is pressed, so
  // the two are never held together on one axis.
  if (held) out.push_back(padKey(number, held, false));
  held = now;
  if (held) {
    out.push_back(padKey(number, held, true));
    // Armed with SDL's tick count, so repeatStick has to be given times from the same counter, as
    // poll does.
    stick.repeat[axis].arm(static_cast<std::int32_t>(SDL_GetTicks()), kStickRepeatMs, kStickRepeatDelayMs);
  }
}

// The axes repeat separately, so a stick held diagonally repeats both of its arrow keys, each by
// its own timer.
void SdlEventEdge::repeatStick(std::uint32_t nowMs, std::vector<MediaEvent>& out) {
  for (std::size_t number = 0; number < _sticks.size(); ++number) {
    Stick& stick = _sticks[number];
    for (int axis = 0; axis < 2; ++axis) {
      // At most one repeat a call: a let-go and a press, as some menus move on the one and some on the other.
      if (!stick.key[axis] || !stick.repeat[axis].step(static_cast<std::int32_t>(nowMs))) continue;
      out.push_back(padKey(static_cast<std::uint8_t>(number), stick.key[axis], false));
      out.push_back(padKey(static_cast<std::uint8_t>(number), stick.key[axis], true));
    }
  }
}

// Hands on the waiting key press as it stands; its character is 0 if no text has reached it.
void SdlEventEdge::flushPending(std::vector<MediaEvent>& out) {
  if (_hasPending) {
    out.push_back(_pending);
    _hasPending = false;
  }
}

// Called when SDL has no more events. No text can still be on its way for the waiting press, and a
// later text must not be dropped on account of an old key repeat.
void SdlEventEdge::finish(std::vector<MediaEvent>& out) {
  flushPending(out);
  _dropNextText = false;
}

// Gives typed text to the key press that caused it. The first usable character goes into the
// waiting press, which is then sent; each further one becomes a press of its own. With A waiting,
// the text "ab" gives the A press with 'a' and then a press of key Unknown with 'b'. These extra
// presses have no matching release.
void SdlEventEdge::text(const char* utf8, std::vector<MediaEvent>& out) {
  if (_dropNextText) {  // 1.2 had no key repeat here, so a held key types one character
    _dropNextText = false;
    return;
  }
  const std::string_view text(utf8);
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = decodeUtf8(text, at);
    at += c.length;
    const std::uint32_t cp = c.code;
    // 1.2 carried UCS-2; characters beyond it are dropped.
    const std::uint16_t unicode = cp <= 0xFFFF ? static_cast<std::uint16_t>(cp) : 0;
    // Skipped before the waiting press is touched, so that press can still take the next character
    // of the same text.
    if (unicode == 0) continue;
    if (_hasPending && _pending.key.keysym.unicode == 0) {
      _pending.key.keysym.unicode = unicode;
      flushPending(out);
      continue;
    }
    flushPending(out);
    // Text without a key of its own (an input method, a compose sequence): a key press of key number 0 with
    // the character, as 1.2 reported composed characters.
    MediaEvent e = blank();
    e.key.type = media_event::KeyDown;
    e.key.state = media_event::Pressed;
    e.key.keysym.sym = keys::Unknown;
    e.key.keysym.mod = modsFromSdl(static_cast<std::uint16_t>(SDL_GetModState()));
    e.key.keysym.unicode = unicode;
    out.push_back(e);
  }
}

// Appends the records for one SDL event to `out`, which may be none at all. The order of calls
// matters: text must reach this method directly after its key press, since any other event in
// between sends the press off without a character.
void SdlEventEdge::translate(const SDL_Event& ev, std::vector<MediaEvent>& out) {
  if (ev.type == SDL_TEXTINPUT) {
    text(ev.text.text, out);
    return;
  }
  // Anything else first hands on a key press that waits for text, to keep the order.
  flushPending(out);
  // The drop applies only to text that directly follows a repeated key press; any other event ends
  // it, so that text typed later is not lost.
  if (ev.type != SDL_KEYDOWN) _dropNextText = false;

  MediaEvent e = blank();
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = ev.type == SDL_KEYDOWN;
      if (down && ev.key.repeat) {  // held keys give a single press, as with 1.2's key repeat switched off
        _dropNextText = true;
        return;
      }
      // A fresh press after a repeat has text of its own, which must not be swallowed.
      _dropNextText = false;
      e.key.type = down ? media_event::KeyDown : media_event::KeyUp;
      e.key.which = 0;
      e.key.state = down ? media_event::Pressed : media_event::Released;
      const int scancode = static_cast<int>(ev.key.keysym.scancode);
      // The field holds one byte and some SDL2 scancodes exceed it: 257 becomes 0 instead of being
      // cut to 1, which would be another scancode.
      e.key.keysym.scancode = static_cast<std::uint8_t>(scancode < 256 ? scancode : 0);
      e.key.keysym.sym = keyFromSdl(ev.key.keysym.sym);
      e.key.keysym.mod = modsFromSdl(ev.key.keysym.mod);
      // The press waits for its text, while a release has none and goes out at once. The order
      // still holds, because flushPending above has already sent any earlier press.
      if (down) {
        _pending = e;
        _hasPending = true;
      } else {
        out.push_back(e);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      e.motion.type = media_event::MouseMotion;
      e.motion.which = 0;
      e.motion.state = motionStateFromSdl(ev.motion.state);
      // The position is also remembered for the wheel, whose clicks are reported where the pointer
      // was last seen.
      e.motion.x = _mouseX = toU16(ev.motion.x);
      e.motion.y = _mouseY = toU16(ev.motion.y);
      e.motion.xrel = toS16(ev.motion.xrel);
      e.motion.yrel = toS16(ev.motion.yrel);
      out.push_back(e);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      e.button.type = down ? media_event::MouseButtonDown : media_event::MouseButtonUp;
      e.button.which = 0;
      e.button.button = buttonFromSdl(ev.button.button);
      e.button.state = down ? media_event::Pressed : media_event::Released;
      e.button.x = _mouseX = toU16(ev.button.x);
      e.button.y = _mouseY = toU16(ev.button.y);
      out.push_back(e);
      return;
    }
    // The game knows the wheel as two buttons, so each step becomes a press and a release: y = 3
    // gives three pairs, six records in all. A purely sideways movement has y = 0 and gives
    // nothing.
    case SDL_MOUSEWHEEL: {
      int steps = ev.wheel.y;
      // With a flipped ("natural") scroll direction SDL reports the opposite sign; turning it back
      // makes up mean up on every system.
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      const std::uint8_t button = steps > 0 ? media_event::ButtonWheelUp : media_event::ButtonWheelDown;
      // A cap of 32 steps, or 64 records, keeps one violent spin from flooding the queue.
      const int count = std::min(steps < 0 ? -steps : steps, 32);
      for (int i = 0; i < count; ++i) {
        for (std::uint8_t type : {media_event::MouseButtonDown, media_event::MouseButtonUp}) {
          MediaEvent w = blank();
          w.button.type = type;
          w.button.button = button;
          w.button.state = type == media_event::MouseButtonDown ? media_event::Pressed : media_event::Released;
          w.button.x = _mouseX;
          w.button.y = _mouseY;
          out.push_back(w);
        }
      }
      return;
    }
    case SDL_JOYAXISMOTION:
      e.jaxis.type = media_event::JoyAxisMotion;
      e.jaxis.which = joystickIndex(ev.jaxis.which);
      e.jaxis.axis = ev.jaxis.axis;
      e.jaxis.value = ev.jaxis.value;
      // The rest position travels with the event, so that a receiver can tell a trigger from a
      // stick without access to the list. Without a list the field stays 0.
      if (_joysticks) e.jaxis.pad = _joysticks->axisRest(_joysticks->indexOf(ev.jaxis.which), ev.jaxis.axis);
      out.push_back(e);
      return;
    case SDL_JOYBALLMOTION:
      e.jball.type = media_event::JoyBallMotion;
      e.jball.which = joystickIndex(ev.jball.which);
      e.jball.ball = ev.jball.ball;
      e.jball.xrel = ev.jball.xrel;
      e.jball.yrel = ev.jball.yrel;
      out.push_back(e);
      return;
    case SDL_JOYHATMOTION:
      e.jhat.type = media_event::JoyHatMotion;
      e.jhat.which = joystickIndex(ev.jhat.which);
      e.jhat.hat = ev.jhat.hat;
      e.jhat.value = ev.jhat.value;  // the same hat bits in both
      {
        // Remembers each hat by pad and hat number, as SDL reports only the new value. A hat seen
        // for the first time starts at 0, centred. Moving from up (1) to up and right (3) gives
        // previous 1 and value 3, from which a receiver sees that only right is new.
        std::uint8_t& last = _hats[{ev.jhat.which, ev.jhat.hat}];
        e.jhat.previous = last;
        last = ev.jhat.value;
      }
      out.push_back(e);
      return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      const bool down = ev.type == SDL_JOYBUTTONDOWN;
      e.jbutton.type = down ? media_event::JoyButtonDown : media_event::JoyButtonUp;
      e.jbutton.which = joystickIndex(ev.jbutton.which);
      e.jbutton.button = ev.jbutton.button;
      e.jbutton.state = down ? media_event::Pressed : media_event::Released;
      out.push_back(e);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // SDL reports a controller's input as plain joystick events too, so a recognised pad
      // produces records here as well as in the cases above. Buttons beyond the known count are
      // ignored here.
      if (ev.cbutton.button < pad::ButtonCount)
        padEvent(ev.type == SDL_CONTROLLERBUTTONDOWN ? media_event::PadButtonDown : media_event::PadButtonUp,
                 ev.cbutton.which, ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN, out);
      return;
    // The same bound as for buttons: an axis past the known count gives no pad event.
    case SDL_CONTROLLERAXISMOTION:
      if (ev.caxis.axis < pad::AxisCount)
        padEvent(media_event::PadAxisMotion, ev.caxis.which, ev.caxis.axis, ev.caxis.value, out);
      return;
    case SDL_JOYDEVICEADDED:
      if (_joysticks) {
        bool opened = false;
        // Here `which` is SDL's device index, whereas on removal it is the instance id. A pad that
        // the scan has opened already comes back with `opened` false and is not announced a second
        // time.
        const int place = _joysticks->deviceAdded(ev.jdevice.which, &opened);
        if (opened && _joysticks->recognised(place)) {
          e.pad.type = media_event::PadAdded;
          e.pad.which = static_cast<std::uint8_t>(std::min(place, 255));
          e.pad.number = _joysticks->padNumber(place);
          out.push_back(e);
        }
      }
      return;
    case SDL_JOYDEVICEREMOVED:
      if (_joysticks) {
        // Place, recognition and number are read before deviceRemoved, because indexOf finds only
        // open pads: afterwards the id would give -1 and the number would be lost.
        const int place = _joysticks->indexOf(ev.jdevice.which);
        const bool recognised = _joysticks->recognised(place);
        const std::uint8_t number = _joysticks->padNumber(place);
        _joysticks->deviceRemoved(ev.jdevice.which);
        if (recognised) {
          // The arrow keys are released before PadRemoved goes out. No further axis event will
          // come from this pad, so a key left held would go on repeating.
          if (number < media_event::kMaxPads) {  // what its stick held lets go
            for (std::uint32_t& key : _sticks[number].key) {
              if (key) out.push_back(padKey(number, key, false));
              key = 0;
            }
          }
          e.pad.type = media_event::PadRemoved;
          e.pad.which = static_cast<std::uint8_t>(std::min(place, 255));
          e.pad.number = number;
          out.push_back(e);
        }
      }
      // SDL gives a pad that returns a new instance id, so these hat values would never be looked
      // up again and would only pile up.
      for (auto it = _hats.begin(); it != _hats.end();)
        it = it->first.first == ev.jdevice.which ? _hats.erase(it) : std::next(it);
      return;
    case SDL_QUIT:
      e.type = media_event::Quit;
      out.push_back(e);
      return;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
          e.resize.type = media_event::VideoResize;
          e.resize.w = ev.window.data1;
          e.resize.h = ev.window.data2;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          e.type = media_event::VideoExpose;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The flag is 1 for gaining and 0 for losing. Keyboard focus, pointer focus and the
          // minimised state share one record type and differ in the last field.
          e.active =
              ActiveEventRecord{media_event::ActiveEvent, std::uint8_t{ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED},
                                media_event::AppInputFocus};
          break;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
          e.active = ActiveEventRecord{media_event::ActiveEvent, std::uint8_t{ev.window.event == SDL_WINDOWEVENT_ENTER},
                                       media_event::AppMouseFocus};
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          e.active =
              ActiveEventRecord{media_event::ActiveEvent, std::uint8_t{ev.window.event == SDL_WINDOWEVENT_RESTORED},
                                media_event::AppActive};
          break;
        default:
          return;
      }
      out.push_back(e);
      return;
    default:
      return;
  }
}

// Loops because an SDL event can produce no record, such as a key press that starts to wait. One
// that produces several leaves the rest in the queue for the next calls. False means that SDL has
// nothing more and that nothing was waiting.
bool SdlEventEdge::poll(MediaEvent& out) {
  SDL_Event ev;
  while (_queue.empty()) {
    _scratch.clear();
    if (SDL_PollEvent(&ev)) {
      translate(ev, _scratch);
    } else {
      // The SDL queue is empty, so a waiting key press goes out now instead of lingering until the
      // next input.
      finish(_scratch);
      // Sticks repeat only when there is no real input left to deliver, so repeats cannot crowd
      // out or overtake events that have already happened.
      if (_scratch.empty() && _joysticks) repeatStick(SDL_GetTicks(), _scratch);
      if (_scratch.empty()) return false;
    }
    _queue.insert(_queue.end(), _scratch.begin(), _scratch.end());
  }
  out = _queue.front();
  _queue.pop_front();
  return true;
}

// Looks for a quit request without removing it, so that poll still delivers it afterwards. Other
// events stay queued as well, which lets a long task ask this while it runs. The pump comes first,
// since otherwise only events collected earlier would be seen.
bool quitRequested() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}
