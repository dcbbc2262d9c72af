#pragma once

#include <filesystem>
#include <string>

#include "s/save_file.h"

// Where the player's files live. Run from its build or unpacked folder (which the player can write), the game keeps
// the options, highscores and page beside its own file, as it always has. Installed (the program's folder is not
// writable), the options go to $XDG_CONFIG_HOME/cubelune (default ~/.config/cubelune) and the highscores and page
// to $XDG_DATA_HOME/cubelune (default ~/.local/share/cubelune). Recordings always go to the working folder.

// What the decision depends on, gathered from the system by storageEnvironmentFor.
struct StorageEnvironment {
  std::filesystem::path programFile;             // the game's own file
  bool programFolderWritable = false;            // a new file can be made beside the program
  bool optionsBesideWritable = false;            // an options file beside the program exists and can be written
  std::string xdgConfigHome, xdgDataHome, home;  // as set in the environment ("" when unset)
  std::filesystem::path workingFolder;
};

struct StorageFolders {
  std::filesystem::path optionsFile;      // the options record's file (settings/options_file.h names it)
  std::filesystem::path dataFolder;       // highscore.dat and highscore.html
  std::filesystem::path recordingFolder;  // outputN.avi
  bool installed = false;                 // the XDG folders are used (they may have to be created)
  std::string logLine;                    // the one line start-up logs about it ("" beside the program)
};

// The decision itself: no system calls, so it is tested and fuzzed as it is.
StorageFolders chooseStorageFolders(const StorageEnvironment& env);

// Reads the environment variables, the working folder and whether the program's folder can be written.
StorageEnvironment storageEnvironmentFor(const std::filesystem::path& programFile);

// Creates the XDG folders of an installed game (mode 0700, as the XDG rules ask), logging a failure.
bool prepareStorageFolders(const StorageFolders& folders);

// An installed game that finds no options file or highscore table in its own folders, but a readable one beside the
// program (where the game kept them before it was installed), copies it over once through `save` and logs it. The
// original is never moved or changed. Returns how many files were copied.
int adoptFilesBesideProgram(const StorageFolders& folders, const std::filesystem::path& programFile,
                            const SaveFileFn& save);
