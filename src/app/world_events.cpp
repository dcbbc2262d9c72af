// WORLD::handle_event: one incoming event through the event stages, in order.
#include "app/world.h"
#include "render/picking.h"
#include "render/scene.h"
#include "stored/options.h"

namespace {
// A mouse event in the 2D layer's units (window pixels / scale), as the menus, the highscore view and the screens lay
// themselves out.
MediaEvent inUiUnits(MediaEvent e, float scale) {
  if (scale == 1.0f) return e;
  auto to = [scale](auto v) { return static_cast<decltype(v)>(static_cast<float>(v) / scale); };
  if (e.type == media_event::MouseMotion) {
    e.motion.x = to(e.motion.x);
    e.motion.y = to(e.motion.y);
    e.motion.xrel = to(e.motion.xrel);
    e.motion.yrel = to(e.motion.yrel);
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    e.button.x = to(e.button.x);
    e.button.y = to(e.button.y);
  }
  return e;
}
}  // namespace

void WORLD::handle_event(MediaEvent& e) {
  // The window and the 2D stages count y upwards, as they draw; the rest sees the event as it came.
  const int y = flip_y(e);
  const bool windowTookIt = event_window(e);
  const MediaEvent upwards = inUiUnits(e, ui_size().scale);
  restore_y(e, y);
  if (windowTookIt) return;
  if (event_menu_system(upwards)) {
    // An open dialog takes every event, but the camera, fullscreen and recording keys (F1 .. F4, F11, F12) work over
    // it too.
    if (is_hot_key(e)) event_hot_keys(e);
    return;
  }
  if (event_highscore_view(upwards)) return;
  if (event_screens(upwards)) return;
  if (event_hot_keys(e)) return;
  if (event_camera(e)) return;
  event_game(e);
}

// First: closing and resizing must work whatever else holds the input.
bool WORLD::event_window(MediaEvent& upwards) {
  Sdl_Gl_Window::handle_event(upwards);
  return stages.offer(EventStage::Window, upwards);
}

// The window's menus see every event before anything in the scene does.
// An open dialog takes every event; the menu tree takes the pointer (and while the screens are hidden, keys too).
bool WORLD::event_menu_system(const MediaEvent& upwards) {
  // Only an open dialog comes before the highscore view; while the view shows, the menu tree waits.
  const bool viewFirst = highscores && highscores->shown() && !menus.system.has_dialog();
  if (resources_loaded && !viewFirst && menus.take_menu_event(upwards)) return true;
  return stages.offer(EventStage::MenuSystem, upwards);
}

// An open highscore view takes every event alone.
bool WORLD::event_highscore_view(const MediaEvent& upwards) { return stages.offer(EventStage::HighscoreView, upwards); }

// The screens handle the event while they show (the keys are theirs); they do not stop it here, so camera keys
// still work.
bool WORLD::event_screens(const MediaEvent& upwards) {
  if (resources_loaded) menus.take_screen_event(upwards);
  return stages.offer(EventStage::Screens, upwards);
}

bool WORLD::game_takes_keys() const {
  const GameSession& session = runner.session();
  return !menus.screens.visible && !start_menu_mode && session.running && !session.paused && !session.arena.gameOver;
}

bool WORLD::is_hot_key(const MediaEvent& e) {
  if (e.type != media_event::KeyDown && e.type != media_event::KeyUp) return false;
  const std::uint32_t k = e.key.keysym.sym;
  return (k >= keys::F1 && k <= keys::F1 + 3) || k == keys::F11 || k == keys::F12;
}

// Keys outside the bindings (F11, camera choice, F12), before the camera itself sees them.
bool WORLD::event_hot_keys(const MediaEvent& e) { return stages.offer(EventStage::HotKeys, e); }

// The free cameras steer with keys and the mouse, also behind the menus.
bool WORLD::event_camera(const MediaEvent& e) { return stages.offer(EventStage::Camera, e); }

// Last: the game's input path, unless the screens own the input or the start menu shows its demo.
bool WORLD::event_game(const MediaEvent& e) {
  const bool gameOwnsInput = !menus.screens.visible;
  if (gameOwnsInput) {
    if (e.type == media_event::Quit) quit_requested = true;
    if (!start_menu_mode) {
      apply_input_reply(runner.event(e, clockMs()));
      queue_mouse_event(e);
    }
  }
  if (e.type == media_event::MouseMotion) {
    pointerX = e.motion.x;
    pointerY = e.motion.y;
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    pointerX = e.button.x;
    pointerY = e.button.y;
  }
  return gameOwnsInput && stages.offer(EventStage::Game, e);
}

void WORLD::apply_input_reply(GameInputReply reply) {
  switch (reply) {
    case GameInputReply::None:
      break;
    case GameInputReply::Paused:
      grab_input(false);
      break;
    case GameInputReply::PausedToMenu:
      grab_input(false);
      menus.show_for_resume();
      break;
    case GameInputReply::Resumed:
      if (options.grabInput) grab_input(true);
      break;
    case GameInputReply::ToStartMenu:
      menus.show_start_menu();
      break;
  }
}

MousePointer WORLD::pointer_at(int x, int yFromTop) const {
  MousePointer p;
  p.x = x;
  p.y = yFromTop;
  CellPick cell{};
  const Arena& arena = runner.session().arena;
  if (cellAtWindowPoint(x, yFromTop, lastModelview, lastProjection, lastViewport, arena.columns, arena.rows, cell))
    p.cell = GridPoint{cell.column, cell.row};
  return p;
}

// The mouse event with the cell under the pointer (found with the last drawn view), for the runner's next step.
void WORLD::queue_mouse_event(const MediaEvent& e) {
  MouseEvent m;
  if (e.type == media_event::MouseMotion) {
    m.type = MouseEventType::Motion;
    m.leftHeld = (e.motion.state & media_event::buttonMask(media_event::ButtonLeft)) != 0;
    m.pointer = pointer_at(e.motion.x, e.motion.y);
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    m.type = e.type == media_event::MouseButtonDown ? MouseEventType::ButtonDown : MouseEventType::ButtonUp;
    switch (e.button.button) {
      case media_event::ButtonLeft:
        m.button = MouseButton::Left;
        break;
      case media_event::ButtonMiddle:
        m.button = MouseButton::Middle;
        break;
      case media_event::ButtonRight:
        m.button = MouseButton::Right;
        break;
      case media_event::ButtonWheelUp:
        m.button = MouseButton::WheelUp;
        break;
      case media_event::ButtonWheelDown:
        m.button = MouseButton::WheelDown;
        break;
      default:
        return;
    }
    m.pointer = pointer_at(e.button.x, e.button.y);
  } else {
    return;
  }
  runner.mouse(m);
}
