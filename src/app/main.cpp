#include <SDL.h>

#include <string>

#include "app/world.h"
#include "platform/display_check.h"
#include "platform/own_file.h"
#include "platform/save_file.h"
#include "res/integrity.h"
#include "res/resource_pack.h"
#include "s/log.h"
#include "settings/options.h"
#include "settings/options_file.h"

namespace {
// The options record lives for the whole process and is filled with its defaults before main runs.
Options gOptions = defaultOptions();
}  // namespace

int main(int argc, char** argv) {
  const std::string name = ownFileName(argc, argv);
  logInfo("\nstartup of ", name);
  logInfo("\ncrc-checking integrity of ", name);
  checkIntegrity(name);
  gameResourcePack().openPack(name);
  gameResourcePack().reportIfUnusable();
  // Nothing may try to open a window (the first-start dialog included) where none can be shown.
  if (!checkDisplay()) {
    logFlush();
    return 1;
  }
  const OptionsLoadResult optionsFile = loadOptions(gOptions, optionsPathFor(name), moveFileAside);
  std::string startNotice = defaultsNotice(optionsFile);
  WorldOutcome outcome;
  do {
    restart_requested = false;
    outcome = run_world(gOptions, gameResourcePack(), name, optionsFile, startNotice);
    startNotice.clear();
  } while (restart_requested && outcome.video);
  SDL_Quit();
  logFlush();
  // A normal shutdown is a success; a game that could not open its video is not, nor one that lost the player's
  // settings (scripts and launchers see it).
  if (!outcome.video) return 1;
  return outcome.optionsSaved ? 0 : 2;
}
