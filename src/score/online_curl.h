#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "score/online.h"

struct PlayerSettings;

// The network library, once per process, when the network is first used (a transfer, an upload offered, the
// version check): libcurl is opened then (`libraryFile`, libcurl.so.4; the first call decides). Logs "\nnetwork
// layer initialised!" on success; "\nthe online features are unavailable: " and why when the library cannot be
// loaded, or the initialisation's failure line. Later calls give the first one's answer without a line.
bool initNetwork(const char* libraryFile = "libcurl.so.4");
// Only after a successful initNetwork (a process that never used the network has nothing to clean up).
void shutdownNetwork();
// What the online entries say when the network cannot be used: kNetworkUnavailableMessage and why.
std::string networkUnavailableText();


// HTTP transfers through libcurl's multi interface, advanced by poll() once per frame on the main thread: the
// window keeps drawing and answering while a request runs, and every request ends by its time-outs at the latest.
class HttpTransfers {
 public:
  using Done = std::function<void(const HttpResult&)>;

  HttpTransfers();
  // Transfers still running are dropped without calling their callbacks.
  ~HttpTransfers();
  HttpTransfers(const HttpTransfers&) = delete;
  HttpTransfers& operator=(const HttpTransfers&) = delete;

  void get(const std::string& url, Done done);
  // A multipart form post, one part per field, in order, then one file part per file. An error answer of the
  // server counts as a failure, as for get(), and a refusal (4xx) with a short plain-text reason carries it in
  // the result's reason.
  struct FormFile {
    std::string field, fileName, bytes;
  };
  void postForm(const std::string& url, const FormFields& fields, Done done, const std::vector<FormFile>& files = {});
  // Advances every transfer without waiting and calls the callbacks of those that ended (a callback may start new
  // transfers).
  void poll();
  bool busy() const { return !_running.empty(); }

  long connectTimeoutMs = 4000;
  long totalTimeoutMs = 8000;

 private:
  struct Transfer;
  void start(std::unique_ptr<Transfer> transfer, const std::string& url);
  void* newHandle(const Done& done);

  void* _multi = nullptr;  // made with the first transfer
  std::vector<std::unique_ptr<Transfer>> _running;
};

// What the online services ask of the game's user interface (the WORLD's message boxes and the browser).
class OnlineUi {
 public:
  virtual ~OnlineUi() = default;
  virtual void askYesNo(const std::string& text, std::function<void()> yes) = 0;
  virtual void showMessage(const std::string& text) = 0;
  virtual void openPage(const std::string& url) = 0;
};

// Score upload, version check and the home page, against the configured server.
class OnlineServices {
 public:
  OnlineServices(OnlineConfig config, OnlineUi& ui) : _config(std::move(config)), _ui(ui) {}

  const OnlineConfig& config() const { return _config; }
  HttpTransfers& transfers() { return _http; }
  void poll() { _http.poll(); }

  // The question after a record was named: "upload your highscore?"; without a server one log line instead.
  // `replay`: the game's replay with the personal fields blanked (blankedReplay), sent as the file field "replay";
  // empty when there is none.
  void offerUpload(const SCORE& score, const PlayerSettings& player, const std::string& replay = {});
  // Posts the score form; `done` gets why it was not accepted ("" when a 2xx answer came). Logs
  // "\nscore upload result:" and libcurl's code.
  void uploadForm(const SCORE& score, const PlayerSettings& player, const std::string& replay,
                  std::function<void(const std::string&)> done);
  // Uploads, asks whether to open the home page when that worked or says why it failed, then checks the version
  // either way and asks whether to open the download page when there is a major jump.
  void uploadScore(const SCORE& score, const PlayerSettings& player, const std::string& replay = {});
  // Reads the version file: only a 2xx answer that starts with a number is a version.
  void fetchLatestVersion(std::function<void(const VersionAnswer& answer, const HttpResult& result)> done);
  // The menu's "check for updates": the result text, or the failure (libcurl's code, the HTTP status, a file that
  // holds no number), in a message box; a major jump opens the download page too.
  void checkForUpdates();
  // The menu's "visit homepage".
  void visitHomepage();

 private:
  bool requireServer();
  bool requireNetwork();

  OnlineConfig _config;
  OnlineUi& _ui;
  HttpTransfers _http;
};
