#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kListenBacklog = 1024;
constexpr std::size_t kPostBuffer = 4096;
// A connection's memory pool holds its head (16 KiB of text and the library's record of each line) and the buffers
// that carry the body and the answer through; a head that does not fit is refused by the library itself.
constexpr std::size_t kConnectionMemory = 40 * 1024;

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string addressText(const sockaddr* a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a && a->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
  else if (a && a->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
  return text[0] ? text : "-";
}

// A connection as the reaper sees it: since when it waits for a request's head.
struct Connection {
  int fd = -1;
  std::string address;
  Clock::time_point waitingSince = Clock::now();
  bool waitingForHead = true;
  bool reaped = false;
  int requests = 0;
};

enum class Phase { Head, Body, Running, Answered, Refused };

struct Request {
  HttpRequest request;
  Clock::time_point start = Clock::now();
  Phase phase = Phase::Head;
  const HttpRoute* route = nullptr;
  std::size_t bodyBytes = 0;
  MHD_PostProcessor* post = nullptr;
  bool malformed = false;
  bool dispatched = false;
  HttpAnswer answer;
  int status = 0;
  std::size_t bytes = 0;
  ~Request() {
    if (post) MHD_destroy_post_processor(post);
  }
};

}  // namespace

std::string HttpRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
  return "";
}

WorkPool::WorkPool(int threads, int queue) : _limit(static_cast<std::size_t>(std::max(1, queue))) {
  for (int i = 0; i < std::max(1, threads); ++i) _threads.emplace_back([this] { work(); });
}

WorkPool::~WorkPool() { shutdown(); }

bool WorkPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(_mutex);
    if (_ending || _jobs.size() >= _limit) return false;
    _jobs.push_back(std::move(job));
  }
  _ready.notify_one();
  return true;
}

void WorkPool::shutdown() {
  {
    std::lock_guard lock(_mutex);
    _ending = true;
  }
  _ready.notify_all();
  for (std::thread& t : _threads)
    if (t.joinable()) t.join();
}

void WorkPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(_mutex);
      _ready.wait(lock, [this] { return !_jobs.empty() || _ending; });
      if (_jobs.empty()) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
    }
    job();
  }
}

struct HttpServer::Impl {
  HttpLimits limits;
  std::vector<HttpRoute> routes;
  std::function<void(const HttpLogEntry&)> log;
  int listenFd = -1;
  MHD_Daemon* daemon = nullptr;

  std::mutex stateMutex;
  std::condition_variable stateChanged;
  bool stopping = false;
  int inFlight = 0;  // requests handed to a pool whose answer is not yet sent
  int running = 0;   // of those, the ones whose route still runs

  // Every open connection, for the reaper. An entry leaves in the library's "closed" notice, which comes before its
  // socket is closed: a socket found here under the lock is still this connection's.
  std::mutex connectionsMutex;
  std::unordered_set<Connection*> connections;
  std::unordered_map<std::string, int> perAddress;  // open connections of each address

  const HttpRoute* find(const std::string& method, const std::string& path, std::string& rest) const {
    const std::string m = method == "HEAD" ? "GET" : method;
    for (const HttpRoute& r : routes) {
      if (r.method != m) continue;
      if (!r.prefix && path == r.path) return &r;
      if (r.prefix && path.size() > r.path.size() && path.compare(0, r.path.size(), r.path) == 0) {
        rest = path.substr(r.path.size());
        return &r;
      }
    }
    return nullptr;
  }

  // Closes the connections whose head has taken too long: a client that trickles its head holds a socket, not a
  // thread, but not for ever. Shutting the socket down makes the event thread see its end and close it.
  void reap() {
    const auto limit = std::chrono::seconds(limits.headSeconds);
    std::unique_lock stateLock(stateMutex);
    while (!stopping) {
      stateChanged.wait_for(stateLock, std::chrono::milliseconds(250));
      const auto now = Clock::now();
      std::lock_guard lock(connectionsMutex);
      for (Connection* c : connections)
        if (c->waitingForHead && !c->reaped && now - c->waitingSince > limit) {
          c->reaped = true;
          ::shutdown(c->fd, SHUT_RDWR);
        }
    }
  }

