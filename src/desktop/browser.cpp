/*
 * Starts xdg-open as a child process and keeps its pid in one list until reapBrowserOpeners finds
 * that it has ended. On Windows the functions are stubs that start nothing.
 */
#include "desktop/browser.h"

#include <algorithm>
#include <vector>

#include "s/log.h"

#if defined(_WIN32)
bool openInBrowser(const std::string& url) {
  logError("\ncould not open ", url, ": no browser opener in this build");
  return false;
}
void reapBrowserOpeners() {}
int browserOpenersRunning() { return 0; }
#else
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {
// The openers of this process that have not been collected yet.
std::vector<pid_t>& openers() {
  static std::vector<pid_t> pids;
  return pids;
}
}  // namespace

bool openInBrowser(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    logError("\nnot opening \"", url, "\" in the browser: only http and https addresses are opened");
    return false;
  }
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    logError("\ncould not open ", url, " in the browser: ", program, ": ", std::strerror(rc));
    return false;
  }
  openers().push_back(pid);
  logInfo("\nopening ", url, " in the browser");
  return true;
}

void reapBrowserOpeners() {
  std::erase_if(openers(), [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 while the opener still runs, which keeps its pid listed. ECHILD means there
    // is no such child to wait for, so the pid is dropped.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

int browserOpenersRunning() { return static_cast<int>(openers().size()); }
#endif
