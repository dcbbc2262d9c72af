#include "score/online_curl.h"

#include <algorithm>

#include "platform/curl_library.h"
#include "s/log.h"
#include "stored/options.h"

namespace {
// The network layer of the process, set up by the first initNetwork.
struct Network {
  bool tried = false;
  bool ready = false;
  CurlLibrary library;
  std::string unavailable;  // why it is not ready
};
Network& network() {
  static Network n;
  return n;
}
// libcurl's functions; only called once initNetwork has said yes.
const CurlLibrary& curl() { return network().library; }
}  // namespace

bool initNetwork(const char* libraryFile) {
  Network& n = network();
  if (n.tried) return n.ready;
  n.tried = true;
  std::string failure;
  if (!openCurlLibrary(libraryFile, n.library, failure)) {
    n.unavailable = std::string(libraryFile) + " could not be loaded: " + failure;
    logError("\nthe online features are unavailable: ", n.unavailable);
    return false;
  }
  if (n.library.global_init(CURL_GLOBAL_ALL) == CURLE_OK) {
    logInfo("\nnetwork layer initialised!");
    n.ready = true;
    return true;
  }
  n.unavailable = "the network library could not be initialised";
  logError("\ninitialisation of network layer failed!");
  return false;
}

std::string networkUnavailableText() {
  return std::string(kNetworkUnavailableMessage) + ":\n" + network().unavailable;
}

void shutdownNetwork() {
  Network& n = network();
  if (n.ready) n.library.global_cleanup();
  n.ready = false;
}

namespace {
// A version file is one line; an answer far beyond that is not one, and is not kept in memory.
constexpr std::size_t kMaxBody = 1 << 20;

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const std::size_t n = size * count;
  if (body->size() + n > kMaxBody) return 0;  // ends the transfer with a write error
  body->append(data, n);
  return n;
}
}  // namespace

namespace {
// The first line of a short plain-text answer (the score server's reason for refusing an upload), or "" when the
// body is not one: an HTML error page, bytes outside printable ASCII, or more than a short line.
std::string refusalText(const std::string& body) {
  const std::string line = body.substr(0, body.find('\n'));
  if (line.empty() || line.size() > 300 || line[0] == '<') return {};
  for (const char c : line)
    if (c < 0x20 || c > 0x7e) return {};
  return line;
}
}  // namespace

struct HttpTransfers::Transfer {
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  std::string body;
  char error[CURL_ERROR_SIZE] = {};
  Done done;
  bool failOnError = true;  // false: an error answer's body is read (a refused upload says why)

  ~Transfer() {
    if (easy) curl().easy_cleanup(easy);
    if (mime) curl().mime_free(mime);
  }
};

HttpTransfers::HttpTransfers() = default;

