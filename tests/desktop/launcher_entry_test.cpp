/*
 * Pins down the text of a desktop menu entry, from quoting one program path up to writing the
 * whole entry. The first two tests call the pure helpers with fixed strings, so they touch no
 * disk. The last one goes through createDesktopShortcut into a scratch folder and reads the result
 * back. It steers the target with the XDG_DATA_HOME environment variable, which the whole process
 * shares and which must be unset again afterwards.
 */
#include "desktop/launcher_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TEST(LauncherEntry, ExecQuoting) {
  // Two escaping layers meet here: quoting puts a backslash before a quote, dollar, backtick or
  // backslash, and the entry format then doubles each backslash. So $ becomes \\$ and one
  // backslash becomes four. A percent sign is doubled because a single one starts a field code.
  struct Case {
    const char* path;
    const char* exec;  // as written into the file
  } cases[] = {
      {"/usr/games/cubelune", R"("/usr/games/cubelune")"},
      {"/home/u/my games/cubelune", R"("/home/u/my games/cubelune")"},
      {R"(/a"b/c$d`e)", R"("/a\\"b/c\\$d\\`e")"},
      {R"(/a\b)", R"("/a\\\\b")"},  // four backslashes stand for one
      {"/100%/x", R"("/100%%/x")"},
      {"/it's/ü;&|", R"("/it's/ü;&|")"},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteExecArgument(c.path).value_or("<none>"), c.exec) << c.path;
  // An empty path, control characters and invalid UTF-8 give no value at all instead of a damaged
  // Exec line.
  for (const char* bad : {"", "/a\nb", "/a\tb", "/bad\xff utf8"}) EXPECT_FALSE(quoteExecArgument(bad)) << bad;
}

TEST(LauncherEntry, TextAndPath) {
  const auto text = launcherEntryText(programTitle(), "/opt/c l/cubelune", "/home/u/play", "cubelune");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(text->find("\nName=Cubelune - 3D Stackrun v.0.7\n"), std::string::npos);
  EXPECT_NE(text->find("\nExec=\"/opt/c l/cubelune\"\n"), std::string::npos);
  EXPECT_NE(text->find("\nPath=/home/u/play\n"), std::string::npos);
  EXPECT_NE(text->find("\nIcon=cubelune\n"), std::string::npos);
  // A line break in the working folder would start a new key in the entry, so the whole text is
  // refused.
  EXPECT_FALSE(launcherEntryText(programTitle(), "/opt/cubelune", "/home/u/new\nline", "cubelune"));

  EXPECT_EQ(launcherEntryPath("/x/data", "/home/u"), fs::path("/x/data/applications/cubelune.desktop"));
  EXPECT_EQ(launcherEntryPath("", "/home/u"), fs::path("/home/u/.local/share/applications/cubelune.desktop"));
  // A relative data folder is treated like an unset one, and with no home either the path comes
  // back empty.
  EXPECT_EQ(launcherEntryPath("relative", "/home/u"), fs::path("/home/u/.local/share/applications/cubelune.desktop"));
  EXPECT_TRUE(launcherEntryPath("", "").empty());
}

// The real step: the entry is written under XDG_DATA_HOME, replaces an older one, and the validator accepts it.
TEST(LauncherEntry, CreateDesktopShortcutWritesAValidEntry) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("cubelune_launcher_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data/applications");
  fs::create_directories(dir / "my games");
  const fs::path program = dir / "my games/cube$lune";
  std::ofstream(program) << "x";
  const fs::path entry = dir / "data/applications/cubelune.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nName=an older version\n";
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(createDesktopShortcut("", program.string()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "create shortcut failed, empty  item- or file name string.");

  ASSERT_TRUE(createDesktopShortcut(programTitle(), program.string()));
  std::ifstream in(entry);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text.find("older"), std::string::npos);
  // The C++ literal holds four backslashes, which are two in the file: the dollar sign after both
  // escaping layers.
  EXPECT_NE(text.find("Exec=\"" + (dir / "my games/cube\\\\$lune").string() + "\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Path=" + fs::current_path().string() + "\n"), std::string::npos);
  // Exactly one file may remain, so the older entry was replaced and no temporary file is left
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data/applications"), fs::directory_iterator()), 1);
  // The validator is optional: where the command is not installed, this check is skipped.
  if (std::system("command -v desktop-file-validate > /dev/null") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0);
  }
  ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(dir);
}
