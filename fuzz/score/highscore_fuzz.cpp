// Feeds arbitrary bytes to the highscore table as its file: the start-up load, then everything the game does with
// what was loaded (the variant list, the page, a new game named and saved, the screen's rows and colours). Saving
// writes nothing to the disk, so every run sees only its own input.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "score/highscore.h"
#include "stored/options.h"

namespace {

std::filesystem::path folder() {
  static const std::filesystem::path p = [] {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("cubelune_highscore_fuzz_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return p;
}

std::size_t written = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The table's log would drown the fuzzer's output and slow it down.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  folder();  // made before the clean-up is registered, so it is destroyed after the clean-up ran
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(folder() / "highscore.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Options options = defaultOptions();
  // The variant of the first record, when there is one, so that the lists and the page have rows.
  const HighscoreImage image = parseHighscoreFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!image.records.empty()) {
    const SCORE& s = image.records.front();
    options.gameStyle = s.gameStyle;
    options.tileStyle = s.tileStyle;
    options.gameLength = s.gameLength;
    options.widthIndex = s.widthIndex;
    options.heightIndex = s.heightIndex;
    options.delLines = s.delLines;
    options.delColors = s.delColors;
  }
  auto save = [](const std::filesystem::path&, std::string_view bytes) {
    written += bytes.size();
    return SaveOutcome{true, true, {}};
  };
  auto moveAside = [](const std::filesystem::path&) { return MoveAsideOutcome{false, {}, "not in the fuzzer"}; };
  {
    HIGHSCORE table(options, folder(), save, moveAside);
    table.rebuildVariantScores();
    const std::string page = highscorePageHtml(table.variantScores, variantText(options));
    written += page.size();
    GameStatistics stats;
    stats.score = table.variantScores.empty() ? 1 : table.variantScores.front().score;
    table.addScore(stats, options, LocalTime{});
    for (int i = 0; i < static_cast<int>(table.variantScores.size()); ++i) {
      const RowColour c = highscoreRowColour(table, i);
      written += c.a > 0 ? 1 : 0;
      written += dateText(table.variantScores[i]).size();
    }
    table.scrollTop = static_cast<int>(size);
    clampHighscoreScroll(table, 720, 18);
    table.nameEntered(image.records.empty() ? "" : scoreName(image.records.back()));
  }
  return 0;
}
