/*
 * Works out the path of the running program, on Linux from the kernel's link and otherwise from
 * argv[0].
 */
#include "platform/own_file.h"

#include <filesystem>
#include <system_error>

#include "s/log.h"

std::string ownFileNameFromArgv(int argc, const char* const* argv) {
  if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
    logInfo("\nwarning: cannot determine my own filename.");
    return "cubelune.exe";
  }
  std::string name = argv[0];
  const auto dot = name.find_last_of('.');
  bool isExe = false;
  // A slash after the last dot means the dot belongs to a folder: ./cubelune has no extension and
  // becomes ./cubelune.exe. Case matters: game.EXE becomes game.EXE.exe.
  if (dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos) {
    isExe = name.compare(dot + 1, std::string::npos, "exe") == 0;
  }
  if (!isExe) name += ".exe";
  return name;
}

std::string executablePathFromSystem() {
#if defined(__linux__)
  std::error_code ec;
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return p.string();
#endif
  return {};
}

std::string ownFileName(int argc, const char* const* argv) {
#if defined(_WIN32)
  return ownFileNameFromArgv(argc, argv);
#else
  // Empty when the link cannot be read or the system is not Linux; argv[0] then decides.
  std::string path = executablePathFromSystem();
  if (!path.empty()) return path;
  if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
    logInfo("\nwarning: cannot determine my own filename.");
    return "cubelune";
  }
  return argv[0];
#endif
}
