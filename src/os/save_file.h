#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "s/save_file.h"

// The system side of saving a player's file (the headless code receives these as SaveFileFn and MoveAsideFn).

// Saves `bytes` as the whole file at `path`: a unique temporary file is created exclusively in the target's
// folder (a link planted at a temporary name is never followed), given the existing file's mode (0600 for a new
// file: it holds names and e-mail addresses), written with every write checked, synced to the disk and renamed
// over the target; then the folder is synced. A link at `path` is followed to its target, so the link stays.
// When the folder takes no new file but the existing file is writable, the file is overwritten in place without
// truncating it first, synced, and a line says that the save was not atomic (outcome.atomic false). On failure
// the old file is unchanged and outcome.reason says what failed and why, in the system's words.
SaveOutcome saveFileSafely(const std::filesystem::path& path, std::string_view bytes);

// Moves the file at `path` (a link's target) to the first free unreadableFileName beside it, never replacing an
// existing file. A missing file counts as moved (ok with an empty movedTo). A folder or other non-regular file is
// not moved.
MoveAsideOutcome moveFileAside(const std::filesystem::path& path);

// Removes the temporary files that interrupted saves of `path` (its link's target) left in its folder: regular files
// named like saveFileSafely's (".NAME.save-XXXXXX") and last changed more than `age` ago, so that a save running
// now is left alone. Links of that name are not touched. One log line per file removed; returns how many.
int removeStaleSaveFiles(const std::filesystem::path& path, std::chrono::seconds age = std::chrono::seconds(60));
// The same for every file in `folder` whose name `isTarget` accepts (the replays: one name per game).
int removeStaleSaveFiles(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& isTarget,
                         std::chrono::seconds age = std::chrono::seconds(60));
