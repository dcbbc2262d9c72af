#include "score/online_curl.h"

#include <curl/curl.h>

#include <algorithm>

#include "s/log.h"
#include "stored/options.h"

bool initNetwork() {
  if (curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK) {
    logInfo("\nnetwork layer initialised!");
    return true;
  }
  logError("\ninitialisation of network layer failed!");
  return false;
}

void shutdownNetwork() { curl_global_cleanup(); }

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

struct HttpTransfers::Transfer {
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  std::string body;
  char error[CURL_ERROR_SIZE] = {};
  Done done;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
  }
};

HttpTransfers::HttpTransfers() : _multi(curl_multi_init()) {}

HttpTransfers::~HttpTransfers() {
  for (auto& t : _running) curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
  _running.clear();
  if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpTransfers::start(std::unique_ptr<Transfer> t, const std::string& url) {
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t->body);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // An error page is not the version file, and a refused upload is not an uploaded score.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  Transfer* raw = t.get();
  _running.push_back(std::move(t));
  if (!_multi || curl_multi_add_handle(static_cast<CURLM*>(_multi), raw->easy) != CURLM_OK) {
    std::unique_ptr<Transfer> failed = std::move(_running.back());
    _running.pop_back();
    HttpResult r;
    r.code = CURLE_FAILED_INIT;
    r.reason = curl_easy_strerror(CURLE_FAILED_INIT);
    if (failed->done) failed->done(r);
  }
}

void HttpTransfers::get(const std::string& url, Done done) {
  auto t = std::make_unique<Transfer>();
  t->done = std::move(done);
  t->easy = curl_easy_init();
  if (!t->easy) {
    HttpResult r{CURLE_FAILED_INIT, 0, curl_easy_strerror(CURLE_FAILED_INIT), {}};
    if (t->done) t->done(r);
    return;
  }
  curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
  start(std::move(t), url);
}

void HttpTransfers::postForm(const std::string& url, const FormFields& fields, Done done) {
  auto t = std::make_unique<Transfer>();
  t->done = std::move(done);
  t->easy = curl_easy_init();
  if (!t->easy) {
    HttpResult r{CURLE_FAILED_INIT, 0, curl_easy_strerror(CURLE_FAILED_INIT), {}};
    if (t->done) t->done(r);
    return;
  }
  t->mime = curl_mime_init(t->easy);
  for (const auto& [key, value] : fields) {
    curl_mimepart* part = curl_mime_addpart(t->mime);
    curl_mime_name(part, key.c_str());
    curl_mime_data(part, value.data(), value.size());
  }
  curl_easy_setopt(t->easy, CURLOPT_MIMEPOST, t->mime);
  start(std::move(t), url);
}

void HttpTransfers::poll() {
  if (!_multi || _running.empty()) return;
  auto* multi = static_cast<CURLM*>(_multi);
  int stillRunning = 0;
  curl_multi_perform(multi, &stillRunning);
  // Collect the finished ones first: their callbacks may start new transfers.
  std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> finished;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(_running.begin(), _running.end(),
                           [&](const std::unique_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
    if (it == _running.end()) continue;
    const CURLcode code = msg->data.result;
    curl_multi_remove_handle(multi, (*it)->easy);
    finished.emplace_back(std::move(*it), code);
    _running.erase(it);
  }
  for (auto& [t, code] : finished) {
    HttpResult r;
    r.code = static_cast<int>(code);
    if (code != CURLE_OK) r.reason = t->error[0] ? t->error : curl_easy_strerror(code);
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(t->body);
    if (t->done) t->done(r);
  }
}

bool OnlineServices::requireServer() {
  if (_config.configured()) return true;
  _ui.showMessage(kNoServerMessage);
  return false;
}

void OnlineServices::offerUpload(const SCORE& score, const PlayerSettings& player) {
  if (!_config.configured()) {
    logInfo("\nno score server is configured (CUBELUNE_SERVER_URL): the upload is not offered.");
    return;
  }
  _ui.askYesNo(kUploadQuestion, [this, score, player] { uploadScore(score, player); });
}

void OnlineServices::uploadForm(const SCORE& score, const PlayerSettings& player,
                                std::function<void(const std::string&)> done) {
  _http.postForm(_config.scoreFormUrl(), uploadFields(score, player, _config),
                 [done = std::move(done)](const HttpResult& r) {
                   logInfo("\nscore upload result:", r.code);
                   const std::string problem = httpAnswerProblem(r);
                   if (!problem.empty()) logError("\n", uploadFailedText(problem));
                   if (done) done(problem);
                 });
}

void OnlineServices::uploadScore(const SCORE& score, const PlayerSettings& player) {
  uploadForm(score, player, [this](const std::string& problem) {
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
  if (!requireServer()) return;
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
