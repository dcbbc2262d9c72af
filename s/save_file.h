#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Saving a file the player owns (options, highscores): the platform layer writes it so that a crash, a full disk or
// a second program saving at the same time never leaves a half-written or mixed file behind (platform/save_file.h).
// The headless code that decides what to write receives the writer as a SaveFileFn, so it stays free of system
// calls and tests can hand it a failing one.

// How one save went.
struct SaveOutcome {
  bool ok = false;      // the file now holds exactly the new bytes
  bool atomic = false;  // the new bytes replaced the old file in one step (false: written in place, see below)
  std::string reason;   // on failure, what failed and the system's words for it; the old file is then unchanged
};

// Replaces the whole content of the file at `path` with `bytes`. A link at `path` is followed, so the link stays.
using SaveFileFn = std::function<SaveOutcome(const std::filesystem::path& path, std::string_view bytes)>;

// Where an existing file that could not be loaded goes before anything is saved over it.
struct MoveAsideOutcome {
  bool ok = false;
  std::filesystem::path movedTo;  // the new name, when ok
  std::string reason;             // why it stayed where it is, when not ok
};

// Moves the file at `path` (the link's target when `path` is a link) to a free unreadableFileName, never
// replacing an existing file.
using MoveAsideFn = std::function<MoveAsideOutcome(const std::filesystem::path& path)>;

// The naming rule for such a file: "cubelune.dat" becomes "cubelune.dat.unreadable", or
// "cubelune.dat.unreadable-2", "-3", ... for the `attempt`-th try when the earlier names are taken. The name says
// why the file was moved, and the player finds it beside the original.
inline std::filesystem::path unreadableFileName(const std::filesystem::path& path, int attempt = 1) {
  std::filesystem::path aside = path;
  aside += ".unreadable";
  if (attempt > 1) aside += "-" + std::to_string(attempt);
  return aside;
}
