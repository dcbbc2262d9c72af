#include <SDL.h>

#include <string>

#include "app/world.h"
#include "platform/launcher_entry.h"
#include "platform/own_file.h"
#include "platform/storage_paths.h"
#include "res/integrity.h"
#include "res/resource_pack.h"
#include "s/log.h"
#include "s/version.h"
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
  const StorageFolders storage = chooseStorageFolders(storageEnvironmentFor(name));
  if (!storage.logLine.empty()) logInfo(storage.logLine);
  prepareStorageFolders(storage);
  loadOptions(gOptions, storage.optionsFile);
  // The options are read first, so the player's stored choice decides whether the launcher entry is refreshed.
  if (gOptions.createShortcut) createDesktopShortcut(kProgramTitle, name);
  bool videoOk = true;
  do {
    restart_requested = false;
    videoOk = run_world(gOptions, gameResourcePack(), name, storage);
  } while (restart_requested && videoOk);
  SDL_Quit();
  logFlush();
  // A normal shutdown is a success; a game that could not open its video is not.
  return videoOk ? 0 : 1;
}
