/*
 * Opens an SDL window with an OpenGL context and keeps its size, fullscreen and quit state in step
 * with the events it receives. poll_events drains the edge one record at a time into the virtual
 * handle_event, then compares the stored size with SDL's. Resizes that go through resize or
 * sync_size clear gl_ready, which marks the GL set-up as stale. Sdl_Glm wraps the same handling in
 * a temporary flip of the mouse's y. When video cannot start, the object exists without a window,
 * so methods that use the window test it for null first.
 */
#include "platform/sdl_gl_window.h"

#include <cstdlib>

#include "s/log.h"
#include "settings/window_geometry.h"

#include <GL/glew.h>
#include <GL/glu.h>

Sdl_Gl_Window::Sdl_Gl_Window(int px, int py, int w, int h, const std::string& t, bool full) : fullscreen(full) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      logError("\nCouldn't initialize SDL:", SDL_GetError());
      quit_requested = true;
      return;
    }
  }
  SDL_DisplayMode desktop{};
  // Without a readable desktop mode the size decision still needs a desktop to work from, so 1024
  // x 768 is assumed.
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    desktop.w = 1024;
    desktop.h = 768;
  }
  logInfo("\ncurrent desktop resolution:", desktop.w, "x", desktop.h);
  desktopWidth = desktop.w;
  desktopHeight = desktop.h;
  x = px;
  y = py;
  const WindowSizeDecision size = windowSizeAtCreation(w, h, desktopWidth, desktopHeight);
  if (size.repaired)
    logError("\nstored window size ", w, "x", h, " does not fit the desktop, using ", size.size.width, "x",
             size.size.height);
  width = size.size.width;
  height = size.size.height;
  title = t;
  videoFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
  // GL attributes only affect windows created after they are set, so these come before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // Both non-zero: a remembered position; otherwise the window is centred.
  const int posX = (x != 0 && y != 0) ? x : SDL_WINDOWPOS_CENTERED;
  const int posY = (x != 0 && y != 0) ? y : SDL_WINDOWPOS_CENTERED;
  window = SDL_CreateWindow(title.c_str(), posX, posY, width, height, videoFlags);
  if (window != nullptr) context = SDL_GL_CreateContext(window);
  if (window == nullptr || context == nullptr) {
    logError("\nsetting Video mode failed:", SDL_GetError());
    // std::exit does not run this object's destructor, so the log is flushed and SDL shut down by
    // hand.
    logFlush();
    SDL_Quit();
    std::exit(1);
  }
  SDL_SetWindowMinimumSize(window, 200, 200);
  SDL_GL_GetDrawableSize(window, &width, &height);
  logInfo("\nWindow successfully created. Resolution: ", width, "x", height);
  if (x == 0 && y == 0) {
    // The WindowSize here carries a position: width is x, height is y.
    const WindowSize pos = centredPosition(width, height, desktopWidth, desktopHeight);
    x = pos.width;
    y = pos.height;
  }
}

