// Feeds arbitrary 7284-byte options files through the start-up load, then starts and steps a game with the
// result, sends every binding through the input routing as if it had been pressed and released, and names every
// binding, and checks the window size the loaded record would open. Shorter inputs are padded with zeros and longer
// ones cut, so every run loads a file of the right size. The same bytes, read as an environment, also go through the
// decision of where the player's files live.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "desktop/storage_paths.h"
#include "fx/billboards.h"
#include "fx/game_events.h"
#include "fx/physics_dt.h"
#include "input/bindings.h"
#include "input/game_input.h"
#include "rules/session.h"
#include "s/random.h"
#include "settings/options_file.h"
#include "settings/window_geometry.h"
#include "tile/shapes.h"

namespace {

class NullEvents : public GameEvents {
 public:
  void playSound(SoundEffect, float, float, int) override {}
  void announce(const std::string&, Vec3f, float, float) override {}
  void pointerText(const std::string&, int, int) override {}
};

std::filesystem::path filePath() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() /
      ("cubelune_options_fuzz_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".dat");
  return p;
}

// The window the loaded size opens, on a few desktops (0 x 0: one that reports nothing): a size outside the desktop
// or under the floor would stall the game or hide its menu, and is a finding. So is a size that the first frame
// would store but that the next start would repair or change.
void checkWindowSize(const Options& options) {
  static constexpr WindowSize kDesktops[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}, {0, 0}};
  for (const WindowSize& desktop : kDesktops) {
    const WindowSizeDecision d =
        windowSizeAtCreation(options.windowWidth, options.windowHeight, desktop.width, desktop.height);
    const int w = desktop.width > 0 ? desktop.width : 1024, h = desktop.height > 0 ? desktop.height : 768;
    if (d.size.width < 200 || d.size.height < 200 || d.size.width > w || d.size.height > h) std::abort();
    if (storableWindowSize(d.size.width, d.size.height, w, h)) {
      const WindowSizeDecision next = windowSizeAtCreation(d.size.width, d.size.height, w, h);
      if (next.repaired || next.size.width != d.size.width || next.size.height != d.size.height) std::abort();
    }
  }
}

// The bytes as an environment: a flags byte, then the program's file, the three variables and the working folder as
// NUL-separated texts. Whatever they hold, the options file must be named as the loader names it, an installed game
// must keep everything under absolute folders of its own, and a game beside its program must stay there.
void checkStorageFolders(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string fields[5];
  std::size_t start = 0;
  for (std::string& field : fields) {
    if (start > text.size()) break;
    const std::size_t end = std::min(text.find('\0', start), text.size());
    field = text.substr(start, end - start);
    start = end + 1;
  }
  StorageEnvironment env;
  env.programFolderWritable = data[0] & 1;
  env.optionsBesideWritable = data[0] & 2;
  env.programFile = fields[0];
  env.xdgConfigHome = fields[1];
  env.xdgDataHome = fields[2];
  env.home = fields[3];
  env.workingFolder = fields[4];

  const StorageFolders f = chooseStorageFolders(env);
  if (f.recordingFolder != env.workingFolder) std::abort();
  if (f.optionsFile.filename() != optionsPathFor(env.programFile).filename()) std::abort();
  if (!f.installed) {
    if (f.optionsFile != optionsPathFor(env.programFile) || f.dataFolder != env.programFile.parent_path()) std::abort();
    if (f.logLine.empty() != (env.programFolderWritable || env.optionsBesideWritable)) std::abort();
    return;
  }
  if (env.programFolderWritable || env.optionsBesideWritable || f.logLine.empty()) std::abort();
  for (const std::filesystem::path& folder : {f.optionsFile.parent_path(), f.dataFolder})
    if (!folder.is_absolute() || folder.filename() != "cubelune") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The game's log would drown the fuzzer's output and slow it down.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  physics_dt = 0.02f;
  buildShapeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char image[kOptionsFileSize] = {};
  std::memcpy(image, data, size < sizeof image ? size : sizeof image);
  {
    std::FILE* f = std::fopen(filePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(image, 1, sizeof image, f);
    std::fclose(f);
  }

  Options options = defaultOptions();
  loadOptions(options, filePath());
  checkWindowSize(options);
  checkStorageFolders(data, size);

  std::size_t names = 0;
  for (const PlayerSettings& p : options.playerSettings)
    for (const InputEvent& b : p.bindings) names += describeInput(b).size();
  for (const InputEvent* b : {&options.pauseKey, &options.menuUpKey, &options.menuDownKey, &options.reservedBinding300,
                              &options.reservedBinding344})
    names += describeInput(*b).size();

  game_random::setState(1);  // every run alone reproduces its game
  NullEvents events;
  BillboardList billboards;
  GameSession session;
  GameInput input;
  session.options = &options;
  session.events = &events;
  session.billboards = &billboards;
  newGame(session, 0, 0);

  // Every binding of every player, pressed and released as an incoming event, between game steps.
  std::int64_t clock = 0;
  for (int step = 0; step < 120; ++step) {
    clock += 20;
    session.arena.clockMs = clock;
    const int player = step % kMaxPlayers;
    const InputEvent& binding = options.playerSettings[player].bindings[(step / kMaxPlayers) % kGameActionCount];
    InputEvent incoming = binding;
    incoming.ignoreModifiers = 1;
    for (int p = 0; p < options.players; ++p) routeGameEvent(session, input, incoming, p);
    if (step % 3 == 2) {
      incoming.kind = incoming.kind == media_event::KeyDown ? media_event::KeyUp : incoming.kind;
      incoming.joyAxis.value = 0;
      for (int p = 0; p < options.players; ++p) routeGameEvent(session, input, incoming, p);
    }
    isPauseEvent(options, incoming);
    stepGame(session, clock, clock);
    billboards_tick(billboards, physics_dt);
  }
  return static_cast<int>(names & 0);
}
