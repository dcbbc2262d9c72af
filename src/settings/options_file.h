#pragma once

#include <filesystem>

#include "settings/options.h"

// The options file: a byte-for-byte image of the Options record, named after the program file with ".dat". It lives
// beside the program, or in `folder` when one is given (an installed game keeps it in the user's configuration
// folder, see platform/storage_paths.h).

std::filesystem::path optionsPathFor(const std::filesystem::path& programFile,
                                     const std::filesystem::path& folder = {});

// Loads the options from `path` the way start-up does: a missing file gives presets (0, 1); a file of the wrong
// size is not read (presets (0, 1)); a file with a deviating version signature is loaded and then reset to
// presets (0, 1), and the current signature stored. Afterwards every field the game uses as an index, count or
// text, every float and every flag is brought into range (see repairOptions). usingDefaults ends 0 only when a
// file of the right size was read.
void loadOptions(Options& options, const std::filesystem::path& path);

// Brings fields of a loaded record into range: each out-of-range index or count, non-finite float, flag other
// than 0/1 and text field without a terminating NUL gets its default, with one log line per field. Returns the
// number of fields repaired.
int repairOptions(Options& options);

// Forces written data of a file (or folder) to the disk; given by the platform layer (platform/file_sync.h).
using FileSync = bool (*)(const std::filesystem::path& path);

// Saves the record as one 7284-byte block. The bytes go to a temporary file beside `path`; every write, the
// flush and the close are checked, `sync` (when given) forces the file to the disk, and only then is it renamed
// over the old file, so a crash or a full disk leaves the previous file intact. Logs "\noptions saved to " + path
// on success and "\ncould NOT save options to " + path on failure. Returns whether the file was saved.
bool saveOptions(const Options& options, const std::filesystem::path& path, FileSync sync = nullptr);
