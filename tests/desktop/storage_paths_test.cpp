/*
 * Checks where the game keeps its options, highscores and recordings, and how an installed copy
 * takes over files lying beside the program. The choice is a pure function of a StorageEnvironment
 * value, so the table cases need neither real folders nor environment variables. Its result, a
 * StorageFolders value, is then handed to adoptFilesBesideProgram together with a save callback,
 * and that test works on real files in a scratch folder.
 */
#include "desktop/storage_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Builds an environment in which only the inputs that decide the outcome vary. The strings are
// taken by value and moved in; an empty one stands for an unset variable.
StorageEnvironment env(bool writable, std::string config, std::string data, std::string home) {
  StorageEnvironment e;
  e.programFile = "/opt/cubelune/bin/cubelune";
  e.programFolderWritable = writable;
  e.xdgConfigHome = std::move(config);
  e.xdgDataHome = std::move(data);
  e.home = std::move(home);
  e.workingFolder = "/home/u/videos";
  return e;
}

}  // namespace

TEST(StorageFolders, BuildFolderInstalledAndXdgRules) {
  struct Case {
    const char* what;
    StorageEnvironment env;
    const char* options;
    const char* data;
    bool installed;
  } cases[] = {
      {"writable folder: beside the program, whatever XDG says", env(true, "/x/config", "/x/data", "/home/u"),
       "/opt/cubelune/bin/cubelune.dat", "/opt/cubelune/bin", false},
      {"installed, XDG set", env(false, "/x/config", "/x/data", "/home/u"), "/x/config/cubelune/cubelune.dat",
       "/x/data/cubelune", true},
      {"installed, XDG unset: the defaults under home", env(false, "", "", "/home/u"),
       "/home/u/.config/cubelune/cubelune.dat", "/home/u/.local/share/cubelune", true},
      {"relative XDG values do not count", env(false, "rel/config", "rel/data", "/home/u"),
       "/home/u/.config/cubelune/cubelune.dat", "/home/u/.local/share/cubelune", true},
      {"no home and no XDG: beside the program after all", env(false, "", "", ""), "/opt/cubelune/bin/cubelune.dat",
       "/opt/cubelune/bin", false},
  };
  // Each case compares complete paths, so the program's own subfolder and the file name are
  // covered along with the base folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StorageFolders f = chooseStorageFolders(c.env);
    EXPECT_EQ(f.optionsFile.string(), c.options);
    EXPECT_EQ(f.dataFolder.string(), c.data);
    EXPECT_EQ(f.installed, c.installed);
    EXPECT_EQ(f.recordingFolder.string(), "/home/u/videos");  // always the working folder
    // One log line, saying where, whenever the files are not where they always were.
    if (c.installed) {
      EXPECT_EQ(f.logLine, "\nthe program's folder is not writable: the options are kept in " + std::string(c.options) +
                               ", the highscores in " + c.data);
    }
    // The line depends on the folder being writable, not on `installed`: in the last case
    // installed is false, yet a line is still expected because the program's folder cannot be
    // written.
    EXPECT_EQ(f.logLine.empty(), c.env.programFolderWritable);
  }
}

TEST(StorageFolders, AWritableOptionsFileBesideAReadOnlyProgramIsKept) {
  StorageEnvironment e = env(false, "/x/config", "/x/data", "/home/u");
  // This flag alone outweighs the read-only folder and the XDG values: the options stay beside the
  // program, the game does not count as installed, and nothing is logged.
  e.optionsBesideWritable = true;
  const StorageFolders f = chooseStorageFolders(e);
  EXPECT_EQ(f.optionsFile.string(), "/opt/cubelune/bin/cubelune.dat");
  EXPECT_FALSE(f.installed);
  EXPECT_TRUE(f.logLine.empty());
}

// An installed game adopts the files it kept beside the program before it was installed: copied once, logged, the
// originals untouched; a file already in the XDG folders always wins.
TEST(StorageFolders, AnInstalledGameCopiesTheFilesBesideTheProgramOnce) {
  namespace fs = std::filesystem;
  // The scratch folder lies in the build tree and is emptied first, since files copied by an
  // earlier run would make the first adoption return 0.
  const fs::path dir = fs::path(CUBELUNE_BINARY_DIR) / "desktop_scratch" / "adopt";
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  const auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  const auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  write(dir / "bin" / "cubelune.dat", "options\n");
  write(dir / "bin" / "highscore.dat", "table\n");
  StorageEnvironment e = env(false, (dir / "config").string(), (dir / "data").string(), "/home/u");
  e.programFile = dir / "bin" / "cubelune";
  const StorageFolders folders = chooseStorageFolders(e);
  ASSERT_TRUE(folders.installed);
  // The save callback below only opens a file and creates no folders, so both target folders must
  // exist before the adoption.
  fs::create_directories(folders.dataFolder);
  fs::create_directories(folders.optionsFile.parent_path());
  // With a highscore table already in place, only the options file is left to copy, hence the
  // count of 1 below.
  write(folders.dataFolder / "highscore.dat", "the installed game's own table\n");
  // Stands in for the game's real save function: it writes the bytes straight to the path and
  // reports success.
  const SaveFileFn save = [&](const fs::path& path, std::string_view bytes) {
    write(path, std::string(bytes));
    return SaveOutcome{true, true, {}};
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(adoptFilesBesideProgram(folders, e.programFile, save), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(read(folders.optionsFile), "options\n");
  EXPECT_EQ(read(folders.dataFolder / "highscore.dat"), "the installed game's own table\n");
  EXPECT_NE(out.find("\ncopied " + (dir / "bin" / "cubelune.dat").string() + " to " + folders.optionsFile.string()),
            std::string::npos)
      << out;
  // The adoption copies and does not move: both files beside the program must still have their old
  // content.
  EXPECT_EQ(read(dir / "bin" / "cubelune.dat"), "options\n");
  EXPECT_EQ(read(dir / "bin" / "highscore.dat"), "table\n");
  testing::internal::CaptureStdout();
  // Both targets exist by now, so a second call finds nothing to copy.
  EXPECT_EQ(adoptFilesBesideProgram(folders, e.programFile, save), 0);  // once
  testing::internal::GetCapturedStdout();
  // Run from a writable folder, nothing is copied.
  EXPECT_EQ(adoptFilesBesideProgram(chooseStorageFolders(env(true, "", "", "/home/u")), e.programFile, save), 0);
}
