#include "s/crc32.h"

#include "s/log.h"

void crc32Table(std::uint32_t table[256]) {
  logInfo("\ncreating crc32 table.");
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  logInfo(" done.");
}

std::uint32_t crc32(std::size_t length, const void* bytes, const std::uint32_t table[256]) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
