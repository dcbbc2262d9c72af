#include "platform/file_sync.h"

#if defined(_WIN32)
#include <io.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool syncFileToDisk(const std::filesystem::path& path) {
#if defined(_WIN32)
  // Windows cannot open a folder this way and flushes renames itself; sync files only.
  if (std::filesystem::is_directory(path)) return true;
  std::FILE* f = _wfopen(path.c_str(), L"r+b");
  if (!f) return false;
  const bool ok = _commit(_fileno(f)) == 0;
  return std::fclose(f) == 0 && ok;
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
#endif
}
