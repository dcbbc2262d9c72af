#pragma once

#include <cstddef>
#include <cstdint>

// The program's own event record. It keeps the layout and the numbers of the classic 1.2 media-layer events
// (event types, key numbers, modifier bits), because input bindings are stored as copies of these records in
// the options file. The platform edge (platform/sdl_event.h) translates every SDL2 event into this form; nothing
// behind that edge sees SDL.

// Event types.
namespace media_event {
constexpr std::uint8_t NoEvent = 0;
constexpr std::uint8_t ActiveEvent = 1;
constexpr std::uint8_t KeyDown = 2;
constexpr std::uint8_t KeyUp = 3;
constexpr std::uint8_t MouseMotion = 4;
constexpr std::uint8_t MouseButtonDown = 5;
constexpr std::uint8_t MouseButtonUp = 6;
constexpr std::uint8_t JoyAxisMotion = 7;
constexpr std::uint8_t JoyBallMotion = 8;
constexpr std::uint8_t JoyHatMotion = 9;
constexpr std::uint8_t JoyButtonDown = 10;
constexpr std::uint8_t JoyButtonUp = 11;
constexpr std::uint8_t Quit = 12;
constexpr std::uint8_t VideoResize = 16;
constexpr std::uint8_t VideoExpose = 17;
// A recognised gamepad (a game-controller mapping names its buttons and axes), after the numbers 1.2 used. The edge
// sends these beside the pad's raw joystick events, which the stored bindings keep matching.
constexpr std::uint8_t PadButtonDown = 24;
constexpr std::uint8_t PadButtonUp = 25;
constexpr std::uint8_t PadAxisMotion = 26;
constexpr std::uint8_t PadAdded = 27;    // plugged in (or found by the first scan)
constexpr std::uint8_t PadRemoved = 28;  // pulled out
constexpr std::uint8_t kMaxPads = 8;     // pads past the eighth get no number of their own

// Key events that the edge made from a recognised pad for the menus (D-pad and stick to the arrows, A to Return,
// B and Start to Escape) carry this bit in their keyboard number, so that a game in play can leave them alone.
constexpr std::uint8_t PadKeys = 0x80;

// Button and key states.
constexpr std::uint8_t Released = 0;
constexpr std::uint8_t Pressed = 1;

// Focus kinds of an ActiveEvent (its state field).
constexpr std::uint8_t AppMouseFocus = 0x01;
constexpr std::uint8_t AppInputFocus = 0x02;
constexpr std::uint8_t AppActive = 0x04;

// Mouse buttons; each wheel step arrives as a press and a release of button 4 or 5.
constexpr std::uint8_t ButtonLeft = 1;
constexpr std::uint8_t ButtonMiddle = 2;
constexpr std::uint8_t ButtonRight = 3;
constexpr std::uint8_t ButtonWheelUp = 4;
constexpr std::uint8_t ButtonWheelDown = 5;
constexpr std::uint8_t ButtonX1 = 6;
constexpr std::uint8_t ButtonX2 = 7;
// Bit of a button in the motion event's state mask.
constexpr std::uint8_t buttonMask(std::uint8_t button) { return static_cast<std::uint8_t>(1u << (button - 1)); }
}  // namespace media_event

