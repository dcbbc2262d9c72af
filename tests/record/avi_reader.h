/*
 * Loads a whole AVI file into memory and turns it into an AviFile that tests can compare with what
 * they recorded. readAvi steps through the top-level RIFF chunks and hands each body to walk,
 * which calls itself for nested LISTs and adds to the same AviFile. Stored offsets count from the
 * start of the file, so they can index bytes directly. A problem leaves its text in error, and ok
 * is set only at the end of a full pass.
 */
#pragma once

// A small AVI reader of the tests' own: walks the RIFF tree of a file and collects what the writer promises
// (headers, chunks, idx1, OpenDML indexes), independent of the writer's code.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace avi_test {

// Little-endian, as RIFF stores its numbers. The top byte is widened before the shift so that it
// can't run into the sign bit of an int. The caller must make sure that four bytes exist at this
// offset.
inline std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
inline std::uint64_t u64(const std::vector<std::uint8_t>& b, std::size_t at) {
  return u32(b, at) | static_cast<std::uint64_t>(u32(b, at + 4)) << 32;
}
inline std::string tag(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

struct Chunk {
  std::string id;
  std::uint64_t offset;  // of the tag
  std::uint32_t size;
};

struct IndexEntry {
  std::uint64_t dataOffset;  // absolute offset of the chunk's data
  std::uint32_t size;
  bool keyframe;
};

struct AviFile {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> riffForms;               // "AVI ", "AVIX", ...
  std::vector<std::uint64_t> riffSizes;             // whole RIFF, header included
  std::vector<Chunk> frames;                        // 00db / 00dc chunks in file order
  std::vector<IndexEntry> idx1;                     // resolved to absolute offsets
  std::vector<std::vector<IndexEntry>> stdIndexes;  // one per ix00 reached through the super index
  std::vector<std::uint32_t> superDurations;
  // File offsets, with 0 for not found; no chunk can have it, as the file starts with the RIFF
  // tag. moviFirst points at the form tag of the first movi list, the others at their chunk's
  // data.
  std::uint64_t avih = 0, strh = 0, strf = 0, dmlh = 0, moviFirst = 0;
  bool ok = false;
  std::string error;
};

inline void walk(AviFile& f, std::uint64_t begin, std::uint64_t end, std::uint64_t moviOf) {
  std::uint64_t at = begin;
  while (at + 8 <= end) {
    const std::string id = tag(f.bytes, at);
    const std::uint32_t size = u32(f.bytes, at + 4);
    // The size is checked against the parent before the contents are used, and in 64 bits, so a
    // huge size can't wrap around.
    if (at + 8 + size > end) {
      f.error = "chunk " + id + " runs past its parent at " + std::to_string(at);
      return;
    }
    if (id == "LIST") {
      const std::string form = tag(f.bytes, at + 8);
      if (form == "movi" && f.moviFirst == 0) f.moviFirst = at + 8;
      // The children start after tag, size and form, 12 bytes in.
      walk(f, at + 12, at + 8 + size, form == "movi" ? at + 8 : moviOf);
    } else if (id == "avih") {
      f.avih = at + 8;
    } else if (id == "strh") {
      f.strh = at + 8;
    } else if (id == "strf") {
      f.strf = at + 8;
    } else if (id == "dmlh") {
      f.dmlh = at + 8;
    } else if (id == "00db" || id == "00dc") {
      f.frames.push_back({id, at, size});
    } else if (id == "idx1") {
      for (std::uint32_t e = 0; e + 16 <= size; e += 16) {
        const std::size_t p = at + 8 + e;
        // Entry offsets count from the movi form tag to a chunk's tag, and the added 8 skips that
        // chunk's header. With movi at 1000, an offset of 4 gives data at 1012. The movi list must
        // have been walked before idx1.
        f.idx1.push_back(
            {f.moviFirst + u32(f.bytes, p + 8) + 8, u32(f.bytes, p + 12), (u32(f.bytes, p + 4) & 0x10) != 0});
      }
    } else if (id == "indx") {
      const std::size_t p = at + 8;
      const std::uint32_t n = u32(f.bytes, p + 4);
      for (std::uint32_t e = 0; e < n; ++e) {
        const std::size_t q = p + 24 + 16 * e;
        const std::uint64_t ix = u64(f.bytes, q);
        f.superDurations.push_back(u32(f.bytes, q + 12));
        std::vector<IndexEntry> entries;
        if (ix + 32 > f.bytes.size() || tag(f.bytes, ix).rfind("ix", 0) != 0) {
          f.error = "super index entry does not point at an ix chunk";
          return;
        }
        // ix is the offset of the chunk's tag, not of its data, so these fields lie 8 bytes
        // further on than in the data.
        const std::uint32_t count = u32(f.bytes, ix + 12);
        const std::uint64_t base = u64(f.bytes, ix + 20);
        for (std::uint32_t k = 0; k < count; ++k) {
          const std::uint32_t sz = u32(f.bytes, ix + 32 + 8 * k + 4);
          // The top bit of the size marks a frame that is not a keyframe: 0x80000100 means 256
          // bytes, no keyframe.
          entries.push_back({base + u32(f.bytes, ix + 32 + 8 * k), sz & 0x7FFFFFFFu, (sz & 0x80000000u) == 0});
        }
        f.stdIndexes.push_back(entries);
      }
    }
    // Chunks are padded to even length and the size leaves the pad byte out: size 5 takes 8 + 5 +
    // 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
}

inline AviFile readAvi(const std::string& path) {
  AviFile f;
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened gives no bytes, and so ends with ok false and an empty error.
  f.bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::uint64_t at = 0;
  while (at + 12 <= f.bytes.size()) {
    if (tag(f.bytes, at) != "RIFF") {
      f.error = "no RIFF at " + std::to_string(at);
      return f;
    }
    const std::uint32_t size = u32(f.bytes, at + 4);
    f.riffForms.push_back(tag(f.bytes, at + 8));
    f.riffSizes.push_back(8ull + size);
    if (at + 8 + size > f.bytes.size()) {
      f.error = "RIFF runs past the end of the file";
      return f;
    }
    walk(f, at + 12, at + 8 + size, 0);
    if (!f.error.empty()) return f;
    at += 8 + size + (size & 1);
  }
  // A tail of under 12 bytes ends the loop and is caught here.
  if (at != f.bytes.size()) f.error = "bytes after the last RIFF";
  f.ok = f.error.empty() && !f.riffForms.empty();
  return f;
}

}  // namespace avi_test
