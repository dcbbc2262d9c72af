#pragma once
// A gamepad made with SDL's virtual joysticks, recognised through a mapping added for its GUID (with its D-pad on
// hat 0), for the tests that play with a pad in-process.
#include <SDL.h>

#include <string>

struct VirtualPad {
  SDL_JoystickID id = -1;  // device indices move when another pad goes; the instance id stays
  std::string mapping;

  // Attaches a pad named `name` (6 axes: sticks, then the triggers 4 and 5; 11 buttons; 1 hat). With `mapped`, a
  // mapping for its GUID is added first, so the list opens it as a recognised pad.
  explicit VirtualPad(const char* name = "Cubelune test pad", bool mapped = true) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 11;
    desc.nhats = 1;
    desc.name = name;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) return;
    id = SDL_JoystickGetDeviceInstanceID(device);
    // Without the name's CRC in bytes 2 and 3, as mapping files write GUIDs: with it, the automatic mapping SDL made
    // for the pad when it was attached keeps winning (SDL 2.26).
    SDL_JoystickGUID g = SDL_JoystickGetDeviceGUID(device);
    g.data[2] = g.data[3] = 0;
    char guid[64];
    SDL_JoystickGetGUIDString(g, guid, sizeof guid);
    mapping = std::string(guid) + "," + name +
              ",a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,leftshoulder:b9,"
              "rightshoulder:b10,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,rightx:a2,"
              "righty:a3,lefttrigger:a4,righttrigger:a5,";
    if (mapped) SDL_GameControllerAddMapping(mapping.c_str());
  }
  bool attached() const { return id >= 0; }
  // The handle the game's joystick list opened.
  SDL_Joystick* handle() const { return SDL_JoystickFromInstanceID(id); }
  void button(int b, bool down) const {
    SDL_JoystickSetVirtualButton(handle(), b, down ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickUpdate();
  }
  void hat(Uint8 value) const {
    SDL_JoystickSetVirtualHat(handle(), 0, value);
    SDL_JoystickUpdate();
  }
  void axis(int a, Sint16 value) const {
    SDL_JoystickSetVirtualAxis(handle(), a, value);
    SDL_JoystickUpdate();
  }
  void detach() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    id = -1;
  }
};

// Virtual pads send their events whether or not a window has the focus (the offscreen window never has it).
inline void allowPadEventsInBackground() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); }
