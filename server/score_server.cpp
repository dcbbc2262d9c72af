#include "score_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "access.h"
#include "input/replay.h"
#include "replay_upload.h"
#include "s/log.h"
#include "score_pages.h"

namespace {

// An upload carries its game's replay (a ten-minute game takes well under 64 KiB).
constexpr std::size_t kMaxBody = kMaxUploadBytes;
constexpr int kHomePerVariant = 10;
constexpr int kListenBacklog = 1024;
constexpr int kVariantPageScores = 100;
constexpr const char* kUnavailable = "the score database is not available now; try again later\n";

// cpp-httplib's own pool queues without bound; this one holds at most `limit` waiting connections and makes the
// accepting thread wait beyond that, so a flood waits in the kernel's listen backlog instead of in memory.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(int workers, int limit) : _limit(static_cast<std::size_t>(std::max(1, limit))) {
    for (int i = 0; i < std::max(1, workers); ++i) _threads.emplace_back([this] { work(); });
  }
  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(_mutex);
    _room.wait(lock, [this] { return _jobs.size() < _limit || _shutdown; });
    _jobs.push_back(std::move(fn));
    _ready.notify_one();
  }
  // Runs what is queued, then ends the workers.
  void shutdown() override {
    {
      std::lock_guard lock(_mutex);
      _shutdown = true;
    }
    _ready.notify_all();
    _room.notify_all();
    for (std::thread& t : _threads) t.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(_mutex);
        _ready.wait(lock, [this] { return !_jobs.empty() || _shutdown; });
        if (_jobs.empty()) return;
        fn = std::move(_jobs.front());
        _jobs.pop_front();
      }
      _room.notify_one();
      fn();
    }
  }

  std::size_t _limit;
  std::mutex _mutex;
  std::condition_variable _ready, _room;
  std::deque<std::function<void()>> _jobs;
  std::vector<std::thread> _threads;
  bool _shutdown = false;
};

thread_local std::chrono::steady_clock::time_point requestStart;

bool parseInt(const std::string& text, int low, int high, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

const char* const kServerUsage =
    "usage: cubelune-server [options]\n"
    "  --listen ADDR:PORT      where to listen (default 127.0.0.1:8080)\n"
    "  --db PATH|URL           an SQLite file (default scores.sqlite) or postgresql://user@host:port/db\n"
    "  --latest-version X      what version.txt says (default: this server's version)\n"
    "  --download-url URL      the download link on the home page\n"
    "  --upload-limit N        uploads per client address and minute, 0 = no limit (default 30)\n"
    "  --trusted-proxy ADDR    a reverse proxy whose X-Forwarded-For is believed (repeatable)\n"
    "  --durable normal|full   SQLite: normal survives a killed server, full a power loss too (default normal)\n"
    "  --workers N             worker threads (default 64); --queue N connections waiting for one (default 256)\n"
    "  --keep-alive N:SECONDS  requests per connection and idle seconds (default 20:1)\n"
    "  --timeout SECONDS       to read a request or write an answer (default 5)\n"
    "  --max-replay-steps N    the longest replay played to check an upload (default 360000, two hours)\n"
    "  --accept-without-replay store uploads without a replay too (older clients), shown \"not verified\"\n"
    "  --check-threads N       replays checked at once (default: cores - 1, at least 1)\n"
    "  --check-queue N         uploads waiting for a check; beyond that 503 with Retry-After (default 32)\n"
    "The check value's constants come from CUBELUNE_MC_MULTIPLIER and CUBELUNE_MC_KEY, as in the game.\n";

std::string parseServerFlags(const std::vector<std::string>& args, ServerSettings& s) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") return "help";
    if (flag == "--accept-without-replay") {
      s.replays.acceptWithoutReplay = true;
      continue;
    }
    if (i + 1 >= args.size()) return flag + " needs a value";
    const std::string& v = args[++i];
    if (flag == "--listen") {
      const std::size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0 || !parseInt(v.substr(colon + 1), 0, 65535, s.port))
        return "--listen wants ADDR:PORT";
      s.host = v.substr(0, colon);
      if (s.host.size() > 2 && s.host.front() == '[' && s.host.back() == ']') s.host = s.host.substr(1, s.host.size() - 2);
    } else if (flag == "--db") {
      s.db = v;
    } else if (flag == "--latest-version") {
      std::istringstream in(v);
      float f = 0;
      if (!(in >> f) || !in.eof()) return "--latest-version wants a number";
      s.latestVersion = v;
    } else if (flag == "--download-url") {
      s.downloadUrl = v;
    } else if (flag == "--upload-limit") {
      if (!parseInt(v, 0, 1000000, s.uploadLimit)) return "--upload-limit wants a count";
    } else if (flag == "--trusted-proxy") {
      s.trustedProxies.push_back(v);
    } else if (flag == "--durable") {
      if (v == "normal")
        s.durability = Durability::Normal;
      else if (v == "full")
        s.durability = Durability::Full;
      else
        return "--durable wants normal or full";
    } else if (flag == "--workers") {
      if (!parseInt(v, 1, 1024, s.workers)) return "--workers wants 1 to 1024";
    } else if (flag == "--queue") {
      if (!parseInt(v, 1, 100000, s.queue)) return "--queue wants 1 to 100000";
    } else if (flag == "--keep-alive") {
      const std::size_t colon = v.find(':');
      if (colon == std::string::npos || !parseInt(v.substr(0, colon), 1, 10000, s.keepAliveRequests) ||
          !parseInt(v.substr(colon + 1), 0, 300, s.keepAliveSeconds))
        return "--keep-alive wants N:SECONDS";
    } else if (flag == "--check-threads") {
      if (!parseInt(v, 1, 256, s.replays.checkThreads)) return "--check-threads wants 1 to 256";
    } else if (flag == "--check-queue") {
      if (!parseInt(v, 0, 100000, s.replays.checkQueue)) return "--check-queue wants 0 to 100000";
    } else if (flag == "--max-replay-steps") {
      int steps = 0;
      if (!parseInt(v, 1, static_cast<int>(kMaxReplaySteps), steps))
        return "--max-replay-steps wants 1 to " + std::to_string(kMaxReplaySteps);
      s.replays.maxSteps = static_cast<std::uint32_t>(steps);
    } else if (flag == "--timeout") {
      if (!parseInt(v, 1, 600, s.timeoutSeconds)) return "--timeout wants seconds";
    } else {
      return "unknown option " + flag;
    }
  }
  return "";
}

