#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl_event.h"
#include "settings/window_geometry.h"
#include "stored/media_event.h"

// The game window with its OpenGL context (SDL2). It keeps the window's geometry, turns the few window-level
// events (Escape, close, resize) into state, pumps events through the SDL edge (platform/sdl_event.h) and offers
// a default GL set-up. Events reach handle_event in the program's own 1.2-layout record.
class Sdl_Gl_Window {
 public:
  // x = y = 0 centres the window; a width or height of 0 takes the default size (85 % of the desktop), and so
  // does a size larger than the desktop (windowSizeAtCreation, with a log line).
  Sdl_Gl_Window(int x, int y, int width, int height, const std::string& title, bool fullscreen);
  virtual ~Sdl_Gl_Window();
  Sdl_Gl_Window(const Sdl_Gl_Window&) = delete;
  Sdl_Gl_Window& operator=(const Sdl_Gl_Window&) = delete;

  virtual void on_draw() {}
  virtual void handle_event(MediaEvent& event);
  // Hands every pending event to handle_event; false once the window is to close.
  virtual bool poll_events();
  virtual void init_gl_defaults();

  void swap_buffers();
  void set_caption(const std::string& caption);
  // Carries out a resize to (w, h), raised to at least 200 x 200.
  void resize(int w, int h);
  bool input_grabbed() const;
  // Minimised or hidden (unmapped): nothing drawn would be seen.
  bool out_of_sight() const;
  // The refresh rate of the window's display in Hz; 0 when the display reports none.
  int refresh_rate() const;
  void grab_input(bool on);
  // Switches between the window and desktop fullscreen (borderless, the size of the screen) in place: the GL context
  // and everything loaded into it stay. Leaving it, the window gets its windowed size back. False, with a log line,
  // when the display refuses.
  bool set_desktop_fullscreen(bool on);
  // Takes over the window's size when it changed without a resize event (a window manager carrying out a switch
  // to or from fullscreen): the new size needs a new GL set-up, like a resize.
  void sync_size();

  // The drawable size in pixels, whether the window is in fullscreen, and whether it was asked to close.
  int window_width() const { return width; }
  int window_height() const { return height; }
  bool in_fullscreen() const { return fullscreen; }
  bool quitting() const { return quit_requested; }

 protected:
  int x = 0, y = 0;
  int width = 0, height = 0;
  std::string title;
  int desktopWidth = 0, desktopHeight = 0;
  bool fullscreen = false;
  int bitsPerPixel = 0;
  bool gl_ready = false;
  std::uint32_t videoFlags = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool quit_requested = false;
  MediaEvent event{};
  SdlEventEdge edge;  // SDL2 events in, the program's own records out
};

// A resize event's size raised to the least the window takes (200 x 200), as the window and everyone after it see it.
void raiseResizeEvent(MediaEvent& event);

// Adds the GL convention for events: y counts upwards from the bottom while the event is handled.
class Sdl_Glm : public Sdl_Gl_Window {
 public:
  using Sdl_Gl_Window::Sdl_Gl_Window;
  void handle_event(MediaEvent& event) override;

  // Replaces a mouse event's y by height - y - 1 and returns the original (for restore_y).
  int flip_y(MediaEvent& event) const;
  static void restore_y(MediaEvent& event, int originalY);
};

// The full-screen modes of the first display as SDL lists them (a size once per refresh rate and pixel format);
// empty when video is not running.
std::vector<WindowSize> fullscreenModes();
