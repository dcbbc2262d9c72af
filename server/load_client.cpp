// cubelune-server-load: many concurrent clients posting distinct scores and reading the home page, bounded by a
// count and a time. Prints what came back (the answered uploads are what a fault test counts rows against) and
// the requests per second and latencies.
//
// usage: cubelune-server-load --port N [--clients N] [--uploads N] [--page-clients N] [--pages N]
//                             [--keep-alive 0|1] [--seconds S] [--tag N]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score/online.h"
#include "stored/options.h"

namespace {

using Clock = std::chrono::steady_clock;

// One Tally is shared by every worker of a kind. add() runs under the mutex because many threads
// call it; the report reads the fields without it, after the threads are joined.
struct Tally {
  std::mutex mutex;
  std::vector<double> ms;
  long ok = 0, unavailable = 0, otherStatus = 0, failed = 0;
  void add(int status, double latency) {
    std::lock_guard lock(mutex);
    if (status == 200)
      ++ok;
    else if (status == 503)
      ++unavailable;
    else if (status > 0)
      ++otherStatus;
    else
      ++failed;
    // Only answered requests leave a latency, so a connection that timed out (status 0) counts as
    // failed and does not stretch the percentiles. A quick 503 does count in them.
    if (status > 0) ms.push_back(latency);
  }
};

// Sorts its own copy, so the tally keeps its order. The index is p times the count, cut to a whole
// number and held to the last element: 200 values with p 0.99 give index 198, a single value gives
// index 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A distinct record: the score is the upload's number, the name the run's tag; dated now (UTC).
httplib::MultipartFormDataItems uploadItems(long tag, long number, const OnlineConfig& config) {
  SCORE s{};
  setScoreName(s, "load" + std::to_string(tag));
  s.score = static_cast<std::int32_t>(number);
  // Spreads the uploads over styles 0, 1 and 2, so the home page has several variants to show. The
  // fields not set here stay zero from the initializer.
  s.gameStyle = static_cast<std::int32_t>(number % 3);
  s.widthIndex = 2;
  s.heightIndex = 1;
  s.pieces = 40;
  s.lines = 7;
  // The form check refuses a date too far from the server's clock, so the record has to carry the
  // present time and not a fixed one.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // tm_year counts from 1900 and tm_mon from 0: a tm_year of 126 is 2026.
  s.year = utc.tm_year + 1900;
  s.month = utc.tm_mon + 1;
  s.day = utc.tm_mday;
  s.hour = utc.tm_hour;
  s.minute = utc.tm_min;
  PlayerSettings player{};
  httplib::MultipartFormDataItems items;
  for (const auto& [key, value] : uploadFields(s, player, config)) items.push_back({key, value, "", ""});
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0, clients = 64, pageClients = 0, seconds = 60;
  long uploads = 1000, pages = 0, tag = 1;
  bool keepAlive = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const long v = std::atol(argv[i + 1]);
    if (flag == "--port") port = static_cast<int>(v);
    else if (flag == "--clients") clients = static_cast<int>(v);
    else if (flag == "--uploads") uploads = v;
    else if (flag == "--page-clients") pageClients = static_cast<int>(v);
    else if (flag == "--pages") pages = v;
    else if (flag == "--keep-alive") keepAlive = v != 0;
    else if (flag == "--seconds") seconds = static_cast<int>(v);
    else if (flag == "--tag") tag = v;
    else {
      std::cerr << "unknown option " << flag << "\n";
      return 2;
    }
  }
  if (port <= 0) {
    std::cerr << "--port is needed\n";
    return 2;
  }
  // The check value in each form is computed with these constants. The server must run with the
  // same ones, or it answers every upload with 400.
  const OnlineConfig config = onlineConfigFromEnvironment();
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  // Shared counters hand out the numbers, so no two workers send the same upload however the
  // threads interleave.
  std::atomic<long> nextUpload{0}, nextPage{0};
  Tally up, page;

  // Each thread has a client of its own, so the number of workers is also the number of requests
  // that can be open at once.
  auto worker = [&](bool uploading) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(keepAlive);
    client.set_tcp_nodelay(true);  // as libcurl, the game's client, does
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    for (;;) {
      // The deadline is looked at between requests only; one already sent may run past it until it
      // is answered or times out.
      if (Clock::now() > deadline) return;
      // Each worker that runs out of work takes one number too many, so the counter can end above
      // the count. It must not be read as the number of requests sent.
      const long n = uploading ? nextUpload++ : nextPage++;
      if (n >= (uploading ? uploads : pages)) return;
      const auto start = Clock::now();
      // The form is built after the start time is taken, so an upload's latency includes building
      // it.
      httplib::Result r = uploading ? client.Post(kScoreFormPath, uploadItems(tag, n, config))
                                    : client.Get(kHomePagePath);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      (uploading ? up : page).add(r ? r->status : 0, ms);
    }
  };
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < clients && uploads > 0; ++i) threads.emplace_back(worker, true);
  for (int i = 0; i < pageClients && pages > 0; ++i) threads.emplace_back(worker, false);
  // The join has to come before the tallies and the elapsed time are read: after it no worker
  // writes any more.
  for (std::thread& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  auto report = [elapsed](const char* what, Tally& t) {
    // The rate covers every answer, 503 included, but not the failed requests. 900 ok, 100
    // unavailable and 50 failed in 10 seconds give 100 per second.
    const long answered = t.ok + t.unavailable + t.otherStatus;
    std::printf("%s ok=%ld unavailable=%ld other=%ld failed=%ld per_second=%.0f p50_ms=%.2f p99_ms=%.2f\n", what,
                t.ok, t.unavailable, t.otherStatus, t.failed, elapsed > 0 ? answered / elapsed : 0,
                percentile(t.ms, 0.5), percentile(t.ms, 0.99));
  };
  std::printf("clients=%d page_clients=%d keep_alive=%d seconds=%.2f\n", clients, pageClients, keepAlive ? 1 : 0,
              elapsed);
  if (uploads > 0) report("uploads", up);
  if (pages > 0) report("pages", page);
  return 0;
}
