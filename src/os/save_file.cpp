#include "os/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "s/log.h"

namespace fs = std::filesystem;

namespace {

std::string systemText(int err) { return std::generic_category().message(err); }

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// Follows links at `path` to the name that really holds the file (which need not exist yet). False with a reason
// on a loop or a path that cannot be looked at.
bool followLinks(const fs::path& path, fs::path& target, std::string& reason) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) break;
      reason = "cannot look at " + quoted(p) + ": " + systemText(errno);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) {
      reason = "cannot read the link " + quoted(p) + ": " + ec.message();
      return false;
    }
    p = link.is_absolute() ? link : p.parent_path() / link;
    if (hops == 39) {
      reason = "too many levels of links at " + quoted(path);
      return false;
    }
  }
  target = p;
  return true;
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// The name of a save's temporary file without its six random characters: ".NAME.save-".
std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + ".save-"; }

// A rename or a new file is durable only once its folder is synced. The file itself is already complete then,
// so a failure here loses nothing and is not reported.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes all of `bytes` from offset 0, retrying short writes and interruptions. 0 on success, else the errno.
int writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

SaveOutcome failed(std::string reason) { return SaveOutcome{false, false, std::move(reason)}; }

// The fallback for a folder that takes no new file: the old bytes are overwritten, never truncated first, so a
// failure part-way leaves at worst a mix of old and new bytes of the full length, not an empty file.
SaveOutcome overwriteInPlace(const fs::path& target, std::string_view bytes, const std::string& whyNotAtomic) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return failed(whyNotAtomic + ", and the file itself is not writable: " + systemText(errno));
  int err = writeAll(fd, bytes);
  // A longer old file keeps no stale tail; cutting it comes after the new bytes are in place.
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0)
    return failed("writing " + quoted(target) + " in place (" + whyNotAtomic + ") failed: " + systemText(err) +
                  "; the file may be damaged");
  logError("\nsaved ", target.string(), " in place, not atomically: ", whyNotAtomic);
  return SaveOutcome{true, false, {}};
}

}  // namespace

SaveOutcome saveFileSafely(const fs::path& path, std::string_view bytes) {
  fs::path target;
  std::string reason;
  if (!followLinks(path, target, reason)) return failed(reason);
  const fs::path folder = folderOf(target);

  bool exists = false;
  mode_t mode = 0600;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return failed(quoted(target) + " is not a regular file");
    exists = true;
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return failed("cannot look at " + quoted(target) + ": " + systemText(errno));
  }

  // mkostemp creates the name exclusively (O_CREAT | O_EXCL), so it never opens a link someone planted there.
  std::string temporary = (folder / temporaryPrefix(target)).string() + "XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    const std::string why = "its folder " + quoted(folder) + " takes no new file: " + systemText(err);
    if (exists && (err == EACCES || err == EPERM)) return overwriteInPlace(target, bytes, why);
    return failed("cannot create a temporary file in " + quoted(folder) + ": " + systemText(err));
  }

  int err = 0;
  const char* step = "";
  if (::fchmod(fd, mode) != 0) {
    err = errno;
    step = "setting the mode of";
  } else if ((err = writeAll(fd, bytes)) != 0) {
    step = "writing";
  } else if (::fsync(fd) != 0) {
    err = errno;
    step = "syncing";
  }
  if (::close(fd) != 0 && err == 0) {
    err = errno;
    step = "closing";
  }
  if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
    err = errno;
    step = "renaming over the file";
  }
  if (err != 0) {
    ::unlink(temporary.c_str());
    return failed(std::string(step) + " " + quoted(fs::path(temporary)) + " failed: " + systemText(err));
  }
  syncFolder(folder);
  return SaveOutcome{true, true, {}};
}

MoveAsideOutcome moveFileAside(const fs::path& path) {
  MoveAsideOutcome out;
  fs::path target;
  if (!followLinks(path, target, out.reason)) return out;
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      out.ok = true;  // nothing there to protect
    } else {
      out.reason = "cannot look at " + quoted(target) + ": " + systemText(errno);
    }
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.reason = quoted(target) + " is not a regular file";
    return out;
  }
  for (int attempt = 1; attempt <= 99; ++attempt) {
    const fs::path aside = unreadableFileName(target, attempt);
    int rc = ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without a no-replace rename: a hard link is just as exclusive.
      rc = ::link(target.c_str(), aside.c_str());
      if (rc == 0 && ::unlink(target.c_str()) != 0) {
        const int err = errno;
        ::unlink(aside.c_str());
        out.reason = "cannot move " + quoted(target) + ": " + systemText(err);
        return out;
      }
    }
    if (rc == 0) {
      syncFolder(folderOf(target));
      out.ok = true;
      out.movedTo = aside;
      return out;
    }
    if (errno != EEXIST) {
      out.reason = "cannot move " + quoted(target) + " to " + quoted(aside) + ": " + systemText(errno);
      return out;
    }
  }
  out.reason = "no free name to move " + quoted(target) + " to (" + quoted(unreadableFileName(target, 99)) +
               " and the names before it are taken)";
  return out;
}

namespace {
// The interrupted saves' temporary files in `folder` whose target name `isTarget` accepts.
int removeStaleIn(const fs::path& folder, const std::function<bool(std::string_view)>& isTarget,
                  std::chrono::seconds age) {
  const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string_view infix = ".save-";
  const auto oldest = std::chrono::system_clock::now() - age;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // ".TARGET.save-XXXXXX", as saveFileSafely names them.
    if (name.size() < 1 + infix.size() + 6 + 1 || name[0] != '.' ||
        name.compare(name.size() - 6 - infix.size(), infix.size(), infix) != 0 ||
        name.find_first_not_of(allowed, name.size() - 6) != std::string::npos ||
        !isTarget(std::string_view(name).substr(1, name.size() - 1 - infix.size() - 6)))
      continue;
    struct stat st;
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (std::chrono::system_clock::from_time_t(st.st_mtime) > oldest) continue;  // a save may be writing it now
    if (::unlink(it->path().c_str()) != 0) {
      logError("\ncould not remove the temporary file ", it->path().string(), " of an interrupted save: ",
               systemText(errno));
      continue;
    }
    logError("\nremoved the temporary file ", it->path().string(), " of an interrupted save");
    ++removed;
  }
  return removed;
}
}  // namespace

int removeStaleSaveFiles(const fs::path& path, std::chrono::seconds age) {
  fs::path target;
  std::string reason;
  if (!followLinks(path, target, reason)) return 0;
  const std::string name = target.filename().string();
  return removeStaleIn(
      folderOf(target), [&name](std::string_view t) { return t == name; }, age);
}

int removeStaleSaveFiles(const fs::path& folder, const std::function<bool(std::string_view)>& isTarget,
                         std::chrono::seconds age) {
  return removeStaleIn(folder, isTarget, age);
}
