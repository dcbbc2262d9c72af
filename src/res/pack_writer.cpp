/*
 * Builds the bytes of a pack in memory, in the layout ResourcePack reads. buildPack writes the
 * entries one after another while a table of their names and offsets grows beside them, then
 * appends that table compressed, followed by a reserved word and the table's own offset. That
 * offset must come last, because the reader starts from the final four bytes. Errors are thrown as
 * std::runtime_error.
 */
#include "res/pack_writer.h"

#include <bzlib.h>

#include <algorithm>
#include <stdexcept>

#include "res/resource_pack.h"

// Low byte first on every machine: 0x01020304 is written as 04 03 02 01, the order readU32
// expects.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

std::vector<std::uint8_t> bzip2Compress(std::span<const std::uint8_t> data) {
  // bzip2's documented bound: 1 % more than the input plus 600 bytes.
  unsigned size = static_cast<unsigned>(data.size() + data.size() / 100 + 600);
  std::vector<std::uint8_t> out(size);
  // The smallest block that holds the whole input compresses it as well as the largest, and the reader then
  // allocates only that much to unpack it.
  const int blockSize = static_cast<int>(std::clamp<std::size_t>((data.size() + 99999) / 100000, 1, 9));
  // The size variable goes in as the capacity of the buffer and comes back as the length written,
  // which the resize below relies on. For the block size, 250,000 input bytes give 3 and empty
  // input is raised to 1.
  const int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                              const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                              static_cast<unsigned>(data.size()), blockSize, 0, 0);
  if (result != BZ_OK) throw std::runtime_error("bzip2 compression failed");
  out.resize(size);
  return out;
}

bool packNameLess(const std::string& a, const std::string& b) {
  const std::string la = asciiLower(a), lb = asciiLower(b);
  // Names that differ only in case fall back to a plain comparison, so the order does not depend
  // on how the input was arranged.
  return la != lb ? la < lb : a < b;
}

std::vector<std::uint8_t> buildPack(const std::vector<PackSource>& entries, std::uint64_t base,
                                    std::vector<PackListing>* listing) {
  std::vector<std::uint8_t> out, toc;
  appendU32(toc, static_cast<std::uint32_t>(entries.size()));
  // Offsets count from the start of the final file, hence the base, and must fit the 32-bit
  // fields.
  auto offsetNow = [&] {
    const std::uint64_t at = base + out.size();
    if (at > 0xFFFFFFFFu) throw std::runtime_error("pack reaches beyond 4 GiB");
    return static_cast<std::uint32_t>(at);
  };
  for (const PackSource& entry : entries) {
    if (entry.data.size() > ResourcePack::kMaxUnpackedSize) throw std::runtime_error("entry too large: " + entry.name);
    const std::uint32_t offset = offsetNow();
    std::vector<std::uint8_t> packed;
    bool compress = entry.storage == PackStorage::Bzip2;
    // With Smallest, empty and oversized entries fall through both branches and stay stored. A
    // 1000-byte entry is kept compressed at 750 bytes (3000 <= 3000) but stored if it only shrinks
    // to 751.
    if (entry.storage == PackStorage::Smallest && !entry.data.empty() && entry.data.size() <= kLargestPackedEntry) {
      packed = bzip2Compress(entry.data);
      // Unpacking costs start-up time every run: worth it only where it saves a quarter of the bytes.
      compress = packed.size() * 4 <= entry.data.size() * 3;
    } else if (compress) {
      packed = bzip2Compress(entry.data);
    }
    const auto size = static_cast<std::uint32_t>(entry.data.size());
    if (compress) {
      // A compressed entry has a nine-byte header: flag, unpacked size, packed size. A stored one
      // has five, as its two sizes are the same.
      out.push_back(1);
      appendU32(out, size);
      appendU32(out, static_cast<std::uint32_t>(packed.size()));
      out.insert(out.end(), packed.begin(), packed.end());
    } else {
      out.push_back(0);
      appendU32(out, size);
      out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    if (listing) {
      listing->push_back(
          {entry.name, offset, compress, size, compress ? static_cast<std::uint32_t>(packed.size()) : size});
    }
    // The length includes the closing zero, so a six-letter name is written with length 7.
    appendU32(toc, static_cast<std::uint32_t>(entry.name.size() + 1));
    toc.insert(toc.end(), entry.name.begin(), entry.name.end());
    toc.push_back(0);
    appendU32(toc, offset);
  }
  const std::uint32_t tocOffset = offsetNow();
  const std::vector<std::uint8_t> packedToc = bzip2Compress(toc);
  appendU32(out, static_cast<std::uint32_t>(toc.size()));
  appendU32(out, static_cast<std::uint32_t>(packedToc.size()));
  out.insert(out.end(), packedToc.begin(), packedToc.end());
  appendU32(out, 0);  // the integrity value, stamped once the pack sits in its file
  appendU32(out, tocOffset);
  // Called only for its check: the end of the pack must lie within the 32-bit range too.
  offsetNow();
  return out;
}
