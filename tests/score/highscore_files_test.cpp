// The table saved through the platform's real safe save and move-aside.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "os/save_file.h"
#include "score_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(HighscoreFiles, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  const fs::path dir = scoreScratch();
  Options options = defaultOptions();
  const std::vector<SCORE> old = {recordOf(options, "old", 10)};
  const std::string oldBytes = highscoreFileBytes(old);
  writeFile(dir / "highscore.dat", oldBytes);

  // A file size limit with SIGXFSZ ignored makes the write fail part-way, as a full disk does; in a child, so the
  // limit binds nothing else.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture log;
    int status = 1;
    {
      HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
      for (int i = 0; i < 100; ++i) h.allScores.push_back(recordOf(options, "new", 100 + i));
      if (!h.saveAll() && log.err().find("; the old file was kept") != std::string::npos) status = 0;
      h.allScores.clear();
    }
    _exit(status);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileText(dir / "highscore.dat"), oldBytes);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // No temporary file left behind (the page of the hundred rows is past the limit too, and fails the same way).
  EXPECT_EQ(names, (std::vector<std::string>{"highscore.dat"}));
}

TEST(HighscoreFiles, AnUnloadableFileIsMovedAsideByTheRealHelperAndTheNewTableSaved) {
  const fs::path dir = scoreScratch();
  Options options = defaultOptions();
  std::string bad = highscoreFileBytes({recordOf(options, "a", 1), recordOf(options, "b", 2)});
  bad[8] = 7;  // the count no longer matches the size
  writeFile(dir / "highscore.dat", bad);
  LogCapture log;
  {
    HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
    EXPECT_TRUE(h.allScores.empty());
    h.addScore(GameStatistics{}, options, LocalTime{});
    h.nameEntered("new");
  }
  EXPECT_EQ(fileText(dir / "highscore.dat.unreadable"), bad);
  const HighscoreImage now = parseHighscoreFile(fileText(dir / "highscore.dat"));
  ASSERT_EQ(now.records.size(), 1u);
  EXPECT_EQ(scoreName(now.records[0]), "new");
  EXPECT_NE(log.err().find("kept as " + (dir / "highscore.dat.unreadable").string()), std::string::npos);
  EXPECT_NE(fileText(dir / "highscore.html").find("<td>new</td>"), std::string::npos);
}

// The page is written only over nothing or over a page of the game's own; a link at its name that leads to anything
// else (a player's notes, a page of their own) is left alone and the log says so once.
TEST(HighscoreFiles, ThePageNeverReplacesAFileItDidNotWrite) {
  const fs::path dir = scoreScratch();
  Options options = defaultOptions();
  writeFile(dir / "notes.txt", "my notes\n");
  fs::create_symlink("notes.txt", dir / "highscore.html");
  LogCapture log;
  {
    HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
    for (const char* name : {"ann", "bob"}) {
      h.addScore(GameStatistics{}, options, LocalTime{});
      h.nameEntered(name);
    }
  }
  EXPECT_EQ(fileText(dir / "notes.txt"), "my notes\n");
  EXPECT_TRUE(fs::is_symlink(dir / "highscore.html"));
  const std::string said = "the highscore page was not written: " + (dir / "highscore.html").string();
  const std::size_t at = log.err().find(said);
  EXPECT_NE(at, std::string::npos) << log.err();
  EXPECT_EQ(log.err().find(said, at + 1), std::string::npos) << "said more than once";
  EXPECT_EQ(parseHighscoreFile(fileText(dir / "highscore.dat")).records.size(), 2u);

  // A link to a page the game wrote is followed (the link stays), and a page of an older version of the game,
  // recognised by its first line, is replaced too.
  fs::remove(dir / "highscore.html");
  writeFile(dir / "old.html", "<HTML><BODY><CENTER><H1>HIGHSCORES</H1>for the last played game.<br><table  border=1>");
  fs::create_symlink("old.html", dir / "highscore.html");
  {
    HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
    h.addScore(GameStatistics{}, options, LocalTime{});
    h.nameEntered("cid");
  }
  EXPECT_TRUE(fs::is_symlink(dir / "highscore.html"));
  EXPECT_NE(fileText(dir / "old.html").find("<td>cid</td>"), std::string::npos);
}

// A start and an end without a game leave the page as it is: the table did not change. Before, the end wrote the
// page from a variant list that was never built (0 rows while the table held 4).
TEST(HighscoreFiles, AStartAndQuitWithoutAGameLeavesThePageAsItIs) {
  const fs::path dir = scoreScratch();
  Options options = defaultOptions();
  const std::vector<SCORE> four = {recordOf(options, "a", 4), recordOf(options, "b", 3), recordOf(options, "c", 2),
                                   recordOf(options, "d", 1)};
  writeFile(dir / "highscore.dat", highscoreFileBytes(four));
  { HIGHSCORE h(options, dir, saveFileSafely, moveFileAside); }
  EXPECT_FALSE(fs::exists(dir / "highscore.html"));
  writeFile(dir / "highscore.html", highscorePageHtml(four, variantText(options)));
  const std::string page = fileText(dir / "highscore.html");
  { HIGHSCORE h(options, dir, saveFileSafely, moveFileAside); }
  EXPECT_EQ(fileText(dir / "highscore.html"), page);
  EXPECT_EQ(fileText(dir / "highscore.dat"), highscoreFileBytes(four));

  // After a game the page shows every row of the current variant (the four and the new one), whatever the screen
  // last showed.
  {
    HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
    h.addScore(GameStatistics{}, options, LocalTime{});
    h.nameEntered("e");
  }
  const std::string after = fileText(dir / "highscore.html");
  for (const char* name : {"<td>a</td>", "<td>d</td>", "<td>e</td>"}) EXPECT_NE(after.find(name), std::string::npos);
}

}  // namespace
