// cubelune-sim: plays one game headless and deterministically.
//   cubelune-sim [--style N] [--level L] [--steps N] [--input FILE] [--json PATH] [--dump] [--demo]
//                [--options PATH]   (play with the options in PATH, read-only; --style and --level still apply)
//   cubelune-sim --save-options PATH   (load PATH as at start-up, save it back as at the end of a game window)
//   cubelune-sim --replay FILE [--json PATH] [--dump]   (plays a recorded game and prints its result)
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "os/save_file.h"
#include "s/log.h"
#include "settings/options_file.h"
#include "input/replay.h"
#include "simulator.h"

namespace {
void usage() {
  std::cerr << "usage: cubelune-sim [--style N] [--level L] [--steps N] [--input FILE] [--json PATH] [--dump] "
               "[--demo] [--options PATH]\n       cubelune-sim --save-options PATH\n"
               "       cubelune-sim --replay FILE [--json PATH] [--dump]\n";
}

// A bad argument: says which and what is wrong, then the usage; the simulator exits 2.
int bad(const std::string& what) {
  logFlush();
  std::cerr << "cubelune-sim: " << what << "\n";
  usage();
  return 2;
}

// A file that cannot be used: the arguments were right, so only the file and what is wrong with it; exit 2.
int badFile(const std::string& what) {
  logFlush();
  std::cerr << "cubelune-sim: " << what << "\n";
  return 2;
}

std::string quoted(const std::string& text) { return "\"" + escapeForMessage(text) + "\""; }

bool parseInt(const char* text, long long lo, long long hi, long long& out) {
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || !end || *end != '\0' || end == text || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Reads the input script, or says why it cannot: "" when it was read without a problem.
std::string readInput(const std::string& path, std::vector<SimInput>& inputs) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return errno != 0 ? std::generic_category().message(errno) : "it cannot be opened";
  SimInputProblems problems;
  inputs = parseSimInput(in, &problems);
  if (problems.stopped) return "it could not be read to its end (see above)";
  if (problems.badLines > 0) return std::to_string(problems.badLines) + " of its lines cannot be read (see above)";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string jsonPath;
  struct Number {
    const char* name;
    long long lo, hi;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The argument's value, or nullptr when the command line ends after it.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    auto number = [&](const Number& n, long long& out) -> std::string {
      const char* text = value();
      if (!text) return std::string(n.name) + " needs a value";
      if (!parseInt(text, n.lo, n.hi, out))
        return std::string(n.name) + " " + quoted(text) + " is not a number from " + std::to_string(n.lo) + " to " +
               std::to_string(n.hi);
      return {};
    };
    long long v = 0;
    std::string problem;
    if (arg == "--style") {
      problem = number({"--style", 0, 11}, v);
      options.style = static_cast<int>(v);
    } else if (arg == "--level") {
      problem = number({"--level", 0, 1000}, v);
      options.level = static_cast<int>(v);
    } else if (arg == "--steps") {
      problem = number({"--steps", 0, kMaxSimSteps}, v);
      options.steps = v;
    } else if (arg == "--replay") {
      const char* path = value();
      if (!path) return bad(arg + " needs a value");
      auto reader = std::make_shared<ReplayReader>();
      const std::string why = readReplayFile(path, *reader);
      if (!why.empty()) return badFile("cannot play the replay " + quoted(path) + ": " + why);
      options.replay = reader;
    } else if (arg == "--input" || arg == "--json" || arg == "--options" || arg == "--save-options") {
      const char* path = value();
      if (!path) return bad(arg + " needs a value");
      if (arg == "--input") {
        const std::string why = readInput(path, options.inputs);
        if (!why.empty()) return badFile("cannot read the input file " + quoted(path) + ": " + why);
      } else if (arg == "--json") {
        jsonPath = path;
      } else if (arg == "--options") {
        // Read-only: a file that is not there or cannot be loaded is an error here, not a first start.
        Options record = defaultOptions();
        const OptionsLoadResult loaded = loadOptions(record, path);
        if (!loaded.fileRead) {
          const std::string why =
              loaded.whyDefaults.empty() ? escapeForMessage(path) + " does not exist" : loaded.whyDefaults;
          return badFile("cannot use the options file " + quoted(path) + ": " + why);
        }
        options.optionsPath = path;
        options.optionsRecord = record;
      } else {
        if (argc != 3) return bad("--save-options takes no other argument");
        Options record = defaultOptions();
        const OptionsLoadResult loaded = loadOptions(record, path, moveFileAside);
        const bool saved = saveOptions(record, path, saveFileSafely, loaded);
        logInfo("\n");
        logFlush();
        return saved ? 0 : 1;
      }
    } else if (arg == "--dump") {
      options.dump = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else {
      problem = "unknown argument " + quoted(arg);
    }
    if (!problem.empty()) return bad(problem);
  }
  if (options.replay && (options.style >= 0 || !options.inputs.empty() || options.demo || !options.optionsPath.empty()))
    return bad("--replay plays the recorded game alone: --style, --input, --demo and --options do not go with it");
  SimResult result = runSimulation(options);
  if (options.dump) logInfo("\n", result.dump);
  if (options.replay)
    logInfo("\nreplay: score ", result.stats.score, ", lines ", result.stats.lines, ", pieces ", result.stats.pieces,
            ", duration ", result.stats.duration, " s, ", result.gameOver ? "game over" : "not over", " after ",
            result.steps, " steps");
  logInfo("\n");
  logFlush();
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath, std::ios::binary | std::ios::trunc);
    out << result.json;
    if (!out) {
      std::cerr << "cubelune-sim: cannot write the JSON file " << quoted(jsonPath) << "\n";
      return 1;
    }
  }
  return 0;
}
