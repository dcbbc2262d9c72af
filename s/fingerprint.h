#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// A 64-bit FNV-1a hash of the values fed to it, in order. The window uses it to tell whether the next frame would
// show what the frame on screen shows (the state every drawing reads, fed by its owner), so that a still picture is
// not drawn again. Not for files or peers: the value may change between builds.
class Fingerprint {
 public:
  Fingerprint& bytes(const void* data, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
      _hash ^= p[i];
      _hash *= 1099511628211ull;
    }
    return *this;
  }
  // A number, flag or plain record by its bytes (floats too: equal bits, equal picture).
  template <typename T>
  Fingerprint& add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");
    unsigned char copy[sizeof(T)];
    std::memcpy(copy, &value, sizeof(T));
    return bytes(copy, sizeof(T));
  }
  Fingerprint& add(const std::string& text) {
    add(text.size());
    return bytes(text.data(), text.size());
  }
  std::uint64_t value() const { return _hash; }

 private:
  std::uint64_t _hash = 14695981039346656037ull;
};
