/*
 * Starts SDL's video and then looks at the driver SDL picked, since a successful start does not
 * prove that a window would be visible. checkDisplay wraps this test and turns its reason into one
 * error line.
 */
#include "platform/display_check.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "s/log.h"

namespace {

// Case is ignored: SDL_VIDEODRIVER=Dummy also counts as asking for the dummy driver.
bool requested(const char* driver) {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted != nullptr && SDL_strcasecmp(wanted, driver) == 0;
}

// A variable that is set but empty is reported as not set too.
const char* orNone(const char* value) { return value != nullptr && *value != '\0' ? value : "not set"; }

}  // namespace

bool displayAvailable(std::string& reason) {
  // Video that already runs is not started again, but its driver is still checked below.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = std::string("no video driver could start (") + SDL_GetError() + "; DISPLAY is " +
             orNone(std::getenv("DISPLAY")) + ", WAYLAND_DISPLAY is " + orNone(std::getenv("WAYLAND_DISPLAY")) + ")";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  for (const char* invisible : {"offscreen", "dummy"}) {
    if (driver != nullptr && std::strcmp(driver, invisible) == 0 && !requested(invisible)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      reason = std::string("no display to open a window on (DISPLAY is ") + orNone(std::getenv("DISPLAY")) +
               ", WAYLAND_DISPLAY is " + orNone(std::getenv("WAYLAND_DISPLAY")) + ")";
      return false;
    }
  }
  return true;
}

bool checkDisplay() {
  std::string reason;
  if (displayAvailable(reason)) return true;
  logError("\nno display: ", reason,
           ". Start the game from a desktop session; to run it without a screen, set SDL_VIDEODRIVER=offscreen.");
  return false;
}