HttpTransfers::~HttpTransfers() {
  for (auto& t : _running) curl().multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
  _running.clear();
  if (_multi) curl().multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpTransfers::start(std::unique_ptr<Transfer> t, const std::string& url) {
  CURL* e = t->easy;
  curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
  curl().easy_setopt(e, CURLOPT_WRITEDATA, &t->body);
  curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // An error page is not the version file, and a refused upload is not an uploaded score.
  curl().easy_setopt(e, CURLOPT_FAILONERROR, t->failOnError ? 1L : 0L);
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  Transfer* raw = t.get();
  _running.push_back(std::move(t));
  if (!_multi) _multi = curl().multi_init();
  if (!_multi || curl().multi_add_handle(static_cast<CURLM*>(_multi), raw->easy) != CURLM_OK) {
    std::unique_ptr<Transfer> failed = std::move(_running.back());
    _running.pop_back();
    HttpResult r;
    r.code = CURLE_FAILED_INIT;
    r.reason = curl().easy_strerror(CURLE_FAILED_INIT);
    if (failed->done) failed->done(r);
  }
}

// A new transfer's handle, or null after `done` was told why there is none (the network cannot be used, or
// libcurl could not make one).
void* HttpTransfers::newHandle(const Done& done) {
  CURL* easy = initNetwork() ? curl().easy_init() : nullptr;
  if (!easy) {
    HttpResult r;
    r.code = CURLE_FAILED_INIT;
    r.reason = network().ready ? curl().easy_strerror(CURLE_FAILED_INIT) : network().unavailable;
    if (done) done(r);
  }
  return easy;
}

void HttpTransfers::get(const std::string& url, Done done) {
  auto t = std::make_unique<Transfer>();
  t->done = std::move(done);
  t->easy = static_cast<CURL*>(newHandle(t->done));
  if (!t->easy) return;
  curl().easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
  start(std::move(t), url);
}

void HttpTransfers::postForm(const std::string& url, const FormFields& fields, Done done,
                             const std::vector<FormFile>& files) {
  auto t = std::make_unique<Transfer>();
  t->done = std::move(done);
  t->failOnError = false;
  t->easy = static_cast<CURL*>(newHandle(t->done));
  if (!t->easy) return;
  t->mime = curl().mime_init(t->easy);
  for (const auto& [key, value] : fields) {
    curl_mimepart* part = curl().mime_addpart(t->mime);
    curl().mime_name(part, key.c_str());
    curl().mime_data(part, value.data(), value.size());
  }
  for (const FormFile& file : files) {
    curl_mimepart* part = curl().mime_addpart(t->mime);
    curl().mime_name(part, file.field.c_str());
    curl().mime_filename(part, file.fileName.c_str());
    curl().mime_type(part, "application/octet-stream");
    curl().mime_data(part, file.bytes.data(), file.bytes.size());
  }
  curl().easy_setopt(t->easy, CURLOPT_MIMEPOST, t->mime);
  start(std::move(t), url);
}

void HttpTransfers::poll() {
  if (!_multi || _running.empty()) return;
  auto* multi = static_cast<CURLM*>(_multi);
  int stillRunning = 0;
  curl().multi_perform(multi, &stillRunning);
  // Collect the finished ones first: their callbacks may start new transfers.
  std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> finished;
  int queued = 0;
  while (CURLMsg* msg = curl().multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(_running.begin(), _running.end(),
                           [&](const std::unique_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
    if (it == _running.end()) continue;
    const CURLcode code = msg->data.result;
    curl().multi_remove_handle(multi, (*it)->easy);
    finished.emplace_back(std::move(*it), code);
    _running.erase(it);
  }
  for (auto& [t, code] : finished) {
    HttpResult r;
    r.code = static_cast<int>(code);
    if (code != CURLE_OK) r.reason = t->error[0] ? t->error : curl().easy_strerror(code);
    curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(t->body);
    if (r.code == CURLE_OK && !t->failOnError && r.status >= 400) {
      // As libcurl says it for the other transfers, with the server's reason for a refusal when it gave one.
      r.code = CURLE_HTTP_RETURNED_ERROR;
      r.reason = "The requested URL returned error: " + std::to_string(r.status);
      if (r.status < 500) {
        const std::string why = refusalText(r.body);
        if (!why.empty()) r.reason += " (" + why + ")";
      }
    }
    if (t->done) t->done(r);
  }
}

bool OnlineServices::requireServer() {
  if (_config.configured()) return true;
  _ui.showMessage(kNoServerMessage);
  return false;
}

bool OnlineServices::requireNetwork() {
  if (initNetwork()) return true;
  _ui.showMessage(networkUnavailableText());
  return false;
}

void OnlineServices::offerUpload(const SCORE& score, const PlayerSettings& player, const std::string& replay) {
  if (!_config.configured()) {
    logInfo("\nno score server is configured (CUBELUNE_SERVER_URL): the upload is not offered.");
    return;
  }
  if (!initNetwork()) {
    logInfo("\nthe online features are unavailable: the upload is not offered.");
    return;
  }
  _ui.askYesNo(kUploadQuestion, [this, score, player, replay] { uploadScore(score, player, replay); });
}

void OnlineServices::uploadForm(const SCORE& score, const PlayerSettings& player, const std::string& replay,
                                std::function<void(const std::string&)> done) {
  std::vector<HttpTransfers::FormFile> files;
  if (!replay.empty()) files.push_back({"replay", "game.clrp", replay});
  _http.postForm(
      _config.scoreFormUrl(), uploadFields(score, player, _config),
      [done = std::move(done)](const HttpResult& r) {
        logInfo("\nscore upload result:", r.code);
        const std::string problem = httpAnswerProblem(r);
        if (!problem.empty()) logError("\n", uploadFailedText(problem));
        if (done) done(problem);
      },
      files);
}

void OnlineServices::uploadScore(const SCORE& score, const PlayerSettings& player, const std::string& replay) {
  uploadForm(score, player, replay, [this](const std::string& problem) {
    if (problem.empty())
      _ui.askYesNo(kUploadedQuestion, [this] { _ui.openPage(_config.homePageUrl()); });
    else
      _ui.showMessage(uploadFailedText(problem));
    fetchLatestVersion([this](const VersionAnswer& answer, const HttpResult&) {
      if (answer.ok && isNewerVersion(answer.version))
        _ui.askYesNo(newerVersionQuestion(answer.version), [this] { _ui.openPage(_config.homePageUrl()); });
    });
  });
}

namespace {
// The failed check's text: libcurl's code when the transfer failed, else what was wrong with the answer.
std::string versionFailure(const VersionAnswer& a, const HttpResult& r) {
  return r.code != 0 ? versionFetchFailedText(r.code, r.reason) : versionCheckFailedText(a.problem);
}
}  // namespace

void OnlineServices::fetchLatestVersion(std::function<void(const VersionAnswer&, const HttpResult&)> done) {
  _http.get(_config.versionFileUrl(), [done = std::move(done)](const HttpResult& r) {
    const VersionAnswer answer = readVersionAnswer(r);
    if (!answer.ok) logError("\n", versionFailure(answer, r));
    if (done) done(answer, r);
  });
}

void OnlineServices::checkForUpdates() {
  if (!requireServer() || !requireNetwork()) return;
  fetchLatestVersion([this](const VersionAnswer& answer, const HttpResult& r) {
    if (!answer.ok) {
      _ui.showMessage(versionFailure(answer, r));
      return;
    }
    _ui.showMessage(updateCheckText(answer.version));
    if (isNewerVersion(answer.version)) _ui.openPage(_config.homePageUrl());
  });
}

void OnlineServices::visitHomepage() {
  if (!requireServer()) return;
  _ui.openPage(_config.homePageUrl());
}