  MHD_Result answer(MHD_Connection* connection, Request& r, const HttpAnswer& a) {
    MHD_Response* response =
        MHD_create_response_from_buffer(a.body.size(), const_cast<char*>(a.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", a.type.c_str());
    for (const auto& [k, v] : a.headers) MHD_add_response_header(response, k.c_str(), v.c_str());
    auto* c = static_cast<Connection*>(
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
    bool close = r.phase != Phase::Answered || (c && c->requests >= limits.keepAliveRequests);
    {
      std::lock_guard lock(stateMutex);
      close = close || stopping;
    }
    // An answer given before the body was read whole ends the connection: the rest of the body is never read.
    if (close) MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(a.status), response);
    MHD_destroy_response(response);
    r.status = a.status;
    r.bytes = a.body.size();
    return queued;
  }

  // An answer before the request was read whole: the connection ends after it, the rest is never read.
  MHD_Result refuse(MHD_Connection* connection, Request& r, int status, std::string body) {
    const MHD_Result queued = answer(connection, r, HttpAnswer::text(status, std::move(body)));
    r.phase = Phase::Refused;
    return queued;
  }

  // The head is whole: check its bounds and what it says of the body before any of the body is read.
  MHD_Result begin(MHD_Connection* connection, Request& r, const char* url, const char* method) {
    auto* c = static_cast<Connection*>(
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
    if (c) {
      std::lock_guard lock(connectionsMutex);
      c->waitingForHead = false;
      ++c->requests;
    }
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, static_cast<unsigned>(limits.idleSeconds));
    r.request.method = method;
    r.request.path = url;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
          auto& headers = *static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
          headers.emplace_back(key, value ? value : "");
          return MHD_YES;
        },
        &r.request.headers);
    const auto* size = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    const std::size_t headBytes = size ? size->header_size : 0;
    if (r.request.headers.size() > static_cast<std::size_t>(limits.headerLines) || headBytes > limits.headerBytes)
      return refuse(connection, r, 431, "request header fields too large\n");
    bool ending = false;
    {
      std::lock_guard lock(stateMutex);
      ending = stopping;
    }
    if (ending) return refuse(connection, r, 503, "the server is stopping; try again later\n");

    r.route = find(r.request.method, r.request.path, r.request.rest);
    const std::size_t maxBody = r.route ? r.route->maxBody : 0;
    const bool chunked = !r.request.header("Transfer-Encoding").empty();
    const std::string lengthText = r.request.header("Content-Length");
    std::uint64_t length = 0;
    if (!lengthText.empty()) {
      const auto [end, ec] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
      if (ec != std::errc() || end != lengthText.data() + lengthText.size())
        return refuse(connection, r, 400, "bad Content-Length\n");
    }
    // A body must say its length, so that one too large is refused before a byte of it is read (the library takes
    // no answer in the middle of a body): chunked or length-less bodies get 411 on every route. The game and
    // reverse proxies send a Content-Length.
    if (chunked) return refuse(connection, r, 411, "a body needs its Content-Length\n");
    if (maxBody == 0 && length > 0) return refuse(connection, r, 413, "this path takes no body\n");
    if (maxBody > 0 && lengthText.empty()) return refuse(connection, r, 411, "a body needs its Content-Length\n");
    if (length > maxBody) return refuse(connection, r, 413, "the body is too large\n");
    if (!r.route) return refuse(connection, r, 404, "no such page\n");

    const std::string type = r.request.header("Content-Type");
    if (maxBody > 0 && type.size() >= 19 && sameName(type.substr(0, 19), "multipart/form-data")) {
      r.post = MHD_create_post_processor(connection, kPostBuffer, &Impl::part, &r);
      r.request.multipart = r.post != nullptr;
    }
    r.phase = Phase::Body;
    return MHD_YES;
  }

