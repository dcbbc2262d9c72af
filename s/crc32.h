#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial 0xFFFFFFFF, final complement), used by the
// highscore file and the executable's integrity check. Building the table logs its two-part message.
void crc32Table(std::uint32_t table[256]);
std::uint32_t crc32(std::size_t length, const void* bytes, const std::uint32_t table[256]);
