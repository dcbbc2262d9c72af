#include "access.h"

#include <algorithm>

namespace {
std::string_view trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

bool trusted(std::string_view address, const std::vector<std::string>& proxies) {
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}
}  // namespace

std::string clientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  if (!trusted(peer, trustedProxies)) return peer;
  // Each proxy appends the address it got the request from; read from the right, past our own proxies.
  std::string_view rest = forwardedFor;
  while (!rest.empty()) {
    const std::size_t comma = rest.rfind(',');
    const std::string_view hop = trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    if (hop.empty()) continue;
    if (!trusted(hop, trustedProxies)) return std::string(hop);
  }
  return peer;
}

bool UploadLimiter::allow(const std::string& address, Clock::time_point now) {
  if (_perMinute <= 0) return true;
  constexpr auto kMinute = std::chrono::minutes(1);
  std::lock_guard lock(_mutex);
  // Forget the addresses whose minute is over, now and then, so the table stays as small as the last minute.
  if (now - _lastSweep > kMinute) {
    std::erase_if(_windows, [&](const auto& entry) { return now - entry.second.start >= kMinute; });
    _lastSweep = now;
  }
  Window& w = _windows[address];
  if (w.count == 0 || now - w.start >= kMinute) {
    w.start = now;
    w.count = 0;
  }
  if (w.count >= _perMinute) return false;
  ++w.count;
  return true;
}
