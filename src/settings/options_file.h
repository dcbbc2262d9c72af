#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "s/save_file.h"
#include "stored/options.h"

// The options file: a byte-for-byte image of the Options record, named after the program file with ".dat". It lives
// beside the program, or in `folder` when one is given (an installed game keeps it in the user's configuration
// folder, see platform/storage_paths.h).

std::filesystem::path optionsPathFor(const std::filesystem::path& programFile,
                                     const std::filesystem::path& folder = {});

// What loading found, which decides whether the file may later be saved over and what start-up tells the player.
struct OptionsLoadResult {
  bool fileRead = false;          // a file of the right size was read into the record
  std::string whyDefaults;        // when a file exists but could not be loaded: "PATH could not be loaded: REASON"
  std::filesystem::path movedTo;  // where that file was moved aside to (empty if it was not moved)
  bool mayOverwrite = true;       // false: a file that was not loaded is still at `path` and must not be saved over
};

// Loads the options from `path` the way start-up does: a missing file gives presets (0, 1); a file of the wrong
// size is not read (presets (0, 1)); a file with a deviating version signature is loaded and then reset to
// presets (0, 1), and the current signature stored. Afterwards every field the game uses as an index, count or
// text, every float and every flag is brought into range (see repairOptions). usingDefaults ends 0 only when a
// file of the right size was read.
// A file that exists but could not be loaded (unreadable, wrong size, not a file) is never saved over: it is moved
// aside through `moveAside` (one log line saying where), or, when it cannot be moved or no `moveAside` is given,
// the result forbids saving over it.
OptionsLoadResult loadOptions(Options& options, const std::filesystem::path& path, const MoveAsideFn& moveAside = {});

// What start-up tells the player when a file could not be loaded: "the game runs on default options: " and why
// (and where the file went); empty when there is nothing to tell.
std::string defaultsNotice(const OptionsLoadResult& loaded);

// Brings fields of a loaded record into range: each out-of-range index or count, non-finite float, flag other
// than 0/1 and text field without a terminating NUL gets its default, with one log line per field. Returns the
// number of fields repaired.
int repairOptions(Options& options);
// The fields repairOptions would repair in `options`, by name, without logging (a record from outside: a replay).
std::vector<std::string> outOfRangeOptions(const Options& options);

// Saves the record as one 7284-byte block through `save` (the platform's safe save, platform/save_file.h), which
// either replaces the file whole or leaves it as it was. Logs "\noptions saved to " + path on success; on failure
// "\ncould NOT save options to " + path, then the reason and that the old file was kept. A file that `loaded`
// says may not be overwritten is not touched (the same failure message says why). Returns whether the file was
// saved.
bool saveOptions(const Options& options, const std::filesystem::path& path, const SaveFileFn& save,
                 const OptionsLoadResult& loaded = {});