struct ScoreServer::Impl {
  ServerSettings settings;
  ScoreStore& store;
  std::function<std::time_t()> clock;
  UploadLimiter limiter;
  ReplayCheckGate checkGate;
  httplib::Server http;
  std::mutex logMutex;
  int listenSocket = -1;
  // The home page is built from every variant's best scores: at most once a second, however many ask for it.
  std::mutex homeMutex;
  std::string homePage;
  std::chrono::steady_clock::time_point homeBuilt{};
  bool homeBuilding = false;

  Impl(ServerSettings s, ScoreStore& st, std::function<std::time_t()> c)
      : settings(std::move(s)),
        store(st),
        clock(std::move(c)),
        limiter(settings.uploadLimit),
        checkGate(settings.replays.checkThreads, settings.replays.checkQueue) {}

  std::string clientOf(const httplib::Request& req) const {
    return clientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), settings.trustedProxies);
  }

  static void text(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "text/plain; charset=utf-8");
  }

  void upload(const httplib::Request& req, httplib::Response& res) {
    if (!limiter.allow(clientOf(req))) return text(res, 429, "too many uploads from this address; try again later\n");
    if (!req.is_multipart_form_data()) return text(res, 400, "expected multipart/form-data\n");
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string* replay = nullptr;
    for (const auto& [name, part] : req.files) {
      if (name != "replay") {
        fields.emplace_back(name, part.content);
      } else if (replay) {
        return text(res, 400, "field replay more than once\n");
      } else {
        replay = &part.content;
      }
    }
    const FormCheck check = checkScoreForm(fields, clock(), settings.check);
    if (!check.ok) return text(res, 400, check.reason + "\n");
    std::optional<ReplayCheckGate::Turn> turn;
    if (replay && !turn.emplace(checkGate.enter())) {
      res.set_header("Retry-After", "10");
      return text(res, 503, "the server is busy checking other games; try again later\n");
    }
    const ReplayedUpload checked = verifyUpload(check.score, fields, replay, settings.replays);
    if (checked.status != 200) return text(res, checked.status, checked.reason + "\n");
    const bool added = store.add(checked.score);
    text(res, 200, added ? "score stored\n" : "score was already stored\n");
  }

  void home(httplib::Response& res) {
    const auto now = std::chrono::steady_clock::now();
    {
      // While one request builds the new page, the others get the page of the last second instead of waiting.
      std::lock_guard lock(homeMutex);
      const bool fresh = now - homeBuilt < std::chrono::seconds(1);
      if (!homePage.empty() && (fresh || homeBuilding)) return res.set_content(homePage, "text/html; charset=utf-8");
      homeBuilding = true;
    }
    std::string page;
    try {
      page = homePageHtml(store.bestOfEachVariant(kHomePerVariant), settings.downloadUrl);
    } catch (...) {
      std::lock_guard lock(homeMutex);
      homeBuilding = false;
      throw;
    }
    std::lock_guard lock(homeMutex);
    homePage = page;
    homeBuilt = now;
    homeBuilding = false;
    res.set_content(page, "text/html; charset=utf-8");
  }

  void variant(const httplib::Request& req, httplib::Response& res) {
    const auto key = parseVariantPath(req.matches[1].str());
    if (!key) return text(res, 404, "no such page\n");
    res.set_content(variantPageHtml(*key, store.best(*key, kVariantPageScores)), "text/html; charset=utf-8");
  }

  void variantJson(const httplib::Request& req, httplib::Response& res) {
    const auto key = parseVariantPath(req.matches[1].str());
    if (!key) return text(res, 404, "no such list\n");
    res.set_content(variantScoresJson(store.best(*key, kVariantPageScores), kHomePagePath),
                    "application/json; charset=utf-8");
  }

  void replayFile(const httplib::Request& req, httplib::Response& res) {
    std::int64_t id = 0;
    const std::string digits = req.matches[1].str();
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size()) return text(res, 404, "no such replay\n");
    const std::optional<std::string> bytes = store.replay(id);
    if (!bytes) return text(res, 404, "no such replay\n");
    // A row's replay never changes while it is kept.
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_content(*bytes, "application/vnd.cubelune.replay");
  }

  // Every handler: a database that cannot serve answers 503 (the client may try again), anything unexpected 500.
  httplib::Server::Handler guarded(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
      try {
        handler(req, res);
      } catch (const StoreUnavailable& e) {
        logError("\ndatabase unavailable: ", e.what());
        text(res, 503, kUnavailable);
      } catch (const std::exception& e) {
        logError("\nerror: ", e.what());
        text(res, 500, "internal error\n");
      }
    };
  }

  void log(const httplib::Request& req, const httplib::Response& res) {
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart);
    std::ostringstream line;
    line << "\n" << clientOf(req) << " " << req.method << " " << req.path << " " << res.status << " "
         << res.body.size() << " " << static_cast<long>(ms.count() * 1000) / 1000.0 << "ms";
    std::lock_guard lock(logMutex);
    logInfo(line.str());
    std::cout.flush();
  }

  void routes() {
    const std::string base = kHomePagePath;  // "/games/cubelune/"
    http.Post(kScoreFormPath, guarded([this](const auto& req, auto& res) { upload(req, res); }));
    http.Get(kVersionFilePath, [this](const httplib::Request&, httplib::Response& res) {
      text(res, 200, settings.latestVersion + "\n");
    });
    http.Get(base, guarded([this](const auto&, auto& res) { home(res); }));
    http.Get(base.substr(0, base.size() - 1),
             [base](const httplib::Request&, httplib::Response& res) { res.set_redirect(base, 301); });
    // Before the page's route, whose pattern would take "<key>.json" too.
    http.Get(base + "variant/([^/]+)\\.json", guarded([this](const auto& req, auto& res) { variantJson(req, res); }));
    http.Get(base + "variant/([^/]+)", guarded([this](const auto& req, auto& res) { variant(req, res); }));
    http.Get(base + "replay/([0-9]{1,18})\\.clrp",
             guarded([this](const auto& req, auto& res) { replayFile(req, res); }));
    http.Get("/healthz", guarded([this](const auto&, auto& res) {
               store.ping();
               text(res, 200, "ok\n");
             }));
  }
};

