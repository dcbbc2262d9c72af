#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial 0xFFFFFFFF, final complement), used by the
// highscore file and the executable's integrity check. Building the table logs its two-part message.
void crc32Table(std::uint32_t table[256]);
std::uint32_t crc32(std::size_t length, const void* bytes, const std::uint32_t table[256]);

// The same CRC over data that arrives in pieces (a file read in chunks), eight bytes a step through eight tables
// derived from the standard one: several times faster than crc32 over large inputs, with the same value.
class Crc32Stream {
 public:
  explicit Crc32Stream(const std::uint32_t table[256]);
  void add(const void* bytes, std::size_t length);
  std::uint32_t value() const { return state_ ^ 0xFFFFFFFFu; }

 private:
  std::uint32_t tables_[8][256];
  std::uint32_t state_ = 0xFFFFFFFFu;
};
