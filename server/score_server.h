#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "replay_upload.h"
#include "score/online.h"
#include "store.h"

// What the server is told by its flags (and the check-value constants by the game's environment variables).
struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 8080;                     // 0: any free port (tests)
  std::string db = "scores.sqlite";    // a file, or a postgresql:// URL
  std::string latestVersion;           // what version.txt says; the server's own program version by default
  std::string downloadUrl;             // shown on the home page when set
  int uploadLimit = 30;                // uploads per address and minute; 0: no limit
  std::vector<std::string> trustedProxies;
  Durability durability = Durability::Normal;
  // The worker pool: every connection holds a worker while it is open, so keep-alive is kept short and bounded;
  // connections beyond the queue wait in the kernel's backlog instead of in memory.
  int workers = 64;
  int queue = 256;
  int keepAliveRequests = 20;
  int keepAliveSeconds = 1;
  int timeoutSeconds = 5;  // to read a request, to write an answer
  OnlineConfig check;      // the check value's constants
  ReplayRules replays;     // what an upload's replay must be
};

// Reads the flags (argv[1] onwards) into `settings`. Returns the complaint, or an empty text when they were good;
// "help" when --help was asked for.
std::string parseServerFlags(const std::vector<std::string>& args, ServerSettings& settings);
extern const char* const kServerUsage;

// The HTTP side: routes, checks, limits and the log line of every request.
class ScoreServer {
 public:
  ScoreServer(ServerSettings settings, ScoreStore& store,
              std::function<std::time_t()> clock = [] { return std::time(nullptr); });
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Binds the listening socket; false when the address cannot be had. port() then tells the port.
  bool bind();
  int port() const { return _port; }
  // Serves until stop(); requests in flight finish first.
  void run();
  // From any thread (a signal watcher, a test).
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  int _port = 0;
};
