#include <SDL.h>

#include <string>

#include "app/world.h"
#include "desktop/launcher_entry.h"
#include "desktop/storage_paths.h"
#include "os/save_file.h"
#include "platform/display_check.h"
#include "platform/own_file.h"
#include "platform/sdl_event.h"
#include "res/integrity.h"
#include "res/resource_pack.h"
#include "s/log.h"
#include "score/highscore.h"
#include "score/online_curl.h"
#include "settings/options_dialog_fltk.h"
#include "settings/options_file.h"
#include "stored/options.h"

namespace {
// The options record lives for the whole process and is filled with its defaults before main runs.
Options gOptions = defaultOptions();
// Without a valid options file the player first picks the presets, before any game window opens. Its "OK" asks
// for a restart, which here only ends the dialog: the first WORLD is built with the chosen presets either way.
void runFirstStart(OptionsDialog& dialog) {
  if (!gOptions.usingDefaults) return;
  OptionsDialogServices services;
  services.requestRestart = requestRestart;
  services.quitRequested = quitRequested;
  dialog.setServices(std::move(services));
  dialog.showFirstStartDialog();
}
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
  const StorageEnvironment environment = storageEnvironmentFor(name);
  const StorageFolders storage = chooseStorageFolders(environment);
  if (!storage.logLine.empty()) logInfo(storage.logLine);
  prepareStorageFolders(storage);
  adoptFilesBesideProgram(storage, environment.programFile, saveFileSafely);
  // Saves that were interrupted (a crash, a kill) left their temporary files beside the player's files.
  for (const std::filesystem::path& file : {storage.optionsFile, storage.dataFolder / kHighscoreTableFile,
                                            storage.dataFolder / kHighscorePageFile})
    removeStaleSaveFiles(file);
  removeStaleSaveFiles(storage.dataFolder, isReplayFileName);
  const OptionsLoadResult optionsFile = loadOptions(gOptions, storage.optionsFile, moveFileAside);
  // The options are read first, so the player's stored choice decides whether the launcher entry is refreshed.
  if (gOptions.createShortcut) createDesktopShortcut(programTitle(), name);
  std::string startNotice = defaultsNotice(optionsFile);
  OptionsDialog dialog(gOptions);
  runFirstStart(dialog);
  // Asked to end (SIGTERM, Ctrl+C) in the first-start window: no game ran, so there is nothing to save; the presets
  // window comes again at the next start.
  if (quitRequested()) {
    logInfo("\nasked to end during the first start: quitting.");
    logFlush();
    return 0;
  }
  // The network layer starts when the network is first used (initNetwork): a start maps no network library.
  WorldOutcome outcome;
  do {
    restart_requested = false;
    outcome = run_world(gOptions, gameResourcePack(), storage, optionsFile, startNotice, &dialog);
    startNotice.clear();
  } while (restart_requested && outcome.video);
  SDL_Quit();
  shutdownNetwork();
  logFlush();
  // A normal shutdown is a success; a game that could not open its video is not, nor one that lost the player's
  // settings (scripts and launchers see it).
  if (!outcome.video) return 1;
  return outcome.optionsSaved ? 0 : 2;
}
