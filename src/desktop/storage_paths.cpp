/*
 * Decides where the options and highscores live and gets that place ready. storageEnvironmentFor
 * gathers the facts, chooseStorageFolders turns them into paths, prepareStorageFolders creates
 * what is missing, and adoptFilesBesideProgram copies earlier files in. The last two do nothing
 * unless `installed` is set. Folders come before copies, because the copies' targets lie in them.
 */
#include "desktop/storage_paths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "s/log.h"
#include "score/highscore.h"
#include "settings/options_file.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise the default under the home folder.
fs::path xdgFolder(const std::string& variable, const std::string& home, const char* fallbackUnderHome) {
  if (!variable.empty() && fs::path(variable).is_absolute()) return fs::path(variable);
  if (!home.empty() && fs::path(home).is_absolute()) return fs::path(home) / fallbackUnderHome;
  // An empty path tells chooseStorageFolders that there is no usable place.
  return {};
}

}  // namespace

StorageFolders chooseStorageFolders(const StorageEnvironment& env) {
  StorageFolders f;
  f.recordingFolder = env.workingFolder;
  const fs::path besideProgram = env.programFile.parent_path();
  const fs::path config = xdgFolder(env.xdgConfigHome, env.home, ".config");
  const fs::path data = xdgFolder(env.xdgDataHome, env.home, ".local/share");
  // Both XDG folders must be known before either is used, so the files are never split between the
  // two schemes: with an absolute XDG_CONFIG_HOME but neither XDG_DATA_HOME nor a home folder, the
  // options stay beside the program too. A writable options file there also keeps the highscores
  // there, even when the folder itself is read-only.
  if (env.programFolderWritable || env.optionsBesideWritable || config.empty() || data.empty()) {
    f.optionsFile = optionsPathFor(env.programFile);
    f.dataFolder = besideProgram;
    if (!env.programFolderWritable && !env.optionsBesideWritable)
      f.logLine = "\nthe program's folder is not writable and there is no home folder: the options stay in " +
                  f.optionsFile.string() + " and may not be saved";
    return f;
  }
  f.installed = true;
  f.optionsFile = optionsPathFor(env.programFile, config / "cubelune");
  f.dataFolder = data / "cubelune";
  f.logLine = "\nthe program's folder is not writable: the options are kept in " + f.optionsFile.string() +
              ", the highscores in " + f.dataFolder.string();
  return f;
}

StorageEnvironment storageEnvironmentFor(const fs::path& programFile) {
  StorageEnvironment env;
  std::error_code ec;
  env.programFile = fs::absolute(programFile, ec);
  if (ec) env.programFile = programFile;
  const auto getenvString = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  env.xdgConfigHome = getenvString("XDG_CONFIG_HOME");
  env.xdgDataHome = getenvString("XDG_DATA_HOME");
  env.home = getenvString("HOME");
  env.workingFolder = fs::current_path(ec);
  if (ec) env.workingFolder = ".";
#if defined(_WIN32)
  // With this set, chooseStorageFolders keeps the files beside the program on Windows.
  env.programFolderWritable = true;
#else
  // The effective user's rights, as the saves will have them.
  const fs::path folder = env.programFile.parent_path().empty() ? fs::path(".") : env.programFile.parent_path();
  // Making a file in a folder takes both write and search permission, hence the two flags.
  env.programFolderWritable = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  const fs::path options = optionsPathFor(env.programFile);
  // A missing file fails this test just as a read-only one does.
  env.optionsBesideWritable = ::faccessat(AT_FDCWD, options.c_str(), W_OK, AT_EACCESS) == 0;
#endif
  return env;
}

bool prepareStorageFolders(const StorageFolders& folders) {
  if (!folders.installed) return true;
  bool ok = true;
  // Both folders are tried even if the first fails, so each failure gets its own log line.
  for (const fs::path& folder : {folders.optionsFile.parent_path(), folders.dataFolder}) {
    std::error_code ec;
    // A folder that already exists keeps the permissions it has.
    if (fs::is_directory(folder, ec)) continue;
    fs::create_directories(folder, ec);
    // The mode is set on the last folder of the path; parents created on the way keep the default
    // mode.
    if (!ec) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
      logError("\ncould not create the folder ", folder.string(), ": ", ec.message());
      ok = false;
    }
  }
  return ok;
}

int adoptFilesBesideProgram(const StorageFolders& folders, const fs::path& programFile, const SaveFileFn& save) {
  // Calling an empty std::function would throw, so a missing `save` counts as nothing to copy.
  if (!folders.installed || !save) return 0;
  const fs::path beside = programFile.parent_path();
  const std::pair<fs::path, fs::path> files[] = {
      {optionsPathFor(programFile), folders.optionsFile},
      {beside / kHighscoreTableFile, folders.dataFolder / kHighscoreTableFile},
  };
  int copied = 0;
  for (const auto& [from, to] : files) {
    // A status query that fails for another reason than absence gives a type other than not_found,
    // so in doubt the target is left alone.
    std::error_code ec;
    // The installed game's own file wins (and anything else at that name, even a dangling link).
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) continue;
    if (!fs::is_regular_file(from, ec)) continue;
    std::ifstream in(from, std::ios::binary);
    if (!in) continue;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) continue;
    const SaveOutcome outcome = save(to, bytes);
    if (!outcome.ok) {
      // One failed copy does not stop the other, and it is not counted.
      logError("\ncould not copy ", from.string(), " to ", to.string(), ": ", outcome.reason);
      continue;
    }
    logInfo("\ncopied ", from.string(), " to ", to.string(),
            " (the installed game keeps its files there; the original stays as it is)");
    ++copied;
  }
  return copied;
}
