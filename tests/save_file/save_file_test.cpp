#include "os/save_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() /
           ("cubelune_save_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    fs::permissions(_dir, fs::perms::all);  // the unprivileged cases below must be able to reach it
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(_dir, fs::perms::owner_all, ec);
    fs::remove_all(_dir, ec);
  }
  fs::path operator/(const char* name) const { return _dir / name; }
  std::size_t entries() const { return std::distance(fs::directory_iterator(_dir), {}); }

  fs::path _dir;
};

std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

unsigned modeOf(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs `body` in a child process (as the unprivileged user 65534 when `unprivileged`, since root ignores file
// permissions) and gives its exit status: what the body checks there is reported back through it.
int inChild(bool unprivileged, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SaveFile, ReplacesTheContentAndLeavesNothingElse) {
  const fs::path file = *this / "cubelune.dat";
  put(file, std::string(9000, 'o'));  // a longer old file leaves no tail
  const SaveOutcome out = saveFileSafely(file, "new bytes");
  EXPECT_TRUE(out.ok) << out.reason;
  EXPECT_TRUE(out.atomic);
  EXPECT_EQ(contentOf(file), "new bytes");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(SaveFile, KeepsTheModeAndGivesNewFilesOwnerOnlyAccess) {
  const fs::path file = *this / "kept.dat";
  put(file, "x");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(saveFileSafely(file, "y").ok);
  EXPECT_EQ(modeOf(file), 0640u);

  const mode_t old = ::umask(0);  // even a permissive umask gives a new file 0600
  const SaveOutcome out = saveFileSafely(*this / "new.dat", "z");
  ::umask(old);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(modeOf(*this / "new.dat"), 0600u);
}

TEST_F(SaveFile, FollowsALinkAtTheNameSoTheLinkStays) {
  fs::create_directory(*this / "real");
  put(*this / "real" / "options.dat", "old");
  fs::create_symlink("real/options.dat", *this / "cubelune.dat");
  ASSERT_TRUE(saveFileSafely(*this / "cubelune.dat", "new").ok);
  EXPECT_TRUE(fs::is_symlink(*this / "cubelune.dat"));
  EXPECT_EQ(contentOf(*this / "real" / "options.dat"), "new");
  // The temporary file went to the target's folder: nothing was left in either.
  EXPECT_EQ(std::distance(fs::directory_iterator(*this / "real"), {}), 1);
  EXPECT_EQ(entries(), 2u);

  // A dangling link gets its target created; a loop is refused with a reason.
  fs::create_symlink("real/later.dat", *this / "dangling.dat");
  EXPECT_TRUE(saveFileSafely(*this / "dangling.dat", "fresh").ok);
  EXPECT_EQ(contentOf(*this / "real" / "later.dat"), "fresh");
  fs::create_symlink("loop.dat", *this / "loop.dat");
  const SaveOutcome loop = saveFileSafely(*this / "loop.dat", "x");
  EXPECT_FALSE(loop.ok);
  EXPECT_NE(loop.reason.find("too many levels of links"), std::string::npos) << loop.reason;
}

TEST_F(SaveFile, LinksPlantedAtLikelyTemporaryNamesAreNeverFollowed) {
  put(*this / "victim", "precious");
  for (const char* name : {"cubelune.dat.tmp", ".cubelune.dat.save-XXXXXX", "cubelune.dat~", "cubelune.dat.new"})
    fs::create_symlink(*this / "victim", *this / name);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(saveFileSafely(*this / "cubelune.dat", "save " + std::to_string(i)).ok);
  EXPECT_EQ(contentOf(*this / "victim"), "precious");
  EXPECT_EQ(contentOf(*this / "cubelune.dat"), "save 49");
  EXPECT_EQ(entries(), 6u);
}

TEST_F(SaveFile, FailuresKeepTheOldFileAndSayWhy) {
  // A folder in the file's place.
  fs::create_directory(*this / "folder.dat");
  SaveOutcome out = saveFileSafely(*this / "folder.dat", "x");
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.reason.find("is not a regular file"), std::string::npos) << out.reason;

  // A full disk: a file size limit with SIGXFSZ ignored makes the write fail part-way, as a full disk does.
  const fs::path file = *this / "cubelune.dat";
  put(file, "the old options");
  const int status = inChild(false, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const SaveOutcome full = saveFileSafely(file, std::string(100000, 'n'));
    if (full.ok) return 1;
    if (full.reason.find("File too large") == std::string::npos) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contentOf(file), "the old options");
  EXPECT_EQ(entries(), 2u);  // no temporary file left behind
}

TEST_F(SaveFile, AFolderThatTakesNoNewFileIsWrittenInPlace) {
  const fs::path file = *this / "cubelune.dat";
  put(file, "old content, longer than the new");
  ::chown(file.c_str(), 65534, 65534);
  ::chmod(file.c_str(), 0640);
  ::chmod(_dir.c_str(), 0555);
  EXPECT_EQ(inChild(true,
                    [&] {
                      if (::access(_dir.c_str(), W_OK) == 0)
                        return 3;  // the case needs a folder that refuses new files
                      const SaveOutcome out = saveFileSafely(file, "new content");
                      return out.ok && !out.atomic ? 0 : 1;
                    }),
            0);
  EXPECT_EQ(contentOf(file), "new content");
  EXPECT_EQ(modeOf(file), 0640u);

  // Neither folder nor file writable: the save fails, saying why, and the file stays.
  ::chmod(file.c_str(), 0440);
  EXPECT_EQ(inChild(true,
                    [&] {
                      const SaveOutcome out = saveFileSafely(file, "other");
                      return !out.ok && out.reason.find("Permission denied") != std::string::npos ? 0 : 1;
                    }),
            0);
  EXPECT_EQ(contentOf(file), "new content");
}

TEST_F(SaveFile, MovesAsideUnderAFreeNameNeverReplacingOne) {
  const fs::path file = *this / "cubelune.dat";
  put(file, "first");
  MoveAsideOutcome out = moveFileAside(file);
  ASSERT_TRUE(out.ok) << out.reason;
  EXPECT_EQ(out.movedTo, *this / "cubelune.dat.unreadable");
  EXPECT_FALSE(fs::exists(file));

  put(file, "second");
  out = moveFileAside(file);
  ASSERT_TRUE(out.ok) << out.reason;
  EXPECT_EQ(out.movedTo, *this / "cubelune.dat.unreadable-2");
  EXPECT_EQ(contentOf(*this / "cubelune.dat.unreadable"), "first");
  EXPECT_EQ(contentOf(*this / "cubelune.dat.unreadable-2"), "second");

  // A link's target is moved; the link stays (dangling until the next save creates the target again).
  fs::create_directory(*this / "real");
  put(*this / "real" / "o.dat", "linked");
  fs::create_symlink("real/o.dat", *this / "link.dat");
  out = moveFileAside(*this / "link.dat");
  ASSERT_TRUE(out.ok) << out.reason;
  EXPECT_EQ(out.movedTo, *this / "real" / "o.dat.unreadable");
  EXPECT_TRUE(fs::is_symlink(*this / "link.dat"));

  // Nothing there: nothing to protect. A folder is not moved.
  out = moveFileAside(*this / "missing.dat");
  EXPECT_TRUE(out.ok);
  EXPECT_TRUE(out.movedTo.empty());
  fs::create_directory(*this / "folder.dat");
  out = moveFileAside(*this / "folder.dat");
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.reason.find("is not a regular file"), std::string::npos);
}

TEST(UnreadableFileName, SaysWhyAndCounts) {
  EXPECT_EQ(unreadableFileName("dir/cubelune.dat").string(), "dir/cubelune.dat.unreadable");
  EXPECT_EQ(unreadableFileName("cubelune.dat", 3).string(), "cubelune.dat.unreadable-3");
}

}  // namespace
