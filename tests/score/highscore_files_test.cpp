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
  // No temporary file left behind (the page of the empty variant list is small enough to be written).
  EXPECT_EQ(names, (std::vector<std::string>{"highscore.dat", "highscore.html"}));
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

}  // namespace
