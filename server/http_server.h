#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The score server's HTTP side, made to face the internet without a proxy in front: libmicrohttpd reads and writes
// every connection on one event thread (a slow client costs a socket and a small memory pool, never a thread),
// bounds each request's head and body, and hands a complete request to the route's worker pool. The routes see
// only HttpRequest and HttpAnswer, never the library.

// One part of a multipart/form-data body (a field, or a file when `filename` is set).
struct FormPart {
  std::string name, filename, content;
};

struct HttpRequest {
  std::string method, path;  // the path decoded, without the query
  std::string peer;          // the connecting address
  std::vector<std::pair<std::string, std::string>> headers;
  bool multipart = false;       // the body was multipart/form-data; its parts are in `parts`
  std::vector<FormPart> parts;  // in the order they came
  std::string rest;             // a prefix route's path after its prefix
  // The value of the first header of this name (case-insensitive), or "".
  std::string header(const std::string& name) const;
};

struct HttpAnswer {
  int status = 200;
  std::string type = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // more header fields (Location, Retry-After)
  static HttpAnswer text(int status, std::string body) {
    return {status, "text/plain; charset=utf-8", std::move(body), {}};
  }
};

// Threads that run route handlers, with a bounded queue: a full one makes the request 503 at once. Each route
// names its pool, so slow work (uploads) never waits in front of page views.
class WorkPool {
 public:
  WorkPool(int threads, int queue);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;
  // False when the queue is full or the pool is ending.
  bool submit(std::function<void()> job);
  // Runs what is queued, then ends the threads.
  void shutdown();

 private:
  void work();
  std::size_t _limit;
  std::mutex _mutex;
  std::condition_variable _ready;
  std::deque<std::function<void()>> _jobs;
  std::vector<std::thread> _threads;
  bool _ending = false;
};

struct HttpRoute {
  std::string method;  // "GET" or "POST"
  std::string path;    // the whole path, or a prefix when `prefix`
  bool prefix = false;
  std::size_t maxBody = 0;  // 0: the route takes no body
  WorkPool* pool = nullptr;
  std::function<HttpAnswer(const HttpRequest&)> handler;
};

struct HttpLimits {
  int connections = 1000;                       // open connections in all
  int perAddress = 16;                          // open connections per client address (0: no limit)
  std::vector<std::string> unlimitedAddresses;  // addresses without that limit (trusted reverse proxies)
  int headerLines = 100;                        // a request's header lines
  std::size_t headerBytes = 16 * 1024;          // its request line and headers
  int headSeconds = 10;        // to read a request's head, from the connection's start or the previous answer
  int idleSeconds = 5;         // no byte read or written for this long while a request is read or answered
  int keepAliveRequests = 20;  // requests per connection
  int keepAliveSeconds = 1;    // idle between requests
  int stopSeconds = 3;         // at stop, how long requests in flight get to be answered
};

// What the log hears of each request: refused ones too, with what was known of them.
struct HttpLogEntry {
  const HttpRequest& request;  // method "-" when the request line never came whole
  int status;                  // 0 when the connection ended before an answer
  std::size_t bytes;
  double ms;
};

class HttpServer {
 public:
  HttpServer(HttpLimits limits, std::vector<HttpRoute> routes, std::function<void(const HttpLogEntry&)> log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; port 0 takes any free port. False when the address cannot be had.
  bool bind(const std::string& host, int port);
  int port() const { return _port; }
  // Serves until stop(): then takes no new connections, answers the requests in flight (at most
  // limits.stopSeconds), and closes every connection. False when the library could not start.
  bool run();
  // From any thread.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
  int _port = 0;
};