  static MHD_Result part(void* cls, MHD_ValueKind, const char* key, const char* filename, const char*, const char*,
                         const char* data, std::uint64_t off, std::size_t size) {
    auto& parts = static_cast<Request*>(cls)->request.parts;
    if (off == 0 || parts.empty()) parts.push_back({key ? key : "", filename ? filename : "", std::string()});
    parts.back().content.append(data ? data : "", size);
    return MHD_YES;
  }

  void routeEnded() {
    {
      std::lock_guard lock(stateMutex);
      --running;
    }
    stateChanged.notify_all();
  }

  // The request is whole: its route runs on the route's pool while the connection waits, suspended, so the event
  // thread goes on with the others.
  MHD_Result dispatch(MHD_Connection* connection, Request& r) {
    if (r.malformed) return refuse(connection, r, 400, "malformed multipart body\n");
    r.phase = Phase::Running;
    {
      std::lock_guard lock(stateMutex);
      ++inFlight;
      ++running;
      r.dispatched = true;
    }
    MHD_suspend_connection(connection);
    const bool queued = r.route->pool->submit([this, connection, &r] {
      HttpAnswer a;
      try {
        a = r.route->handler(r.request);
      } catch (const std::exception&) {
        a = HttpAnswer::text(500, "internal error\n");
      }
      r.answer = std::move(a);
      r.phase = Phase::Answered;
      MHD_resume_connection(connection);
      routeEnded();
    });
    if (!queued) {
      r.answer = HttpAnswer::text(503, "the server is busy; try again later\n");
      r.answer.headers.emplace_back("Retry-After", "1");
      r.phase = Phase::Answered;
      MHD_resume_connection(connection);
      routeEnded();
    }
    return MHD_YES;
  }

  static MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                           const char* data, std::size_t* dataSize, void** context) {
    Impl& self = *static_cast<Impl*>(cls);
    auto* r = static_cast<Request*>(*context);
    if (!r) *context = r = new Request();
    switch (r->phase) {
      case Phase::Head:
        return self.begin(connection, *r, url, method);
      case Phase::Body:
        if (*dataSize > 0) {
          // Counted as it arrives, whatever the head said.
          r->bodyBytes += *dataSize;
          if (r->bodyBytes > r->route->maxBody) {
            r->status = 413;
            return MHD_NO;  // more than its stated length: the connection ends
          }
          if (r->post && MHD_post_process(r->post, data, *dataSize) != MHD_YES) r->malformed = true;
          *dataSize = 0;
          return MHD_YES;
        }
        return self.dispatch(connection, *r);
      case Phase::Running:
        return MHD_YES;  // woken without the answer: wait on
      case Phase::Answered:
        return self.answer(connection, *r, r->answer);
      case Phase::Refused:
        *dataSize = 0;
        return MHD_YES;
    }
    return MHD_NO;
  }

  // Where a request's log line starts: the request line is read (the path as sent, undecoded).
  static void* started(void*, const char* uri, MHD_Connection* connection) {
    auto* r = new Request();
    r->request.method = "-";
    r->request.path = uri ? uri : "";
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    r->request.peer = addressText(info ? info->client_addr : nullptr);
    return r;
  }

  static void completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
    Impl& self = *static_cast<Impl*>(cls);
    auto* r = static_cast<Request*>(*context);
    *context = nullptr;
    if (auto* c = static_cast<Connection*>(
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context)) {
      std::lock_guard lock(self.connectionsMutex);
      c->waitingForHead = true;
      c->waitingSince = Clock::now();
    }
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                              static_cast<unsigned>(std::max(1, self.limits.keepAliveSeconds)));
    if (!r) return;
    if (r->status == 0) {
      // Refused by the library itself (a head beyond the connection's memory): the status it queued.
      const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
      if (info) r->status = static_cast<int>(info->http_status);
    }
    if (self.log) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - r->start).count();
      self.log({r->request, r->status, r->bytes, ms});
    }
    if (r->dispatched) {
      {
        std::lock_guard lock(self.stateMutex);
        --self.inFlight;
      }
      self.stateChanged.notify_all();
    }
    delete r;
  }

  static void connectionNotice(void* cls, MHD_Connection* connection, void** socketContext,
                               MHD_ConnectionNotificationCode code) {
    Impl& self = *static_cast<Impl*>(cls);
    std::lock_guard lock(self.connectionsMutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* c = new Connection();
      c->fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
      const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      c->address = addressText(info ? info->client_addr : nullptr);
      ++self.perAddress[c->address];
      self.connections.insert(c);
      *socketContext = c;
    } else if (auto* c = static_cast<Connection*>(*socketContext)) {
      if (--self.perAddress[c->address] <= 0) self.perAddress.erase(c->address);
      self.connections.erase(c);
      delete c;
      *socketContext = nullptr;
    }
  }

  // A new connection from an address that has its share open is closed at once (a trusted proxy has no share:
  // it carries many clients).
  static MHD_Result admit(void* cls, const sockaddr* address, socklen_t) {
    Impl& self = *static_cast<Impl*>(cls);
    if (self.limits.perAddress <= 0) return MHD_YES;
    const std::string text = addressText(address);
    const auto& unlimited = self.limits.unlimitedAddresses;
    if (std::find(unlimited.begin(), unlimited.end(), text) != unlimited.end()) return MHD_YES;
    std::lock_guard lock(self.connectionsMutex);
    const auto found = self.perAddress.find(text);
    return found == self.perAddress.end() || found->second < self.limits.perAddress ? MHD_YES : MHD_NO;
  }
};

