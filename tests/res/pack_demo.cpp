// A small program of the project that carries the resource pack the way the game does: the build appends the pack
// to it and stamps it. Run, it checks its own file and reads every entry, as start-up would.
#include <string>
#include <vector>

#include "res/integrity.h"
#include "res/resource_pack.h"
#include "s/log.h"

int main(int argc, char** argv) {
  if (argc < 1) return 2;
  const std::string self = argv[0];
  logInfo("\ncrc-checking integrity of ", self);
  const bool verified = checkIntegrity(self);
  ResourcePack& pack = gameResourcePack();
  if (!pack.openPack(self)) return 1;
  int read = 0;
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : pack.names())
    if (pack.readEntry(name, bytes)) ++read;
  logInfo("\nread ", read, " of ", pack.names().size(), " entries\n");
  logFlush();
  return verified && read == int(pack.names().size()) ? 0 : 1;
}
