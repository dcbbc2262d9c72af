#pragma once

#include <filesystem>

#include "s/save_file.h"
#include "settings/options.h"

// The options file: a byte-for-byte image of the Options record, named after the program file with ".dat".

std::filesystem::path optionsPathFor(const std::filesystem::path& programFile);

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

// Saves the record as one 7284-byte block through `save` (the platform's safe save, platform/save_file.h), which
// either replaces the file whole or leaves it as it was. Logs "\noptions saved to " + path on success; on failure
// "\ncould NOT save options to " + path, then the reason and that the old file was kept. Returns whether the file
// was saved.
bool saveOptions(const Options& options, const std::filesystem::path& path, const SaveFileFn& save);
