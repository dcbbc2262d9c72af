#include <SDL.h>

#include <string>

#include "app/world.h"
#include "platform/own_file.h"
#include "res/integrity.h"
#include "res/resource_pack.h"
#include "s/log.h"
#include "settings/options.h"
#include "settings/options_dialog_fltk.h"
#include "settings/options_file.h"
#include "tile/demo_player.h"
#include "tile/gravity_gun.h"
#include "tile/mouse_play.h"

namespace {
// The options record lives for the whole process and is filled with its defaults before main runs.
Options gOptions = defaultOptions();
// Without a valid options file the player first picks the presets, before any game window opens. Its "OK" asks
// for a restart, which here only ends the dialog: the first WORLD is built with the chosen presets either way.
void runFirstStart(OptionsDialog& dialog) {
  if (!gOptions.usingDefaults) return;
  OptionsDialogServices services;
  services.requestRestart = [] { restart_requested = true; };
  dialog.setServices(std::move(services));
  dialog.showFirstStartDialog();
}
}  // namespace

int main(int argc, char** argv) {
  installDemoPlayer();
  installGravityGun();
  installMousePlay();
  const std::string name = ownFileName(argc, argv);
  logInfo("\nstartup of ", name);
  logInfo("\ncrc-checking integrity of ", name);
  checkIntegrity(name);
  gameResourcePack().openPack(name);
  loadOptions(gOptions, optionsPathFor(name));
  OptionsDialog dialog(gOptions);
  runFirstStart(dialog);
  bool videoOk = true;
  do {
    restart_requested = false;
    videoOk = run_world(gOptions, gameResourcePack(), name, &dialog);
  } while (restart_requested && videoOk);
  SDL_Quit();
  logFlush();
  // A normal shutdown is a success; a game that could not open its video is not.
  return videoOk ? 0 : 1;
}