// Key numbers (the classic 1.2 key symbols). Printable keys use their unshifted ASCII code.
namespace keys {
constexpr std::uint32_t Unknown = 0;
constexpr std::uint32_t Backspace = 8;
constexpr std::uint32_t Tab = 9;
constexpr std::uint32_t Clear = 12;
constexpr std::uint32_t Return = 13;
constexpr std::uint32_t Pause = 19;
constexpr std::uint32_t Escape = 27;
constexpr std::uint32_t Space = 32;
constexpr std::uint32_t Delete = 127;
constexpr std::uint32_t World0 = 160;  // 160..255: keys of non-English layouts (Latin-1 code)
constexpr std::uint32_t World95 = 255;
constexpr std::uint32_t Kp0 = 256;  // 256..265: keypad digits
constexpr std::uint32_t KpPeriod = 266;
constexpr std::uint32_t KpDivide = 267;
constexpr std::uint32_t KpMultiply = 268;
constexpr std::uint32_t KpMinus = 269;
constexpr std::uint32_t KpPlus = 270;
constexpr std::uint32_t KpEnter = 271;
constexpr std::uint32_t KpEquals = 272;
constexpr std::uint32_t Up = 273;
constexpr std::uint32_t Down = 274;
constexpr std::uint32_t Right = 275;
constexpr std::uint32_t Left = 276;
constexpr std::uint32_t Insert = 277;
constexpr std::uint32_t Home = 278;
constexpr std::uint32_t End = 279;
constexpr std::uint32_t PageUp = 280;
constexpr std::uint32_t PageDown = 281;
constexpr std::uint32_t F1 = 282;  // F1..F15 = 282..296
constexpr std::uint32_t F11 = 292;
constexpr std::uint32_t F12 = 293;
constexpr std::uint32_t F15 = 296;
constexpr std::uint32_t NumLock = 300;
constexpr std::uint32_t CapsLock = 301;
constexpr std::uint32_t ScrollLock = 302;
constexpr std::uint32_t RightShift = 303;
constexpr std::uint32_t LeftShift = 304;
constexpr std::uint32_t RightCtrl = 305;
constexpr std::uint32_t LeftCtrl = 306;
constexpr std::uint32_t RightAlt = 307;
constexpr std::uint32_t LeftAlt = 308;
constexpr std::uint32_t RightMeta = 309;
constexpr std::uint32_t LeftMeta = 310;
constexpr std::uint32_t LeftSuper = 311;
constexpr std::uint32_t RightSuper = 312;
constexpr std::uint32_t Mode = 313;
constexpr std::uint32_t Compose = 314;
constexpr std::uint32_t Help = 315;
constexpr std::uint32_t Print = 316;
constexpr std::uint32_t SysReq = 317;
constexpr std::uint32_t Break = 318;
constexpr std::uint32_t Menu = 319;
constexpr std::uint32_t Power = 320;
constexpr std::uint32_t Euro = 321;
constexpr std::uint32_t Undo = 322;
constexpr std::uint32_t Last = 323;  // one past the highest key number
}  // namespace keys

// Modifier bits.
namespace mods {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t LeftShift = 0x0001;
constexpr std::uint32_t RightShift = 0x0002;
constexpr std::uint32_t LeftCtrl = 0x0040;
constexpr std::uint32_t RightCtrl = 0x0080;
constexpr std::uint32_t LeftAlt = 0x0100;
constexpr std::uint32_t RightAlt = 0x0200;
constexpr std::uint32_t LeftMeta = 0x0400;
constexpr std::uint32_t RightMeta = 0x0800;
constexpr std::uint32_t Num = 0x1000;
constexpr std::uint32_t Caps = 0x2000;
constexpr std::uint32_t Mode = 0x4000;
}  // namespace mods

struct KeySym {
  std::uint8_t scancode;
  std::uint8_t pad[3];
  std::uint32_t sym;      // key number (keys::)
  std::uint32_t mod;      // modifier bits (mods::)
  std::uint16_t unicode;  // typed character (UCS-2) of a key press, 0 when none
  std::uint8_t pad2[2];
};
static_assert(sizeof(KeySym) == 16);

struct KeyEventRecord {  // KeyDown, KeyUp
  std::uint8_t type;
  std::uint8_t which;  // keyboard device
  std::uint8_t state;  // Pressed / Released
  std::uint8_t pad;
  KeySym keysym;
};
static_assert(sizeof(KeyEventRecord) == 20);
static_assert(offsetof(KeyEventRecord, keysym) == 4);

struct MouseButtonRecord {  // MouseButtonDown, MouseButtonUp
  std::uint8_t type;
  std::uint8_t which;   // mouse index
  std::uint8_t button;  // media_event::Button...
  std::uint8_t state;
  std::uint16_t x, y;  // window pixels, y counted from the top
};
static_assert(sizeof(MouseButtonRecord) == 8);

struct MouseMotionRecord {  // MouseMotion
  std::uint8_t type;
  std::uint8_t which;
  std::uint8_t state;  // held buttons, media_event::buttonMask
  std::uint8_t pad;
  std::uint16_t x, y;
  std::int16_t xrel, yrel;
};
static_assert(sizeof(MouseMotionRecord) == 12);

