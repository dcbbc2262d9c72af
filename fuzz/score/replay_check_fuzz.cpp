// The server's replay check with arbitrary bytes as the uploaded replay, its check value computed anew first (a
// forger computes it too, so the reader's CRC must not be what stops a bad replay). For every input: the check
// ends with a verdict; a replay it played to its end, checked again with the form of its own figures, is verified
// (or refused only by the duration its steps' clocks cover); and a replay the reader takes comes out of the game's
// blanking without any personal field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "input/replay.h"
#include "s/crc32.h"
#include "score/online.h"
#include "score/replay_check.h"
#include "stored/options.h"

namespace {
// Long enough for the seed games, short enough to keep the fuzzer quick.
constexpr std::uint32_t kMaxSteps = 20000;
std::uint32_t gCrcTable[256];
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  crc32Table(gCrcTable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() >= 10) {
    const std::uint32_t crc = crc32(bytes.size() - 10, bytes.data() + 10, gCrcTable);
    std::memcpy(bytes.data() + 6, &crc, 4);
  }
  SCORE claimed{};
  setScoreName(claimed, "Ann");
  claimed.score = 1000;
  claimed.duration = 60;
  const ReplayVerdict first = checkReplay(bytes, uploadFields(claimed, PlayerSettings{}, OnlineConfig{}), kMaxSteps);
  if (first.status == ReplayVerdict::Status::Verified && first.record.score != claimed.score) std::abort();
  if (first.played) {
    const ReplayVerdict own =
        checkReplay(bytes, uploadFields(first.record, PlayerSettings{}, OnlineConfig{}), kMaxSteps);
    if (own.status != ReplayVerdict::Status::Verified && own.reason.rfind("the replay's steps cover ", 0) != 0)
      std::abort();
    if (own.played && own.stats.score != first.stats.score) std::abort();  // the same game every time
  }
  ReplayReader reader;
  if (reader.open(bytes).empty()) {
    std::string problem;
    const std::string blanked = blankedReplay(bytes, &problem);
    ReplayReader again;
    if (blanked.empty() || !again.open(blanked).empty() || !personalFieldIn(again.header().options).empty())
      std::abort();
  }
  return 0;
}