Sdl_Gl_Window::~Sdl_Gl_Window() {
  // The context goes before the window it was created for.
  if (context != nullptr) SDL_GL_DeleteContext(context);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Sdl_Gl_Window::swap_buffers() {
  if (window != nullptr) SDL_GL_SwapWindow(window);
}

void Sdl_Gl_Window::set_caption(const std::string& caption) {
  if (window != nullptr) SDL_SetWindowTitle(window, caption.c_str());
}

bool Sdl_Gl_Window::input_grabbed() const { return window != nullptr && SDL_GetWindowGrab(window) == SDL_TRUE; }

void Sdl_Gl_Window::grab_input(bool on) {
  if (window == nullptr) return;
  SDL_SetWindowGrab(window, on ? SDL_TRUE : SDL_FALSE);
  // The cursor is hidden exactly while input is grabbed, so releasing the grab also brings it
  // back.
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

void Sdl_Gl_Window::resize(int w, int h) {
  const WindowSize s = resizeFloor(w, h);
  logInfo("\ntrying to resize to: ", s.width, "x", s.height);
  if (window == nullptr) return;
  int cw = 0, ch = 0;
  SDL_GetWindowSize(window, &cw, &ch);
  // A resize event often reports a size the window already has; asking SDL again only when it
  // differs avoids a needless request. The stored size and gl_ready are updated either way.
  if (cw != s.width || ch != s.height) SDL_SetWindowSize(window, s.width, s.height);
  width = s.width;
  height = s.height;
  gl_ready = false;
}

// Each side is raised on its own: 150 x 300 becomes 200 x 300. Events of other types are left
// untouched.
void raiseResizeEvent(MediaEvent& e) {
  if (e.type != media_event::VideoResize) return;
  const WindowSize s = resizeFloor(e.resize.w, e.resize.h);
  e.resize.w = s.width;
  e.resize.h = s.height;
}

void Sdl_Gl_Window::handle_event(MediaEvent& e) {
  switch (e.type) {
    case media_event::KeyDown:
      // Escape only releases the grab; the record is not altered or consumed.
      if (e.key.keysym.sym == keys::Escape && input_grabbed()) grab_input(false);
      break;
    case media_event::Quit: quit_requested = true; break;
    case media_event::VideoResize:
      // The event itself carries the raised size on, as the menus and the game see it.
      raiseResizeEvent(e);
      resize(e.resize.w, e.resize.h);
      break;
    default: break;
  }
}

bool Sdl_Gl_Window::poll_events() {
  while (edge.poll(event)) handle_event(event);
  // Runs after the queue is empty, so resize events have already been applied and only a change
  // that came without one is left to find.
  sync_size();
  return !quit_requested;
}

bool Sdl_Gl_Window::set_desktop_fullscreen(bool on) {
  if (window == nullptr) return false;
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logError("\ncould not switch ", on ? "to fullscreen: " : "back to the window: ", SDL_GetError());
    return false;
  }
  // Set only after SDL accepted the switch, so a refusal leaves the old state standing.
  fullscreen = on;
  logInfo(on ? "\nfullscreen at the desktop's size" : "\nback in the window");
  sync_size();
  return true;
}

void Sdl_Gl_Window::sync_size() {
  if (window == nullptr) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // An unchanged size returns here, otherwise every poll would mark the GL set-up stale.
  if (w <= 0 || h <= 0 || (w == width && h == height)) return;
  logInfo("\nwindow size now ", w, "x", h);
  width = w;
  height = h;
  gl_ready = false;
}

void Sdl_Gl_Window::init_gl_defaults() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, width, height);
  // The height is replaced by 1 when it is zero, which keeps the aspect ratio from dividing by
  // zero.
  gluPerspective(60.0, static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1), 0.1, 300.0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glShadeModel(GL_SMOOTH);
  // Normals are rescaled to unit length after the modelview transform, so scaled models keep
  // correct lighting.
  glEnable(GL_NORMALIZE);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// With a height of 600, y 0 becomes 599 and y 599 becomes 0. Events without a mouse position
// return 0, which restore_y ignores for those types.
int Sdl_Glm::flip_y(MediaEvent& e) const {
  switch (e.type) {
    case media_event::MouseMotion: {
      const int old = e.motion.y;
      e.motion.y = static_cast<std::uint16_t>(height - old - 1);
      return old;
    }
    case media_event::MouseButtonDown:
    case media_event::MouseButtonUp: {
      const int old = e.button.y;
      e.button.y = static_cast<std::uint16_t>(height - old - 1);
      return old;
    }
    default: return 0;
  }
}

void Sdl_Glm::restore_y(MediaEvent& e, int originalY) {
  switch (e.type) {
    case media_event::MouseMotion: e.motion.y = static_cast<std::uint16_t>(originalY); break;
    case media_event::MouseButtonDown:
    case media_event::MouseButtonUp: e.button.y = static_cast<std::uint16_t>(originalY); break;
    default: break;
  }
}

void Sdl_Glm::handle_event(MediaEvent& e) {
  const int old = flip_y(e);
  Sdl_Gl_Window::handle_event(e);
  // Puts back the saved y rather than flipping again, so the caller gets its record back in
  // top-down coordinates.
  restore_y(e, old);
}

std::vector<WindowSize> fullscreenModes() {
  std::vector<WindowSize> modes;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return modes;
  // A negative count, SDL's error result, skips the loop and gives an empty list.
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    modes.push_back(WindowSize{m.w, m.h});
  }
  return modes;
}

bool Sdl_Gl_Window::out_of_sight() const {
  if (window == nullptr) return false;
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

int Sdl_Gl_Window::refresh_rate() const {
  SDL_DisplayMode mode{};
  if (window == nullptr || SDL_GetWindowDisplayMode(window, &mode) != 0) return 0;
  return mode.refresh_rate;
}
