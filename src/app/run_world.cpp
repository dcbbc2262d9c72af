// run_world: one WORLD lifetime, the main loop.
#include <SDL.h>

#include <chrono>
#include <memory>

#include "app/options_dialog_link.h"
#include "app/world.h"
#include "fx/physics_dt.h"
#include "os/save_file.h"
#include "platform/clock.h"
#include "s/log.h"
#include "settings/options_dialog_fltk.h"
#include "settings/options_file.h"
#include "stored/options.h"
#include "tile/shapes.h"

WorldOutcome run_world(Options& options, ResourcePack& pack, const StorageFolders& storage, const OptionsLoadResult& optionsFile,
                       const std::string& startNotice, OptionsDialog* dialog) {
  // Every WORLD deals from freshly built shape tables, whose colours are the first random draws of its games.
  buildShapeTables();
  logInfo("\ntrying to initialize SDL and opengl..");
  auto world = std::make_unique<WORLD>(options, pack, storage, startNotice);
  world->set_options_dialog(dialog);
  if (dialog) connectOptionsDialog(*dialog, *world);
  // A demo game runs behind the start menu, from the first frame on: the first picture already shows the arena.
  world->start_demo();
  bool firstArenaFrameLogged = false;
  const auto showFrame = [&world, &firstArenaFrameLogged] {
    world->draw_frame();
    world->swap_buffers();
    world->frame_shown();
    if (world->arena_drawn() && !firstArenaFrameLogged) {
      // For the start-up benchmark: when the first frame with the arena was on screen (wall clock, and since the
      // process started).
      firstArenaFrameLogged = true;
      const auto wall =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
      logInfo("\nfirst frame with the arena at ", wall, " (", monotonicMs(), " ms after start)");
    }
  };
  // Without video there is no GL context: the WORLD runs no frames.
  if (!world->quitting()) showFrame();

  HiResTimer timer;
  FrameTiming timing;
  std::uint32_t captionStamp = monotonicMs();
  WindowCaption caption;
  std::string shownCaption = world->window_title();  // the window was opened with it
  timing.start(static_cast<float>(timer.readMs() * 0.001));
  int frames = 0, steps = 0;
  if (!world->quitting()) {
    while (!restart_requested) {
      // The options dialog's turn comes first in a pass: its callbacks change options (or ask for a restart)
      // between frames, before this pass's steps read them.
      toolkitTurn();
      const FrameTiming::Frame f = timing.begin(static_cast<float>(timer.readMs() * 0.001), options.fixedTimeStep != 0);
      if (f.clamped) logError("\nwarning: framerate below 5 fps!");
      physics_dt = f.stepLength;
      world->poll_events();
      while (timing.takeStep(physics_dt)) {
        world->poll_events();
        world->physics_step();
        ++steps;
      }
      const std::uint32_t frameStartMs = monotonicMs();
      // A minimised or hidden window draws nothing (no one would see it) and sleeps; the game and the music go on.
      // A picture that would not change is not drawn again, and the loop keeps the pace it had.
      const bool hidden = world->out_of_sight();
      const bool drawn = !hidden && world->frame_needed();
      if (drawn) showFrame();
      // What the first frame did not need loads after it, a step a frame: the sky, the audio device, each effect,
      // the music.
      world->load_deferred_step();
      if (hidden) {
        SDL_Delay(FramePacing::kHiddenSleepMs);
      } else if (!options.hogCpu || !drawn) {
        // Paced to the display, never less than the 10 ms sleep; the screens (over the demo or a paused game) and the
        // highscore view to 30 frames per second: no one plays behind them. A still picture waits so too, hog CPU
        // or not.
        SDL_Delay(FramePacing::sleepMs(frameStartMs, monotonicMs(), world->refresh_rate(), world->menu_rate()));
      }
      if (drawn) ++frames;
      const std::uint32_t nowMs = monotonicMs();
      if (captionDue(nowMs, captionStamp)) {
        captionStamp = nowMs;
        caption.measured(frames, steps, static_cast<int>(world->billboard_count()));
        frames = steps = 0;
      }
      // The title follows what is on screen (paused, a replay) at once; the figures once a second.
      const std::string text = caption.text(world->window_title(), options.showFrameRate != 0);
      if (text != shownCaption) {
        shownCaption = text;
        world->set_caption(text);
      }
      if (world->quitting()) break;
    }
  }
  // A replay being watched gives the player's options back before they are saved.
  world->stop_watching_replay();
  WorldOutcome outcome;
  outcome.optionsSaved = saveOptions(options, storage.optionsFile, saveFileSafely, optionsFile);
  outcome.video = world->has_video();
  if (dialog) disconnectOptionsDialog(*dialog);
  return outcome;
}