struct JoyAxisRecord {  // JoyAxisMotion
  std::uint8_t type;
  std::uint8_t which;  // joystick index
  std::uint8_t axis;
  std::uint8_t pad;    // where the axis rests (axis_rest::); 1.2 left it 0, as old bindings still hold it
  std::int16_t value;  // -32768 .. 32767
};
static_assert(sizeof(JoyAxisRecord) == 6);

// Where an axis rests, in its record's padding byte: a trigger rests at an end of its travel and reads as pressed
// only past the middle. The edge sets it from SDL's initial axis state; a learnt binding keeps it.
namespace axis_rest {
constexpr std::uint8_t Centre = 0;
constexpr std::uint8_t Low = 1;   // rests at -32768
constexpr std::uint8_t High = 2;  // rests at 32767
}  // namespace axis_rest

struct JoyBallRecord {  // JoyBallMotion
  std::uint8_t type;
  std::uint8_t which;
  std::uint8_t ball;
  std::uint8_t pad;
  std::int16_t xrel, yrel;
};

struct JoyHatRecord {  // JoyHatMotion
  std::uint8_t type;
  std::uint8_t which;
  std::uint8_t hat;
  std::uint8_t value;     // hat bits: 1 up, 2 right, 4 down, 8 left (a diagonal has two)
  std::uint8_t previous;  // the hat's bits before this event (the edge keeps them), so a change says what moved
};

namespace hat {
constexpr std::uint8_t Up = 1, Right = 2, Down = 4, Left = 8;
}

// The buttons and axes of a recognised pad, as the game-controller mappings name them.
namespace pad {
enum Button : std::uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  ButtonCount
};
enum Axis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, AxisCount };
// A stick direction or a trigger counts as pressed past half its travel and as let go within a quarter of it.
constexpr int kPressedPast = 16384;
constexpr int kReleasedWithin = 8192;
}  // namespace pad

struct PadRecord {  // PadButtonDown, PadButtonUp, PadAxisMotion, PadAdded, PadRemoved
  std::uint8_t type;
  std::uint8_t which;    // joystick index of the pad's raw events
  std::uint8_t number;   // the pad's number among the recognised pads (0 = the first), kMaxPads when it has none
  std::uint8_t control;  // pad::Button or pad::Axis
  std::int16_t value;    // an axis: -32768 .. 32767 (triggers 0 .. 32767); a button: 1 pressed, 0 released
};
static_assert(sizeof(PadRecord) == 6);

struct JoyButtonRecord {  // JoyButtonDown, JoyButtonUp
  std::uint8_t type;
  std::uint8_t which;
  std::uint8_t button;
  std::uint8_t state;
};
static_assert(sizeof(JoyButtonRecord) == 4);

struct ActiveEventRecord {  // ActiveEvent: focus gained (gain 1) or lost (0)
  std::uint8_t type;
  std::uint8_t gain;
  std::uint8_t state;  // media_event::App...
};

struct ResizeRecord {  // VideoResize
  std::uint8_t type;
  std::uint8_t pad[3];
  std::int32_t w, h;
};

// One incoming event; `type` selects the member that carries meaning, and every member begins with it.
// `bytes` comes first so that `MediaEvent e{}` zeroes the whole record.
union MediaEvent {
  std::uint8_t bytes[20];
  std::uint8_t type;
  ActiveEventRecord active;
  KeyEventRecord key;
  MouseMotionRecord motion;
  MouseButtonRecord button;
  JoyAxisRecord jaxis;
  JoyBallRecord jball;
  JoyHatRecord jhat;
  JoyButtonRecord jbutton;
  PadRecord pad;
  ResizeRecord resize;
};
static_assert(sizeof(MediaEvent) == 20);

// A recognised pad's button or axis event (not its coming and going).
inline bool isPadControlEvent(const MediaEvent& e) {
  return e.type == media_event::PadButtonDown || e.type == media_event::PadButtonUp ||
         e.type == media_event::PadAxisMotion;
}

// A key event the edge made from a recognised pad for the menus (see media_event::PadKeys).
inline bool madeByPad(const MediaEvent& e) {
  return (e.type == media_event::KeyDown || e.type == media_event::KeyUp) && (e.key.which & media_event::PadKeys) != 0;
}
