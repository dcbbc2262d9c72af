// WORLD::handle_event: one incoming event through the event stages, in order.
#include "app/world.h"
#include "fx/popups.h"
#include "input/pad_table.h"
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
  // Whatever an event changes (a pointer over a menu, an uncovered window) is drawn in the next frame.
  _eventSinceShown = true;
  // The edge sends a pad's event, then the menu keys it stands for. When the game took the pad's event (its table,
  // Start as Escape: event_game says so), those keys go nowhere: one press acts once.
  if (isPadControlEvent(e))
    _padKeysToGame = false;
  else if (madeByPad(e) && _padKeysToGame)
    return;
  if (e.type == media_event::PadAdded || e.type == media_event::PadRemoved) announce_pad(e);
  raiseResizeEvent(e);
  // The window and the 2D stages count y upwards, as they draw; the rest sees the event as it came.
  const int y = flip_y(e);
  const bool windowTookIt = _stages.offer(EventStage::Window, e);
  const MediaEvent upwards = inUiUnits(e, ui_size().scale);
  restore_y(e, y);
  if (windowTookIt) return;
  if (_stages.offer(EventStage::MenuSystem, upwards)) {
    // An open dialog takes every event, but the camera, fullscreen and recording keys (F1 .. F4, F11, F12) work over
    // it too.
    if (is_hot_key(e)) _stages.offer(EventStage::HotKeys, e);
    return;
  }
  if (_stages.offer(EventStage::HighscoreView, upwards)) return;
  if (_stages.offer(EventStage::Screens, upwards)) return;
  // Keys outside the bindings (F11, camera choice, F12), before the camera itself sees them.
  if (_stages.offer(EventStage::HotKeys, e)) return;
  // The free cameras steer with keys and the mouse, also behind the menus.
  if (_stages.offer(EventStage::Camera, e)) return;
  _stages.offer(EventStage::Game, e);
}

// "gamepad connected: player 2" in the middle of the window for three seconds.
void WORLD::announce_pad(const MediaEvent& e) {
  std::string text = e.type == media_event::PadAdded ? "gamepad connected" : "gamepad lost";
  const int player = padPlayer(_options, e.pad.which, e.pad.number);
  if (player >= 0) text += ": player " + std::to_string(player + 1);
  add_popup(_popups, width / 2.0f, height / 2.0f, 0, 20, text, 3.0f, true);
}

bool WORLD::poll_events() {
  const bool open = Sdl_Glm::poll_events();
  // What the events changed (the window's size, the menus, the options) is settled before the next frame is drawn.
  ready_context();
  lay_out();
  return open;
}

// The window's menus see every event before anything in the scene does.
// An open dialog takes every event; the menu tree takes the pointer (and while the screens are hidden, keys too).
bool WORLD::event_menu_system(const MediaEvent& upwards) {
  // Only an open dialog comes before the highscore view; while the view shows, the menu tree waits.
  const bool viewFirst = _highscores && _highscores->shown() && !_menus.system.has_dialog();
  return _resourcesLoaded && !viewFirst && _menus.take_menu_event(upwards);
}

// The screens handle the event while they show (the keys are theirs); they do not stop it here, so camera keys
// still work.
bool WORLD::event_screens(const MediaEvent& upwards) {
  if (_resourcesLoaded) _menus.take_screen_event(upwards);
  return false;
}

bool WORLD::game_takes_keys() const {
  const GameSession& session = _runner.session();
  return !_menus.screens.visible && !_startMenuMode && session.running && !session.paused && !session.arena.gameOver;
}

bool WORLD::is_hot_key(const MediaEvent& e) {
  if (e.type != media_event::KeyDown && e.type != media_event::KeyUp) return false;
  const std::uint32_t k = e.key.keysym.sym;
  return (k >= keys::F1 && k <= keys::F1 + 3) || k == keys::F11 || k == keys::F12;
}

// Last: the game's input path, unless the screens own the input or the start menu shows its demo; the pointer is
// followed whoever holds the input.
bool WORLD::event_game(const MediaEvent& e) {
  const bool gameOwnsInput = !_menus.screens.visible;
  if (gameOwnsInput) {
    if (e.type == media_event::Quit) quit_requested = true;
    if (!_startMenuMode) {
      if (isPadControlEvent(e)) _padKeysToGame = true;
      apply_input_reply(_runner.event(e, clockMs()));
      queue_mouse_event(e);
    }
  }
  if (e.type == media_event::MouseMotion) {
    _pointerX = e.motion.x;
    _pointerY = e.motion.y;
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    _pointerX = e.button.x;
    _pointerY = e.button.y;
  }
  return false;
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
      _menus.show_for_resume();
      break;
    case GameInputReply::Resumed:
      if (_options.grabInput) grab_input(true);
      break;
    case GameInputReply::ToStartMenu:
      _menus.show_start_menu();
      break;
  }
}

MousePointer WORLD::pointer_at(int x, int yFromTop) const {
  MousePointer p;
  p.x = x;
  p.y = yFromTop;
  CellPick cell{};
  const Arena& arena = _runner.session().arena;
  if (cellAtWindowPoint(x, yFromTop, _view.modelview, _view.projection, _view.viewport, arena.columns, arena.rows,
                        cell))
    p.cell = GridPoint{cell.column, cell.row};
  return p;
}

// The mouse event with the cell under the pointer (found with the view of the next frame), for the runner's next step.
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
  _runner.mouse(m);
}
