// WORLD::physics_step: one step of physics_dt seconds through the step stages, in order (StepStage), and WORLD's
// own parts in them.
#include "app/world.h"
#include "fx/physics_dt.h"

// The title first, so that a title fading out with a new game is already moving in the step that starts it; the
// highscore view before the menus (it is drawn over them while open); the menus before the game, so that a menu
// choice made this step is in force for the game's step; the audio after the game, which has just asked for this
// step's sounds; the screens after the game, which may just have brought them back; the camera last but the layout,
// so that it moves towards where everything now is; the sky turns slowly and nothing depends on it; the layout of
// the next frame once everything has moved.
void WORLD::physics_step() { _stages.step_all(physics_dt); }

void WORLD::step_menu_system() {
  if (_resourcesLoaded) _menus.tick_menu_system();
  // A pad came or went: the key configuration's device text follows.
  if (_joysticks.changes() != _joystickChanges) {
    _joystickChanges = _joysticks.changes();
    _menus.devices_changed(currentDeviceSummary(_joysticks));
  }
}

// The game itself, with the billboards, trail and pop-ups it started (the runner steps them): the pointer as it
// stands (its cell found with the last drawn view) goes to mouse play once. A finished game hands the screen back
// to the start menu, a finished demo starts the next.
void WORLD::step_game() {
  // A replay being watched is played by the highscore view's step, at the recording's own clocks.
  if (_highscores && _highscores->watching()) return;
  const std::int64_t now = clockMs();
  const int x = _options.grabInput ? width / 2 : _pointerX;
  const int y = _options.grabInput ? height / 2 : _pointerY;
  if (!_startMenuMode) _runner.pointer(pointer_at(x, y));
  const GameRunner::StepReply reply = _runner.step(physics_dt, now, now);
  // (Not while the highscore view holds the result for the game-over moment: the menus come with its table.)
  if (!_startMenuMode && !_menus.screens.visible && reply.finished && !(_highscores && _highscores->holdingResult())) {
    _menus.show_start_menu();
    _title.restart();
  }
  // The demo behind the start menu plays on: its game over is followed by a new demo game.
  if (_startMenuMode) _runner.keepDemoRunning(now, now);
}
