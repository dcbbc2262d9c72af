// Feeds arbitrary bytes to the replay reader as a replay file: the whole check, then, for a file it accepts, the
// game played from it (the first steps; a long valid replay would only slow the fuzzer down).
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string_view>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "input/game_runner.h"
#include "input/replay.h"
#include "tile/shapes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  physics_dt = 0.02f;
  buildShapeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReplayReader reader;
  if (!reader.open(std::string_view(reinterpret_cast<const char*>(data), size)).empty()) {
    ReplayStep step;
    return reader.next(step) ? 1 : 0;  // a refused file hands out nothing
  }
  Options options = defaultOptions();
  BillboardList billboards;
  RunnerParts parts;
  parts.options = &options;
  parts.billboards = &billboards;
  GameRunner runner(parts);
  runner.startReplay(reader.header());
  ReplayStep step;
  for (int i = 0; i < 3000 && reader.next(step); ++i) runner.playStep(step);
  return 0;
}
