#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writing packs: the pack builder tool, the tests and the fuzzers make packs with these. The game never writes one.

enum class PackStorage { Stored, Bzip2, Smallest };

struct PackSource {
  std::string name;  // written as given; the builder lower-cases names before they get here
  std::vector<std::uint8_t> data;
  PackStorage storage = PackStorage::Smallest;
};

struct PackListing {
  std::string name;
  std::uint64_t offset = 0;
  bool compressed = false;
  std::uint32_t unpackedSize = 0, packedSize = 0;
};

std::vector<std::uint8_t> bzip2Compress(std::span<const std::uint8_t> data);
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value);

// The pack bytes for entries in the given order, to be placed at absolute file offset `base`: entries, table of
// contents, four bytes reserved for the integrity value, trailer. `Smallest` compresses an entry only when that
// saves at least a quarter of it (what saves less is not worth unpacking at every start) and the entry is at most
// kLargestPackedEntry bytes: the big pictures are read before the first frame, where unpacking them cost tens of
// milliseconds at every start to save a megabyte on disk. `listing` (optional) receives what was written, entry by
// entry.
inline constexpr std::size_t kLargestPackedEntry = 64 * 1024;
std::vector<std::uint8_t> buildPack(const std::vector<PackSource>& entries, std::uint64_t base,
                                    std::vector<PackListing>* listing = nullptr);

// Sort key of the pack: case-insensitive name order, the order a directory listing shows.
bool packNameLess(const std::string& a, const std::string& b);