ScoreServer::ScoreServer(ServerSettings settings, ScoreStore& store, std::function<std::time_t()> clock)
    : _impl(std::make_unique<Impl>(std::move(settings), store, std::move(clock))) {
  Impl& i = *_impl;
  if (i.settings.latestVersion.empty()) i.settings.latestVersion = programVersionText();
  const ServerSettings& s = i.settings;
  i.http.new_task_queue = [workers = s.workers, queue = s.queue] { return new BoundedPool(workers, queue); };
  i.http.set_payload_max_length(kMaxBody);
  i.http.set_tcp_nodelay(true);  // an answer's header and body go out at once, not after a delayed ACK
  i.http.set_read_timeout(s.timeoutSeconds, 0);
  i.http.set_write_timeout(s.timeoutSeconds, 0);
  i.http.set_keep_alive_max_count(static_cast<std::size_t>(s.keepAliveRequests));
  i.http.set_keep_alive_timeout(s.keepAliveSeconds);
  i.http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  i.http.set_logger([&i](const httplib::Request& req, const httplib::Response& res) { i.log(req, res); });
  // cpp-httplib listens with a backlog of 5: a burst of new connections beyond that waits a second for the SYN to
  // be sent again. The socket is remembered here and listened on once more with a deep backlog after binding.
  i.http.set_socket_options([&i](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    i.listenSocket = sock;
  });
  i.routes();
}

ScoreServer::~ScoreServer() = default;

bool ScoreServer::bind() {
  Impl& i = *_impl;
  if (i.settings.port == 0) {
    _port = i.http.bind_to_any_port(i.settings.host);
  } else if (i.http.bind_to_port(i.settings.host, i.settings.port)) {
    _port = i.settings.port;
  }
  if (_port <= 0) return false;
  if (i.listenSocket >= 0) ::listen(i.listenSocket, kListenBacklog);
  return true;
}

void ScoreServer::run() { _impl->http.listen_after_bind(); }

void ScoreServer::stop() { _impl->http.stop(); }
