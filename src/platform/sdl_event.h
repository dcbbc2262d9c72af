#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "stored/media_event.h"
#include "stored/repeat_timer.h"

class JoystickList;

// Whether the system asked the process to end (SIGTERM, SIGINT: SDL turns them into its quit event) while no window
// of the game reads the queue, as during the first-start window. The quit event stays queued for whoever reads next.
bool quitRequested();

// The one place where SDL2 events become the program's own 1.2-layout event record (input/media_event.h), with
// the 1.2 event types, key numbers, modifier bits and mouse buttons that the stored bindings use.
//
// SDL2 delivers the typed character of a key press as a separate text event right after the key event; the
// edge holds a key press back until it knows whether text follows, and then hands it on with the character in
// its unicode field, as the 1.2 key event carried it. Call finish() after the last event of a poll (poll() does
// that itself) so that a key press without text is not held over to the next frame.
//
// A recognised pad (JoystickList::recognised) sends, beside its raw joystick events, its game-controller events as
// the program's pad events (media_event::PadButtonDown, PadAxisMotion, ...; PadAdded and PadRemoved when it comes
// and goes), and for the menus the keys they stand for: the D-pad and the left stick the arrow keys (the stick past
// half its travel, repeated while it is held there like a key with auto-repeat: kStickRepeatDelayMs, then every
// kStickRepeatMs), A Return, B and Start Escape. Those keys carry media_event::PadKeys in their keyboard number.
// A hat event carries the hat's bits before it, an axis event where its axis rests (axis_rest::).
class SdlEventEdge {
 public:
  // Joystick events name their device by SDL2 instance id; with a list the edge turns that into the device's
  // place in the list (the 1.2 joystick number). Without one, or for an unknown id, the id itself is used. With a
  // list, pads plugged in or out open or close in it (they produce no program event; see JoystickList::changes).
  void useJoysticks(JoystickList* list) { _joysticks = list; }

  // Appends the program events for one SDL2 event (none, one, or a press and release per wheel step).
  void translate(const SDL_Event& event, std::vector<MediaEvent>& out);
  // Hands on a key press still waiting for its text.
  void finish(std::vector<MediaEvent>& out);

  // Pumps SDL's queue: the next program event, or false when the queue is empty.
  bool poll(MediaEvent& out);

  // The repeats of the stick directions held past half their travel that are due at `nowMs` (poll calls it with
  // SDL's clock).
  void repeatStick(std::uint32_t nowMs, std::vector<MediaEvent>& out);
  static constexpr float kStickRepeatDelayMs = 400;
  static constexpr float kStickRepeatMs = 120;

 private:
  void flushPending(std::vector<MediaEvent>& out);
  void text(const char* utf8, std::vector<MediaEvent>& out);
  std::uint8_t joystickIndex(SDL_JoystickID id) const;
  void padEvent(std::uint8_t type, SDL_JoystickID id, std::uint8_t control, int value, std::vector<MediaEvent>& out);
  void stickMoved(std::uint8_t pad, int axis, int value, std::vector<MediaEvent>& out);

  // Per pad number: the arrow key each stick axis holds (0: none) and its repeat.
  struct Stick {
    std::uint32_t key[2] = {0, 0};
    RepeatTimer repeat[2] = {};
  };
  std::array<Stick, media_event::kMaxPads> _sticks{};
  std::map<std::pair<SDL_JoystickID, std::uint8_t>, std::uint8_t> _hats;  // each hat's bits as last seen

  JoystickList* _joysticks = nullptr;
  bool _hasPending = false;
  MediaEvent _pending{};
  bool _dropNextText = false;  // the text of a key repeat we dropped
  std::uint16_t _mouseX = 0, _mouseY = 0;
  std::deque<MediaEvent> _queue;
  std::vector<MediaEvent> _scratch;
};

// SDL2 key code to 1.2 key number (0 for a key 1.2 had no number for).
std::uint32_t keyFromSdl(SDL_Keycode key);
// SDL2 modifier bits to 1.2 modifier bits.
std::uint32_t modsFromSdl(std::uint16_t mod);
// SDL2 mouse button to 1.2 button (X1 and X2 become 6 and 7; 4 and 5 are the wheel in 1.2).
std::uint8_t buttonFromSdl(std::uint8_t button);
