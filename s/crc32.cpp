/*
 * Computes CRC-32 by table lookup, one byte a step in crc32 and eight in Crc32Stream, which falls
 * back to single bytes for the tail. Both need a table that crc32Table has already filled.
 */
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

Crc32Stream::Crc32Stream(const std::uint32_t table[256]) {
  for (int i = 0; i < 256; ++i) tables_[0][i] = table[i];
  // tables_[k][i]: the state after byte i followed by k zero bytes.
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i) tables_[k][i] = (tables_[k - 1][i] >> 8) ^ tables_[0][tables_[k - 1][i] & 0xFFu];
}

// state_ stays uncomplemented between calls, so the pieces may be cut anywhere, and an empty piece
// changes nothing.
void Crc32Stream::add(const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::uint32_t c = state_;
  // Assembled by shifts, so the result depends on neither host byte order nor alignment.
  const auto word = [](const unsigned char* q) {
    return std::uint32_t(q[0]) | std::uint32_t(q[1]) << 8 | std::uint32_t(q[2]) << 16 | std::uint32_t(q[3]) << 24;
  };
  const auto& t = tables_;
  for (; length >= 8; length -= 8, p += 8) {
    const std::uint32_t lo = c ^ word(p);
    const std::uint32_t hi = word(p + 4);
    // The first byte has seven more after it in this step, hence t[7]; the last has none, hence
    // t[0].
    c = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^ t[3][hi & 0xFFu] ^
        t[2][(hi >> 8) & 0xFFu] ^ t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
  }
  for (; length > 0; --length, ++p) c = t[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
  state_ = c;
}
