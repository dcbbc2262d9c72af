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

// The files in the table's folder, sorted.
std::vector<std::string> folderNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Pruning removes only the replays the game named for rows of its own table that fell outside the cap: a friend's
// replay (named as the game names them, but for no row of this table), a renamed replay, a link and every other
// file stay.
TEST(ReplayFiles, PruningRemovesOnlyTheGamesOwnOutdatedReplays) {
  const fs::path dir = scoreScratch();
  Options options = defaultOptions();
  // 45 rows of one variant, each worse than the one before: the best 20 are rows 0-19, the last 20 rows 25-44, so
  // rows 20-24 are outside the cap.
  std::vector<SCORE> rows;
  for (int i = 0; i < 45; ++i) rows.push_back(recordOf(options, "p", 100 * (45 - i), i));
  writeFile(dir / "highscore.dat", highscoreFileBytes(rows));
  for (const SCORE& r : rows) writeFile(dir / replayFileName(r), "game");
  SCORE friends = recordOf(options, "friend", 99999, 59);
  friends.year = 2025;
  const std::vector<std::string> others = {replayFileName(friends), "my best game.clrp", "replay-mine.clrp",
                                           "notes.txt"};
  for (const std::string& name : others) writeFile(dir / name, "other");
  // A link at the name of an outdated row's replay is not the game's file either.
  fs::remove(dir / replayFileName(rows[22]));
  fs::create_symlink("notes.txt", dir / replayFileName(rows[22]));
  LogCapture log;
  { HIGHSCORE h(options, dir, saveFileSafely, moveFileAside); }
  std::vector<std::string> expected = others;
  expected.push_back("highscore.dat");
  for (int i = 0; i < 45; ++i)
    if (i < 20 || i >= 25 || i == 22) expected.push_back(replayFileName(rows[i]));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderNames(dir), expected);
  EXPECT_EQ(fileText(dir / "notes.txt"), "other");
}

// A row erased when it is named ("" or "your nickname") takes its replay with it at once; a file at that name that
// the game did not write this time stays. A link at the replay's name is not followed.
TEST(ReplayFiles, AnErasedRowsReplayGoesAndALinkAtTheNameIsNotFollowed) {
  const fs::path dir = scoreScratch();
  Options options = defaultOptions();
  LogCapture log;
  GameStatistics st;
  for (const char* name : {"", "your nickname", "kept"}) {
    SCOPED_TRACE(name);
    st.score += 10;
    HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
    h.addScore(st, options, LocalTime{st.score % 60, 12, 1, 2, 2026});
    h.keepReplay("replay bytes", st);
    const fs::path file = dir / replayFileName(h.allScores.back());
    ASSERT_EQ(fileText(file), "replay bytes");
    h.nameEntered(name);
    EXPECT_EQ(fs::exists(file), std::string(name) == "kept");
  }
  // A friend's file already at the name: not kept over, and not removed with the erased row.
  st.score += 10;
  const LocalTime at{st.score % 60, 12, 1, 2, 2026};
  {
    HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
    h.addScore(st, options, at);
    const fs::path file = dir / replayFileName(h.allScores.back());
    writeFile(file, "a friend's game");
    h.keepReplay("replay bytes", st);
    h.nameEntered("");
    EXPECT_EQ(fileText(file), "a friend's game");
  }
  // A dangling link at the next replay's name: nothing is created where it points.
  st.score += 10;
  fs::create_directories(dir / "elsewhere");
  {
    HIGHSCORE h(options, dir, saveFileSafely, moveFileAside);
    h.addScore(st, options, LocalTime{st.score % 60, 12, 1, 2, 2026});
    const fs::path file = dir / replayFileName(h.allScores.back());
    fs::create_symlink(dir / "elsewhere" / "target.clrp", file);
    h.keepReplay("replay bytes", st);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "target.clrp"));
    EXPECT_TRUE(fs::is_symlink(file));
    h.nameEntered("kept");
    EXPECT_TRUE(fs::is_symlink(file));
  }
}

// The start-up clean-up removes the temporary files that interrupted saves of replays left, and no other file.
TEST(ReplayFiles, TheStartUpCleanUpRemovesTheReplaysStaleTemporaryFiles) {
  const fs::path dir = scoreScratch();
  Options options = defaultOptions();
  const std::string replay = replayFileName(recordOf(options, "p", 700, 5));
  const std::vector<std::string> stale = {"." + replay + ".save-Ab3xYz"};
  const std::vector<std::string> stay = {".highscore.dat.save-Ab3xYz", ".notes.clrp.save-Ab3xYz",
                                         "." + replay + ".save-Ab3", replay, ".replay-.clrp.save-Ab3xYz"};
  for (const auto& names : {stale, stay})
    for (const std::string& name : names) writeFile(dir / name, "x");
  LogCapture log;
  EXPECT_EQ(removeStaleSaveFiles(dir, isReplayFileName, std::chrono::seconds(0)), 1);
  std::vector<std::string> expected = stay;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderNames(dir), expected);
  // One being written now (younger than a minute) is left alone.
  writeFile(dir / stale[0], "x");
  EXPECT_EQ(removeStaleSaveFiles(dir, isReplayFileName), 0);
  EXPECT_TRUE(fs::exists(dir / stale[0]));
}

}  // namespace
