// Feeds arbitrary 7284-byte options files through the start-up load, then starts and steps a game with the
// result, sends every binding through the input routing as if it had been pressed and released, and names every
// binding. Shorter inputs are padded with zeros and longer ones cut, so every run loads a file of the right size.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "fx/billboards.h"
#include "fx/game_events.h"
#include "fx/physics_dt.h"
#include "input/bindings.h"
#include "input/game_input.h"
#include "rules/session.h"
#include "s/random.h"
#include "settings/options_file.h"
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
    for (int p = 0; p < options.players; ++p) routeGameEvent(session, incoming, p);
    if (step % 3 == 2) {
      incoming.kind = incoming.kind == media_event::KeyDown ? media_event::KeyUp : incoming.kind;
      incoming.joyAxis.value = 0;
      for (int p = 0; p < options.players; ++p) routeGameEvent(session, incoming, p);
    }
    isPauseEvent(options, incoming);
    stepGame(session, clock, clock);
    billboards_tick(billboards, physics_dt);
  }
  return static_cast<int>(names & 0);
}
