#include "desktop/storage_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    EXPECT_EQ(f.logLine.empty(), c.env.programFolderWritable);
  }
}

TEST(StorageFolders, AWritableOptionsFileBesideAReadOnlyProgramIsKept) {
  StorageEnvironment e = env(false, "/x/config", "/x/data", "/home/u");
  e.optionsBesideWritable = true;
  const StorageFolders f = chooseStorageFolders(e);
  EXPECT_EQ(f.optionsFile.string(), "/opt/cubelune/bin/cubelune.dat");
  EXPECT_FALSE(f.installed);
  EXPECT_TRUE(f.logLine.empty());
}
