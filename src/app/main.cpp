#include <SDL.h>

#include <string>

#include "app/world.h"
#include "platform/own_file.h"
#include "res/integrity.h"
#include "res/resource_pack.h"
#include "s/log.h"
#include "score/online_curl.h"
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
  loadOptions(gOptions, optionsPathFor(name));
  // Once per process: uploads and version checks fail (and say so) when this did not work.
  initNetwork();
  bool videoOk = true;
  do {
    restart_requested = false;
    videoOk = run_world(gOptions, gameResourcePack(), name);
  } while (restart_requested && videoOk);
  SDL_Quit();
  shutdownNetwork();
  logFlush();
  // A normal shutdown is a success; a game that could not open its video is not.
  return videoOk ? 0 : 1;
}
