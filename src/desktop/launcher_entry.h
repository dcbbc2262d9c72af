#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The desktop shortcut on Linux: a freedesktop launcher entry, "cubelune.desktop" under
// $XDG_DATA_HOME/applications (default ~/.local/share/applications). The installed game's entry has the same ID, so
// the user's copy overrides it and no stale entry is left behind when the version changes.

// The program's title, which names the launcher entry: "Cubelune - 3D Stackrun v." and the version ("0.7").
std::string programTitle();

// One Exec argument, quoted as the desktop entry rules ask (always quoted; ", `, $ and \ escaped inside the quotes,
// then \ escaped again as the string value's own escape, % doubled). Nothing for text that an entry cannot hold
// (control characters such as a line break).
std::optional<std::string> quoteExecArgument(const std::string& argument);

// The entry's text: Name= the title, Exec= the program, Path= the working folder, Icon= the icon (a path or a theme
// name). Nothing when the program path or the folder cannot be written into an entry.
std::optional<std::string> launcherEntryText(const std::string& title, const std::string& programPath,
                                             const std::string& workingFolder, const std::string& icon);

// $XDG_DATA_HOME/applications/cubelune.desktop, with the XDG default under `home`; empty without either.
std::filesystem::path launcherEntryPath(const std::string& xdgDataHome, const std::string& home);

// The icon for the entry: the installed icon beside the program's prefix (bin/../share/icons/...), else one
// beside the program (the build folder), else the theme name "cubelune".
std::string launcherIconFor(const std::filesystem::path& programFile);

// Start-up's shortcut step: writes (replaces) the user's entry for the program. An empty title or path is
// refused with the message "create shortcut failed, empty  item- or file name string.". True when written.
bool createDesktopShortcut(const std::string& title, const std::string& targetPath);
