// cubelune-server: the score server the game uploads to (see docs/server.md).
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "s/log.h"
#include "score_server.h"
#include "store.h"

int main(int argc, char** argv) {
  ServerSettings settings;
  settings.check = onlineConfigFromEnvironment();
  const std::string complaint = parseServerFlags(std::vector<std::string>(argv + 1, argv + argc), settings);
  if (complaint == "help") {
    std::cout << kServerUsage;
    return 0;
  }
  if (!complaint.empty()) {
    std::cerr << "cubelune-server: " << complaint << "\n" << kServerUsage;
    return 2;
  }

  // SIGTERM and SIGINT are taken by one watcher thread (every other thread blocks them): it stops the server, which
  // finishes the requests in flight before run() returns and the database is closed.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // Every connection is a descriptor: allow as many as the hard limit lets, so --connections can be reached.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::unique_ptr<ScoreStore> store;
  try {
    store = openStore(settings.db, settings.durability, settings.postgres);
  } catch (const std::exception& e) {
    logError("\ncubelune-server: ", e.what(), "\n");
    return 1;
  }
  ScoreServer server(settings, *store);
  if (!server.bind()) {
    logError("\ncubelune-server: cannot listen on ", settings.host, ":", settings.port, "\n");
    return 1;
  }
  std::atomic<bool> ended{false};
  std::thread watcher([&server, &ended, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (ended) return;  // woken at the end of a run that stopped by itself
    serverLog(false, "stopping on signal " + std::to_string(signal));
    server.stop();
  });
  serverLog(false, "cubelune-server listening on " + settings.host + ":" + std::to_string(server.port()) + " with " +
                       (settings.db.rfind("postgres", 0) == 0 ? "PostgreSQL" : "SQLite " + settings.db));
  server.run();
  // run() may also end without a signal (the socket failed): wake the watcher so it can be joined.
  ended = true;
  pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  store.reset();
  serverLog(false, "cubelune-server stopped\n");
  return 0;
}
