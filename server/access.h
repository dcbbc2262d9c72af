#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The address a request comes from: the peer's own, unless the peer is one of the trusted reverse proxies; then
// the last address of X-Forwarded-For that is not a trusted proxy itself (what a client writes there before the
// proxies is its own word and is not believed).
std::string clientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// At most `perMinute` uploads per address in any minute (0: no limit). Called from every worker thread.
class UploadLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit UploadLimiter(int perMinute) : _perMinute(perMinute) {}
  // Counts one upload of `address` at `now`; false when the address has used up its minute.
  bool allow(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Window {
    Clock::time_point start;
    int count = 0;
  };
  int _perMinute;
  std::mutex _mutex;
  std::unordered_map<std::string, Window> _windows;
  Clock::time_point _lastSweep{};
};
