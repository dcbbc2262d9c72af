/*
 * Serves the score server's HTTP routes and reads its command line. The constructor builds an Impl
 * and gives its routes and limits to an HttpServer; bind() has to come before run(), and stop()
 * ends the run. An upload passes the address limit, the form check, the replay gate and the replay
 * check before it reaches the store, and the page routes read the store back. Uploads and pages
 * have a thread pool each, so the cached home page and the health verdict each sit behind a mutex.
 * Failures of the store travel as exceptions up to guarded(), which makes answers of them.
 */
#include "score_server.h"

#include <charconv>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>

#include "access.h"
#include "http_server.h"
#include "input/replay.h"
#include "replay_upload.h"
#include "s/log.h"
#include "score_pages.h"

namespace {

constexpr int kHomePerVariant = 10;
// Used for a variant's page and for its JSON list alike, so both show the same scores.
constexpr int kVariantPageScores = 100;
constexpr const char* kUnavailable = "the score database is not available now; try again later\n";

// The whole text must be the number: "", "8x" and "+8" fail. `out` is written only on success, so
// a refused value leaves the setting as it was.
bool parseInt(const std::string& text, int low, int high, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

std::mutex& logMutex() {
  // Made on first use, which the language guarantees to be thread-safe, so logging does not depend
  // on the order in which globals are set up.
  static std::mutex m;
  return m;
}

}  // namespace

void serverLog(bool error, const std::string& line) {
  // Held over the message and its flush, so that lines from different threads do not mix.
  std::lock_guard lock(logMutex());
  if (error) {
    logError("\n", line);
    std::cerr.flush();
  } else {
    logInfo("\n", line);
    std::cout.flush();
  }
}

namespace {
std::string escaped(std::string_view text, bool spaces) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // A newline from a request becomes \x0a and so cannot start a log line of its own. The
    // backslash is escaped too; otherwise a sender's literal "\x0a" would look the same as a real
    // newline.
    if (c < 0x20 || c == 0x7f || c == '\\' || (spaces && c == ' ')) {
      out += "\\x";
      // High half first, then low: the byte 0x1f gives \x1f.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}
}  // namespace

std::string logField(std::string_view text) {
  const std::string out = escaped(text, true);
  // Log fields are separated by spaces, so spaces inside are escaped and an empty field becomes
  // "-"; the number of fields in a line stays the same.
  return out.empty() ? "-" : out;
}

// For the free text at the end of a line, where spaces separate nothing and may stay.
std::string logText(std::string_view text) { return escaped(text, false); }

const char* const kServerUsage =
    "usage: cubelune-server [options]\n"
    "  --listen ADDR:PORT      where to listen (default 127.0.0.1:8080)\n"
    "  --db PATH|URL           an SQLite file (default scores.sqlite) or postgresql://user@host:port/db\n"
    "  --latest-version X      what version.txt says (default: this server's version)\n"
    "  --download-url URL      the download link on the home page\n"
    "  --upload-limit N        uploads per client address and minute, 0 = no limit (default 30)\n"
    "  --trusted-proxy ADDR    a reverse proxy whose X-Forwarded-For is believed (repeatable)\n"
    "  --durable normal|full   SQLite: normal survives a killed server, full a power loss too (default normal)\n"
    "  --workers N             threads per route pool, uploads and pages (default 8)\n"
    "  --queue N               requests waiting for a pool's thread, beyond that 503 (default 256)\n"
    "  --connections N         open connections in all (default 1000)\n"
    "  --connections-per-address N  open connections per client address, 0 = no limit (default 16)\n"
    "  --keep-alive N:SECONDS  requests per connection and idle seconds between them (default 20:1)\n"
    "  --timeout SECONDS       idle seconds while a request is read or answered (default 5)\n"
    "  --max-replay-steps N    the longest replay played to check an upload (default 360000, two hours)\n"
    "  --accept-without-replay store uploads without a replay too (older clients), shown \"not verified\"\n"
    "  --check-threads N       replays checked at once (default: cores - 1, at least 1)\n"
    "  --check-queue N         uploads waiting for a check; beyond that 503 with Retry-After (default 32)\n"
    "  --pg-connections N      PostgreSQL connections (default 8)\n"
    "  --pg-statement-timeout MS  PostgreSQL: longest statement, then 503 (default 2000)\n"
    "  --pg-connection-wait MS    PostgreSQL: longest wait for a free connection, then 503 (default 1000)\n"
    "The check value's constants come from CUBELUNE_MC_MULTIPLIER and CUBELUNE_MC_KEY, as in the game.\n";

// Returns an empty text when all flags are right, "help" when help is asked for, otherwise the
// complaint. Settings are written as they are read, so after a complaint `s` holds those given
// before it. A flag given twice keeps its last value, except the proxies, which add up.
std::string parseServerFlags(const std::vector<std::string>& args, ServerSettings& s) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") return "help";
    // Takes no value, so it has to be handled before the test below asks for one.
    if (flag == "--accept-without-replay") {
      s.replays.acceptWithoutReplay = true;
      continue;
    }
    if (i + 1 >= args.size()) return flag + " needs a value";
    // Steps over the value, so the loop's own increment lands on the next flag.
    const std::string& v = args[++i];
    if (flag == "--listen") {
      // The last colon splits the text, since an IPv6 address has colons of its own: "[::1]:8080"
      // gives the host "[::1]" and port 8080. Port 0 is accepted; bind() then reads the real port
      // back.
      const std::size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0 || !parseInt(v.substr(colon + 1), 0, 65535, s.port))
        return "--listen wants ADDR:PORT";
      s.host = v.substr(0, colon);
      // The brackets only belong to the ADDR:PORT notation, so the host is kept without them, as
      // "::1".
      if (s.host.size() > 2 && s.host.front() == '[' && s.host.back() == ']') s.host = s.host.substr(1, s.host.size() - 2);
    } else if (flag == "--db") {
      s.db = v;
    } else if (flag == "--latest-version") {
      std::istringstream in(v);
      float f = 0;
      // The number must reach the end of the text: "1.5" passes, "1.5b" does not. What is kept is
      // the text as typed, not the float, so no rounding shows in version.txt.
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
    } else if (flag == "--connections") {
      if (!parseInt(v, 1, 1000000, s.connections)) return "--connections wants 1 to 1000000";
    } else if (flag == "--connections-per-address") {
      if (!parseInt(v, 0, 1000000, s.perAddress)) return "--connections-per-address wants a count";
    } else if (flag == "--pg-connections") {
      if (!parseInt(v, 1, 1000, s.postgres.connections)) return "--pg-connections wants 1 to 1000";
    } else if (flag == "--pg-statement-timeout") {
      if (!parseInt(v, 1, 3600000, s.postgres.statementTimeoutMs)) return "--pg-statement-timeout wants milliseconds";
    } else if (flag == "--pg-connection-wait") {
      if (!parseInt(v, 0, 3600000, s.postgres.connectionWaitMs)) return "--pg-connection-wait wants milliseconds";
    } else if (flag == "--keep-alive") {
      const std::size_t colon = v.find(':');
      // Zero idle seconds are allowed, but at least one request per connection. "20:1" sets 20
      // requests and 1 second.
      if (colon == std::string::npos || !parseInt(v.substr(0, colon), 1, 10000, s.keepAliveRequests) ||
          !parseInt(v.substr(colon + 1), 0, 300, s.keepAliveSeconds))
        return "--keep-alive wants N:SECONDS";
    } else if (flag == "--check-threads") {
      if (!parseInt(v, 1, 256, s.replays.checkThreads)) return "--check-threads wants 1 to 256";
    } else if (flag == "--check-queue") {
      if (!parseInt(v, 0, 100000, s.replays.checkQueue)) return "--check-queue wants 0 to 100000";
    } else if (flag == "--max-replay-steps") {
      // Parsed as an int and then converted; the lower bound of 1 keeps a negative number from
      // becoming a huge unsigned one.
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

// Everything the handlers share. The store is only referred to and must outlive this object.
// Members are destroyed in reverse order, so `http` goes before the two pools its routes point to;
// keep it declared after them.
struct ScoreServer::Impl {
  ServerSettings settings;
  ScoreStore& store;
  std::function<std::time_t()> clock;
  UploadLimiter limiter;
  ReplayCheckGate checkGate;
  // Uploads run apart from page views: a slow upload (a write, a check) never holds a thread a page view waits for.
  WorkPool uploads, pages;
  std::unique_ptr<HttpServer> http;
  // The home page is built from every variant's best scores: at most once a second, however many ask for it.
  std::mutex homeMutex;
  std::string homePage;
  std::chrono::steady_clock::time_point homeBuilt{};
  bool homeBuilding = false;
  // The health check writes, so it runs at most once a second; the others get its verdict.
  std::mutex healthMutex;
  std::chrono::steady_clock::time_point healthChecked{};
  bool healthy = false;

  // `s` is moved from in the first initializer, so the later ones must read the member `settings`.
  // That works because `settings` is declared first, and members are set up in the order of their
  // declaration.
  Impl(ServerSettings s, ScoreStore& st, std::function<std::time_t()> c)
      : settings(std::move(s)),
        store(st),
        clock(std::move(c)),
        limiter(settings.uploadLimit),
        checkGate(settings.replays.checkThreads, settings.replays.checkQueue),
        uploads(settings.workers, settings.queue),
        pages(settings.workers, settings.queue) {}

  // The address limit and the log both take the client from here, so a refused upload is logged
  // under the address it was counted for.
  std::string clientOf(const HttpRequest& req) const {
    return clientAddress(req.peer, req.header("X-Forwarded-For"), settings.trustedProxies);
  }

  static HttpAnswer html(std::string page) { return {200, "text/html; charset=utf-8", std::move(page), {}}; }

  // The steps go from cheap to costly: no replay is played for a form with a wrong field, and
  // nothing is stored before all checks have passed. The address limit comes first, so malformed
  // uploads meet it too.
  HttpAnswer upload(const HttpRequest& req) {
    if (!limiter.allow(clientOf(req)))
      return HttpAnswer::text(429, "too many uploads from this address; try again later\n");
    if (!req.multipart) return HttpAnswer::text(400, "expected multipart/form-data\n");
    std::vector<std::pair<std::string, std::string>> fields;
    // Points into req.parts, so it is good for as long as the request is. The replay is kept out
    // of `fields` because checkScoreForm() refuses keys it does not know; that is also why its
    // repeat is caught here and not there.
    const std::string* replay = nullptr;
    for (const FormPart& part : req.parts) {
      if (part.name != "replay")
        fields.emplace_back(part.name, part.content);
      else if (replay)
        return HttpAnswer::text(400, "field replay more than once\n");
      else
        replay = &part.content;
    }
    const FormCheck check = checkScoreForm(fields, clock(), settings.check);
    if (!check.ok) return HttpAnswer::text(400, check.reason + "\n");
    // An upload without a replay takes no turn, hence the optional. A turn lasts until this
    // function returns, so the place stays taken while the row is being stored.
    std::optional<ReplayCheckGate::Turn> turn;
    // emplace() returns the new Turn, which tests false when the queue was full.
    if (replay && !turn.emplace(checkGate.enter())) {
      HttpAnswer busy = HttpAnswer::text(503, "the server is busy checking other games; try again later\n");
      busy.headers.emplace_back("Retry-After", "10");
      return busy;
    }
    const ReplayedUpload checked = verifyUpload(check.score, fields, replay, settings.replays);
    if (checked.status != 200) return HttpAnswer::text(checked.status, checked.reason + "\n");
    // A repeat also gets 200, so a client that lost the first answer and posts again is told that
    // its score is there.
    const bool added = store.add(checked.score);
    return HttpAnswer::text(200, added ? "score stored\n" : "score was already stored\n");
  }

  // Three cases: a page less than a second old is returned as it is; an older one is returned
  // while another request builds its successor; otherwise this request builds. If no page exists
  // yet, there is nothing to hand out, and requests arriving together each build one.
  HttpAnswer home() {
    const auto now = std::chrono::steady_clock::now();
    {
      // While one request builds the new page, the others get the page of the last second instead of waiting.
      std::lock_guard lock(homeMutex);
      const bool fresh = now - homeBuilt < std::chrono::seconds(1);
      if (!homePage.empty() && (fresh || homeBuilding)) return html(homePage);
      homeBuilding = true;
    }
    std::string page;
    try {
      // The database is read outside the lock, so a slow query does not hold up requests that can
      // be served the stored page.
      page = homePageHtml(store.bestOfEachVariant(kHomePerVariant), settings.downloadUrl);
    } catch (...) {
      std::lock_guard lock(homeMutex);
      // Without this reset, one failed query would leave the flag set, and later requests would
      // get the old page for good.
      homeBuilding = false;
      throw;
    }
    std::lock_guard lock(homeMutex);
    homePage = page;
    // The time from before the query, so the second is counted from when the build began and not
    // from when it ended.
    homeBuilt = now;
    homeBuilding = false;
    return html(page);
  }

  HttpAnswer variantJson(const HttpRequest& req) {
    // 5 is the length of ".json". variant() calls this only for longer texts, so the subtraction
    // cannot wrap around.
    const auto key = parseVariantPath(req.rest.substr(0, req.rest.size() - 5));
    if (!key) return HttpAnswer::text(404, "no such list\n");
    return {200, "application/json; charset=utf-8", variantScoresJson(store.best(*key, kVariantPageScores), kHomePagePath),
            {}};
  }

  HttpAnswer replayFile(const HttpRequest& req) {
    // "<id>.clrp"
    std::int64_t id = 0;
    const std::string& rest = req.rest;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    // 24 characters are the 19 digits of the largest 64-bit number and ".clrp". from_chars stops
    // at the first character that is no digit, so `end` has to stand exactly at the ending;
    // "12x.clrp" is refused.
    if (ec != std::errc() || end == rest.data() || rest.size() > 24 || std::string_view(end) != ".clrp")
      return HttpAnswer::text(404, "no such replay\n");
    const std::optional<std::string> bytes = store.replay(id);
    if (!bytes) return HttpAnswer::text(404, "no such replay\n");
    // A row's replay never changes while it is kept.
    return {200, "application/vnd.cubelune.replay", *bytes, {{"Cache-Control", "public, max-age=86400"}}};
  }

  HttpAnswer variant(const HttpRequest& req) {
    // The JSON list shares the page's prefix: its name is the page's with ".json".
    if (req.rest.size() > 5 && req.rest.ends_with(".json")) return variantJson(req);
    const auto key = parseVariantPath(req.rest);
    if (!key) return HttpAnswer::text(404, "no such page\n");
    return html(variantPageHtml(*key, store.best(*key, kVariantPageScores)));
  }

  // Whether an upload could be stored now: a cheap write, not a count of the rows.
  HttpAnswer health() {
    // Held through ping(), so two checks never write at once. A request that waited reads the
    // clock after it has the lock and pings again only when a second has passed since the last
    // check began.
    std::lock_guard lock(healthMutex);
    const auto now = std::chrono::steady_clock::now();
    if (now - healthChecked >= std::chrono::seconds(1)) {
      // Only StoreUnavailable becomes a verdict. Another exception leaves healthChecked as it was
      // and goes up to guarded(), so the next request tries the database again.
      try {
        store.ping();
        healthy = true;
      } catch (const StoreUnavailable& e) {
        serverLog(true, "health check: the database cannot store: " + logText(e.what()));
        healthy = false;
      }
      healthChecked = now;
    }
    return healthy ? HttpAnswer::text(200, "ok\n") : HttpAnswer::text(503, kUnavailable);
  }

  // Every handler: a database that cannot serve answers 503 (the client may try again), anything unexpected 500.
  std::function<HttpAnswer(const HttpRequest&)> guarded(std::function<HttpAnswer(const HttpRequest&)> handler) {
    // Wraps a handler in one that does not let a std::exception out. The wrapper keeps `this`, so
    // Impl must live as long as the routes.
    return [this, handler = std::move(handler)](const HttpRequest& req) {
      // A function and not a string, so the text is put together only when something failed.
      auto where = [&] { return logField(clientOf(req)) + " " + logField(req.method) + " " + logField(req.path); };
      try {
        return handler(req);
      } catch (const StoreUnavailable& e) {
        // The details go to the log; the client gets a general text only.
        serverLog(true, where() + " database unavailable: " + logText(e.what()));
        return HttpAnswer::text(503, kUnavailable);
      } catch (const std::exception& e) {
        serverLog(true, where() + " error: " + logText(e.what()));
        return HttpAnswer::text(500, "internal error\n");
      }
    };
  }

  void log(const HttpLogEntry& e) {
    std::ostringstream line;
    // The time is cut to thousandths of a millisecond: 1.23456 is written as 1.234ms.
    line << logField(clientOf(e.request)) << " " << logField(e.request.method) << " " << logField(e.request.path) << " "
         << e.status << " " << e.bytes << " " << static_cast<long>(e.ms * 1000) / 1000.0 << "ms";
    serverLog(false, line.str());
  }

  std::vector<HttpRoute> routes() {
    const std::string base = kHomePagePath;  // "/games/cubelune/"
    auto on = [](const char* method, std::string path, WorkPool& pool, auto handler) {
      // Every route starts as an exact path without a body limit of its own. Exceptions are set
      // through r.back(), which must directly follow the push_back() it belongs to.
      return HttpRoute{method, std::move(path), false, 0, &pool, std::move(handler)};
    };
    std::vector<HttpRoute> r;
    r.push_back(on("POST", kScoreFormPath, uploads, guarded([this](const HttpRequest& q) { return upload(q); })));
    r.back().maxBody = settings.uploadBodyLimit;
    // Not wrapped by guarded(), since it never touches the store; the version is still answered
    // when the database is down.
    r.push_back(on("GET", kVersionFilePath, pages,
                   [this](const HttpRequest&) { return HttpAnswer::text(200, settings.latestVersion + "\n"); }));
    r.push_back(on("GET", base, pages, guarded([this](const HttpRequest&) { return home(); })));
    // The same path without its final slash. The home page's links are relative, so a browser has
    // to be sent to the address with the slash for "variant/..." to resolve below it.
    r.push_back(on("GET", base.substr(0, base.size() - 1), pages, [base](const HttpRequest&) {
      HttpAnswer a = HttpAnswer::text(301, "");
      a.headers.emplace_back("Location", base);
      return a;
    }));
    r.push_back(on("GET", base + "variant/", pages, guarded([this](const HttpRequest& q) { return variant(q); })));
    // Matches every path that begins so; the handler finds what follows in req.rest.
    r.back().prefix = true;
    r.push_back(on("GET", base + "replay/", pages, guarded([this](const HttpRequest& q) { return replayFile(q); })));
    r.back().prefix = true;
    r.push_back(on("GET", "/healthz", pages, guarded([this](const HttpRequest&) { return health(); })));
    return r;
  }
};

ScoreServer::ScoreServer(ServerSettings settings, ScoreStore& store, std::function<std::time_t()> clock)
    : _impl(std::make_unique<Impl>(std::move(settings), store, std::move(clock))) {
  // The parameter has been moved into Impl, so from here on the settings are read from there.
  Impl& i = *_impl;
  if (i.settings.latestVersion.empty()) i.settings.latestVersion = programVersionText();
  const ServerSettings& s = i.settings;
  HttpLimits limits;
  limits.connections = s.connections;
  limits.perAddress = s.perAddress;
  // The server's own machine (a reverse proxy there, its health checks) and the trusted proxies carry many
  // clients: no per-address limit for them.
  limits.unlimitedAddresses = s.trustedProxies;
  // Appended after the assignment above, which would otherwise overwrite these two.
  limits.unlimitedAddresses.insert(limits.unlimitedAddresses.end(), {"127.0.0.1", "::1"});
  limits.idleSeconds = s.timeoutSeconds;
  limits.keepAliveRequests = s.keepAliveRequests;
  limits.keepAliveSeconds = s.keepAliveSeconds;
  // Comes last, as routes() hands out pointers to the pools and to the Impl. They stay valid
  // because the Impl is held by a pointer and does not move. The log callback refers to the Impl
  // itself, not to a local of this constructor.
  i.http = std::make_unique<HttpServer>(limits, i.routes(), [&i](const HttpLogEntry& e) { i.log(e); });
}

// Defined here, where Impl is a complete type; the unique_ptr needs that to delete it.
ScoreServer::~ScoreServer() = default;

bool ScoreServer::bind() {
  if (!_impl->http->bind(_impl->settings.host, _impl->settings.port)) return false;
  // Read back from the HTTP server, since the port asked for may have been 0.
  _port = _impl->http->port();
  return true;
}

void ScoreServer::run() {
  // Returns when the HTTP server has ended, after stop() or by itself; main() relies on both to
  // shut down in order.
  if (!_impl->http->run()) serverLog(true, "cubelune-server: the HTTP server could not start");
}

// Called from another thread while run() is still going, as main()'s signal watcher does.
void ScoreServer::stop() { _impl->http->stop(); }
