// WORLD::physics_step: one step of physics_dt seconds through the step stages, in order.
#include "app/world.h"
#include "fx/physics_dt.h"

void WORLD::physics_step() {
  step_title();
  step_highscore_view();
  step_menu_system();
  step_game();
  step_audio();
  step_console();
  step_screens();
  step_camera();
  step_sky();
}

// First, so that a title fading out with a new game is already moving in the step that starts it.
void WORLD::step_title() { stages.step(StepStage::Title, physics_dt); }

// Before the menus: the view is drawn over them while open.
void WORLD::step_highscore_view() { stages.step(StepStage::HighscoreView, physics_dt); }

// Before the game, so that a menu choice made this step is in force for the game's step.
void WORLD::step_menu_system() {
  if (resources_loaded) menus.tick_menu_system();
  // A pad came or went: the key configuration's device text follows.
  if (joysticks.changes() != joystickChanges) {
    joystickChanges = joysticks.changes();
    menus.devices_changed(currentDeviceSummary(joysticks));
  }
  stages.step(StepStage::MenuSystem, physics_dt);
}

// The game itself, with the billboards, trail and pop-ups it started (the runner steps them): the pointer as it
// stands (its cell found with the last drawn view) goes to mouse play once. A finished game hands the screen back
// to the start menu, a finished demo starts the next.
void WORLD::step_game() {
  // A replay being watched is played by the highscore view's step, at the recording's own clocks.
  if (highscores && highscores->watching()) {
    stages.step(StepStage::Game, physics_dt);
    return;
  }
  const std::int64_t now = clockMs();
  const int x = options.grabInput ? width / 2 : pointerX;
  const int y = options.grabInput ? height / 2 : pointerY;
  if (!start_menu_mode) runner.pointer(pointer_at(x, y));
  const GameRunner::StepReply reply = runner.step(physics_dt, now, now);
  // (Not while the highscore view holds the result for the game-over moment: the menus come with its table.)
  if (!start_menu_mode && !menus.screens.visible && reply.finished && !(highscores && highscores->holdingResult())) {
    menus.show_start_menu();
    title.restart();
  }
  // The demo behind the start menu plays on: its game over is followed by a new demo game.
  if (start_menu_mode) runner.keepDemoRunning(now, now);
  stages.step(StepStage::Game, physics_dt);
}

// After the game, which has just asked for this step's sounds.
void WORLD::step_audio() { stages.step(StepStage::Audio, physics_dt); }

// The log console fades while nothing new is written.
void WORLD::step_console() { stages.step(StepStage::Console, physics_dt); }

// The screens fade after the game, which may just have brought them back.
void WORLD::step_screens() {
  menus.step_screens(physics_dt);
  stages.step(StepStage::Screens, physics_dt);
}

// The camera follows last, so it moves towards where everything now is.
void WORLD::step_camera() { stages.step(StepStage::Camera, physics_dt); }

// The sky turns slowly; nothing depends on it.
void WORLD::step_sky() { stages.step(StepStage::Sky, physics_dt); }