HttpServer::HttpServer(HttpLimits limits, std::vector<HttpRoute> routes, std::function<void(const HttpLogEntry&)> log)
    : _impl(std::make_unique<Impl>()) {
  _impl->limits = limits;
  _impl->routes = std::move(routes);
  _impl->log = std::move(log);
}

HttpServer::~HttpServer() {
  if (_impl->daemon) MHD_stop_daemon(_impl->daemon);
  if (_impl->listenFd >= 0) ::close(_impl->listenFd);
}

bool HttpServer::bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return false;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, kListenBacklog) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return false;
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  _port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  _impl->listenFd = fd;
  return true;
}

bool HttpServer::run() {
  Impl& i = *_impl;
  {
    std::lock_guard lock(i.stateMutex);
    if (i.stopping) return true;
  }
  const HttpLimits& l = i.limits;
  i.daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, &Impl::admit, &i, &Impl::access,
      &i, MHD_OPTION_LISTEN_SOCKET, i.listenFd, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(l.connections),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(std::max(1, l.idleSeconds)), MHD_OPTION_URI_LOG_CALLBACK, &Impl::started, &i,
      MHD_OPTION_NOTIFY_COMPLETED, &Impl::completed, &i, MHD_OPTION_NOTIFY_CONNECTION, &Impl::connectionNotice, &i,
      MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
  if (!i.daemon) return false;
  std::thread reaper([&i] { i.reap(); });
  {
    std::unique_lock lock(i.stateMutex);
    i.stateChanged.wait(lock, [&i] { return i.stopping; });
  }
  reaper.join();
  // No new connections; the requests in flight get their answers (their routes' database work is bounded), then
  // every connection is closed, the trickling ones too.
  const int listening = MHD_quiesce_daemon(i.daemon);
  if (listening >= 0) ::close(listening);
  i.listenFd = -1;
  {
    std::unique_lock lock(i.stateMutex);
    i.stateChanged.wait_for(lock, std::chrono::seconds(l.stopSeconds), [&i] { return i.inFlight == 0; });
    // A route still running holds its connection suspended, which the library cannot close: wait for it (the
    // database work is bounded by its own timeouts). An answer still being written is cut.
    i.stateChanged.wait(lock, [&i] { return i.running == 0; });
  }
  MHD_stop_daemon(i.daemon);
  i.daemon = nullptr;
  return true;
}

void HttpServer::stop() {
  {
    std::lock_guard lock(_impl->stateMutex);
    _impl->stopping = true;
  }
  _impl->stateChanged.notify_all();
}
