// cubelune-sim: plays one game headless and deterministically.
//   cubelune-sim [--style N] [--level L] [--steps N] [--input FILE] [--json PATH] [--dump] [--demo]
//                [--options PATH]   (play with the options in PATH, read-only; --style and --level still apply)
//   cubelune-sim --save-options PATH   (load PATH as at start-up, save it back as at the end of a game window)
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/save_file.h"
#include "s/log.h"
#include "settings/options_file.h"
#include "simulator.h"

namespace {
int usage() {
  std::cerr << "usage: cubelune-sim [--style N] [--level L] [--steps N] [--input FILE] [--json PATH] [--dump] "
               "[--demo] [--options PATH]\n       cubelune-sim --save-options PATH\n";
  return 2;
}

bool parseInt(const char* text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (!end || *end != '\0' || end == text || v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string jsonPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    long long v = 0;
    bool hasValue = i + 1 < argc;
    if (arg == "--style" && hasValue && parseInt(argv[i + 1], 0, 11, v)) {
      options.style = static_cast<int>(v);
      ++i;
    } else if (arg == "--level" && hasValue && parseInt(argv[i + 1], 0, 1000, v)) {
      options.level = static_cast<int>(v);
      ++i;
    } else if (arg == "--steps" && hasValue && parseInt(argv[i + 1], 0, kMaxSimSteps, v)) {
      options.steps = v;
      ++i;
    } else if (arg == "--input" && hasValue) {
      std::ifstream in(argv[++i]);
      if (!in) {
        std::cerr << "cubelune-sim: cannot read " << argv[i] << "\n";
        return 2;
      }
      options.inputs = parseSimInput(in);
    } else if (arg == "--json" && hasValue) {
      jsonPath = argv[++i];
    } else if (arg == "--options" && hasValue) {
      options.optionsPath = argv[++i];
    } else if (arg == "--save-options" && hasValue && argc == 3) {
      Options record = defaultOptions();
      const OptionsLoadResult loaded = loadOptions(record, argv[2], moveFileAside);
      const bool saved = saveOptions(record, argv[2], saveFileSafely, loaded);
      logInfo("\n");
      logFlush();
      return saved ? 0 : 1;
    } else if (arg == "--dump") {
      options.dump = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else {
      return usage();
    }
  }
  SimResult result = runSimulation(options);
  if (options.dump) logInfo("\n", result.dump);
  logInfo("\n");
  logFlush();
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath, std::ios::binary | std::ios::trunc);
    out << result.json;
    if (!out) {
      std::cerr << "cubelune-sim: cannot write " << jsonPath << "\n";
      return 1;
    }
  }
  return 0;
}
