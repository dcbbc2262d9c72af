/*
 * Builds a freedesktop launcher entry and writes it to the user's applications folder.
 * createDesktopShortcut drives the rest: it takes the entry's path from the environment, makes the
 * target absolute, looks for an icon, and has launcherEntryText check and escape the values. A
 * helper that cannot give a usable result returns an empty one, and then nothing is written.
 */
#include "desktop/launcher_entry.h"

#include <cstdlib>
#include <system_error>

#include "os/save_file.h"
#include "s/log.h"
#include "s/version.h"

namespace fs = std::filesystem;

namespace {

// Entries are UTF-8 text, one key per line: control characters and broken UTF-8 cannot be carried.
bool fitsInEntry(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // The lead byte tells how many continuation bytes follow: 0xE2 gives 2, so E2 82 AC is passed
    // over as one character. A stray continuation byte such as 0x82 gives -1 and is refused.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // C0 and C1 could only begin overlong forms, and bytes above F4 lie beyond Unicode. The last
    // test refuses a sequence cut off by the end of the string, which keeps the loop below within
    // bounds.
    if (extra < 0 || (extra > 0 && c < 0xC2) || c > 0xF4 || i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += 1 + extra;
  }
  return true;
}

// The string value escape: a backslash is written as two.
std::string escapeValue(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string programTitle() { return kProgramTitle; }

std::optional<std::string> quoteExecArgument(const std::string& argument) {
  if (argument.empty() || !fitsInEntry(argument)) return std::nullopt;
  std::string quoted = "\"";
  for (const char c : argument) {
    // Escaping happens in two layers, here and in escapeValue at the end: a$b becomes a\$b and
    // then a\\$b, and a single backslash ends up as four.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';  // a lone % would start a field code
    quoted += c;
  }
  quoted += '"';
  return escapeValue(quoted);
}

std::optional<std::string> launcherEntryText(const std::string& title, const std::string& programPath,
                                             const std::string& workingFolder, const std::string& icon) {
  const auto exec = quoteExecArgument(programPath);
  if (!exec || !fitsInEntry(title) || !fitsInEntry(workingFolder) || !fitsInEntry(icon)) return std::nullopt;
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + escapeValue(title) + "\n";
  text += "GenericName=Falling-block puzzle\n";
  text += "Comment=A 3D falling-block puzzle game\n";
  // The Exec value comes escaped from quoteExecArgument; another escapeValue would double its
  // backslashes once more.
  text += "Exec=" + *exec + "\n";
  if (!workingFolder.empty()) text += "Path=" + escapeValue(workingFolder) + "\n";
  text += "Icon=" + escapeValue(icon) + "\n";
  text += "Terminal=false\nCategories=Game;LogicGame;\nKeywords=puzzle;blocks;3D;\n";
  return text;
}

fs::path launcherEntryPath(const std::string& xdgDataHome, const std::string& home) {
  fs::path data;
  // A relative XDG_DATA_HOME is treated as if unset, so the home folder decides.
  if (!xdgDataHome.empty() && fs::path(xdgDataHome).is_absolute())
    data = xdgDataHome;
  else if (!home.empty() && fs::path(home).is_absolute())
    data = fs::path(home) / ".local/share";
  else
    return {};
  return data / "applications" / "cubelune.desktop";
}

std::string launcherIconFor(const fs::path& programFile) {
  const fs::path folder = programFile.parent_path();
  std::error_code ec;
  // The first existing file wins, so an installed icon is preferred to one beside the program, and
  // SVG to PNG in each place.
  for (const fs::path& candidate : {folder / "../share/icons/hicolor/scalable/apps/cubelune.svg",
                                    folder / "../share/icons/hicolor/256x256/apps/cubelune.png",
                                    folder / "cubelune.svg", folder / "cubelune.png"}) {
    if (fs::is_regular_file(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
  }
  return "cubelune";
}

bool createDesktopShortcut(const std::string& title, const std::string& targetPath) {
  if (title.empty() || targetPath.empty()) {
    logError("create shortcut failed, empty  item- or file name string.");
    return false;
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const fs::path entry = launcherEntryPath(xdg ? xdg : "", home ? home : "");
  std::error_code ec;
  const fs::path target = fs::absolute(targetPath, ec);
  const fs::path cwd = fs::current_path(ec);
  // ec holds the result of current_path, the last call that set it; on failure the entry simply
  // has no Path key.
  const auto text =
      launcherEntryText(title, target.string(), ec ? std::string() : cwd.string(), launcherIconFor(target));
  // As on the desktop the shortcut came from, failures are not reported: the game runs the same without it.
  if (entry.empty() || !text) return false;
  fs::create_directories(entry.parent_path(), ec);
  // Written whole or not at all, as the player's own files are.
  return saveFileSafely(entry, *text).ok;
}
