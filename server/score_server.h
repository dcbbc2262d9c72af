#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
  // The routes run on two pools of `workers` threads each (uploads, everything else), each with room for `queue`
  // waiting requests (beyond: 503); connections are read and written by the HTTP library's event thread.
  int workers = 8;
  int queue = 256;
  int connections = 1000;  // open connections in all
  int perAddress = 16;     // open connections per client address (not 127.0.0.1, ::1, a trusted proxy); 0: no limit
  int keepAliveRequests = 20;
  int keepAliveSeconds = 1;
  int timeoutSeconds = 5;  // no byte read or written for this long while a request is read or answered
  std::size_t uploadBodyLimit = kMaxUploadBytes;  // the score form's whole body, with its replay
  PostgresLimits postgres;                        // pool size, statement timeout, wait for a connection
  OnlineConfig check;                             // the check value's constants
  ReplayRules replays;                            // what an upload's replay must be
};

// One line in the server's log (a request, an error, a start or stop): all under one lock, so lines never mix.
void serverLog(bool error, const std::string& line);
// A text made safe for one field of a log line: control characters, spaces and backslashes as \xNN ("-" for
// nothing).
std::string logField(std::string_view text);
// A message made safe for the end of a log line: control characters and backslashes as \xNN.
std::string logText(std::string_view text);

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
  // Serves until stop(); requests in flight are answered first (see HttpServer::run).
  void run();
  // From any thread (a signal watcher, a test).
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  int _port = 0;
};
