/*
 * Opens a pack that sits at the end of a file and hands out its entries by name. Opening records
 * the file size and reads the table of contents into the name list and the index; readEntry then
 * looks a name up, checks the entry's header and copies or unpacks its data, and the text and XML
 * readers build on that. File reads go through readAt, which checks them against the recorded
 * size, so that size must be set before the table is read. Damage is logged and returned as false
 * rather than thrown.
 */
#include "res/resource_pack.h"

#include <bzlib.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "s/log.h"

namespace {

// Needs four readable bytes at p; the result does not depend on the machine's byte order.
std::uint32_t readU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

// Changes A to Z only, whatever the locale, so the bytes of non-ASCII UTF-8 characters pass
// through untouched.
std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string fileExtension(const std::string& name) {
  // Searches backwards and stops before index 0, so ".hidden" has no extension. "a.tar.gz" gives
  // "gz", and "dir.x/file" gives nothing because the slash is met first.
  for (std::size_t i = name.size(); i-- > 1;) {
    const char c = name[i];
    if (c == '/' || c == '\\') return {};
    if (c == '.') return name.substr(i + 1);
  }
  return {};
}

// An upper bound, used to refuse impossible sizes before memory is set aside for them. For
// example, 42 packed bytes give (2 + 1) * 45,900,000 = 137,700,000.
std::uint64_t bzip2MaxUnpacked(std::uint64_t packedSize) {
  // Every block of a bzip2 stream takes at least 21 bytes (its magic, CRC, pointer, symbol map, selector and code
  // tables) and gives at most 900,000 bytes before the first run-length stage, each of whose 5-byte runs stands for
  // at most 255 bytes: 45,900,000 bytes. One extra block covers the stream's own header and end marker.
  return (packedSize / 21 + 1) * 45'900'000ull;
}

// Succeeds only if the stream reaches its end marker and yields exactly expectedSize bytes. After
// a failure `out` may be empty or partly filled, so callers must go by the result.
bool bzip2Decompress(std::span<const std::uint8_t> in, std::size_t expectedSize, std::vector<std::uint8_t>& out,
                     std::string* problem) {
  auto fail = [&](std::string what) {
    if (problem) *problem = std::move(what);
    return false;
  };
  out.clear();
  if (expectedSize > bzip2MaxUnpacked(in.size()))
    return fail("its header promises " + std::to_string(expectedSize) + " bytes, more than " +
                std::to_string(in.size()) + " compressed bytes can give");
  // The zeroed allocator fields make bzip2 use its own default allocation functions.
  bz_stream strm{};
  if (BZ2_bzDecompressInit(&strm, 0, 0) != BZ_OK) return fail("bzip2 could not start");
  strm.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  strm.avail_in = static_cast<unsigned>(in.size());
  // The buffer grows with what the stream really gives, so a forged size costs no more memory than the data
  // behind it; an honest entry is unpacked in one go (entries seldom shrink to a sixteenth).
  out.resize(std::min<std::size_t>(expectedSize, std::max<std::size_t>(in.size() * 16, 1u << 20)));
  std::size_t produced = 0;
  std::uint8_t overflow[64];
  int result = BZ_OK;
  std::string what;
  while (true) {
    // An expected size of 0 counts as full from the start, so even an empty entry has its stream
    // run to the end, through the overflow buffer.
    const bool full = produced == out.size();
    // For 100,000 packed bytes and 5,000,000 expected, the buffer starts at 1,600,000, then grows
    // to 3,200,000 and 5,000,000. Growing may move it, so the output pointer is worked out again
    // on each pass.
    if (full && out.size() < expectedSize) {
      out.resize(std::min<std::size_t>(expectedSize, out.size() * 2));
      continue;
    }
    // Once the entry is complete the stream must still reach its end: only there is its own CRC checked, and
    // any byte more would mean the header lied.
    strm.next_out = full ? reinterpret_cast<char*>(overflow) : reinterpret_cast<char*>(out.data() + produced);
    strm.avail_out = full ? sizeof overflow : static_cast<unsigned>(out.size() - produced);
    const unsigned before = strm.avail_out;
    const unsigned inBefore = strm.avail_in;
    result = BZ2_bzDecompress(&strm);
    const unsigned gave = before - strm.avail_out;
    if (full && gave > 0) {
      what = "unpacks to more than the " + std::to_string(expectedSize) + " bytes its header says";
      break;
    }
    produced += full ? 0 : gave;
    // Leaves the loop on the normal end of the stream as well as on errors; the switch below tells
    // them apart.
    if (result != BZ_OK) break;
    if (gave == 0 && strm.avail_in == inBefore) {  // no progress: the input ran out before the stream ended
      what = "its compressed data end before the bzip2 stream does (cut short or damaged)";
      break;
    }
  }
  // Every way out of the loop is a break, so the decompressor's memory is released here in all
  // cases.
  BZ2_bzDecompressEnd(&strm);
  // A reason found in the loop takes precedence, since the result code may still say BZ_OK or
  // BZ_STREAM_END then.
  if (what.empty()) {
    switch (result) {
      case BZ_STREAM_END:
        if (produced != expectedSize)
          what = "unpacks to " + std::to_string(produced) + " bytes, its header says " + std::to_string(expectedSize);
        break;
      case BZ_DATA_ERROR:
        what = "its compressed data are damaged (the bzip2 check failed)";
        break;
      case BZ_DATA_ERROR_MAGIC:
        what = "it is not bzip2 data";
        break;
      case BZ_MEM_ERROR:
        what = "out of memory while unpacking it";
        break;
      default:
        what = "bzip2 error " + std::to_string(result);
        break;
    }
  }
  if (!what.empty()) return fail(what);
  return true;
}

// Created on the first call; every caller shares this one pack and its open stream.
ResourcePack& gameResourcePack() {
  static ResourcePack pack;
  return pack;
}

bool ResourcePack::openPack(const std::string& path) {
  // The file is opened by the name it was given: lower-casing it (as the stored path is) would miss the file on a
  // case-sensitive file system.
  errno = 0;
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!file->is_open()) {
    // Saved at once, before later calls can change errno. If it is still 0, the message gives no
    // system reason.
    const int err = errno;
    _path = asciiLower(path);
    _shownPath = path;
    // Without a stream, readEntry stops at its "not opened" check, even if the index still holds
    // names from an earlier pack.
    _stream.reset();
    _tableRead = false;
    logError("could not open archive file: ", _shownPath,
             err != 0 ? " (" + std::generic_category().message(err) + ")" : "");
    return false;
  }
  return openPackStream(std::move(file), path);
}

// The stream must not be null. The result is true even when the table is damaged; that outcome is
// kept in _tableRead, which reportIfUnusable examines.
bool ResourcePack::openPackStream(std::unique_ptr<std::istream> stream, const std::string& path) {
  _path = asciiLower(path);
  _shownPath = path;
  _stream = std::move(stream);
  _stream->seekg(0, std::ios::end);
  const auto end = _stream->tellg();
  // A stream that cannot tell its position counts as 0 bytes long, so reading the table fails with
  // the "too short" message.
  _fileSize = end < 0 ? 0 : static_cast<std::uint64_t>(end);
  _stream->clear();
  _tableRead = readTableOfContents();
  return true;
}

void ResourcePack::packProblem(const std::string& what) const { logError("\narchive ", _shownPath, ": ", what); }

void ResourcePack::entryProblem(const std::string& name, const std::string& what) const {
  logError("\narchive ", _shownPath, ", entry ", name, ": ", what);
}

bool ResourcePack::readAt(std::uint64_t offset, void* out, std::size_t size) {
  // Subtracting after the first test avoids the overflow that offset + size could cause. In a
  // 100-byte file, 4 bytes at offset 96 pass and 5 do not.
  if (offset > _fileSize || size > _fileSize - offset) return false;
  // Flags left by an earlier failed read would otherwise make the seek and this read fail as well.
  _stream->clear();
  _stream->seekg(static_cast<std::streamoff>(offset));
  _stream->read(static_cast<char*>(out), static_cast<std::streamsize>(size));
  return _stream->gcount() == static_cast<std::streamsize>(size);
}

// Works backwards from the end: the last four bytes give the table's offset, where its unpacked
// and packed sizes stand ahead of the compressed body. The body holds a count, then a length, name
// and offset per entry.
bool ResourcePack::readTableOfContents() {
  std::uint8_t word[8];
  if (_fileSize < 4 || !readAt(_fileSize - 4, word, 4)) {
    packProblem("the file is too short (" + std::to_string(_fileSize) + " bytes) to end in a pack");
    return false;
  }
  const std::uint32_t tocOffset = readU32(word);
  if (!readAt(tocOffset, word, 8)) {
    packProblem("no pack at the end of the file: its last four bytes point to offset " + std::to_string(tocOffset) +
                ", outside the " + std::to_string(_fileSize) + "-byte file");
    return false;
  }
  const std::uint32_t unpacked = readU32(word), packed = readU32(word + 4);
  // This cannot wrap below zero, because the read above proved that the eight bytes at tocOffset
  // lie inside the file.
  if (packed > _fileSize - tocOffset - 8) {
    packProblem("table of contents at offset " + std::to_string(tocOffset) + ": its " + std::to_string(packed) +
                " compressed bytes reach past the end of the file");
    return false;
  }
  if (unpacked > _maxUnpackedSize) {
    packProblem("table of contents too large: " + std::to_string(unpacked) + " bytes, the limit is " +
                std::to_string(_maxUnpackedSize));
    return false;
  }
  std::vector<std::uint8_t> packedBytes(packed), body;
  if (!readAt(std::uint64_t(tocOffset) + 8, packedBytes.data(), packed)) {
    packProblem("table of contents cannot be read");
    return false;
  }
  // A table that does not decompress leaves the index as it was; every lookup then fails.
  std::string problem;
  if (!bzip2Decompress(packedBytes, unpacked, body, &problem)) {
    packProblem("table of contents: " + problem);
    return false;
  }

  _index.clear();
  _names.clear();
  std::size_t pos = 0;
  // pos never passes the end of the body, so the subtraction stays valid; a refused read leaves
  // pos where it was.
  auto take = [&](std::uint32_t& value) {
    if (body.size() - pos < 4) return false;
    value = readU32(body.data() + pos);
    pos += 4;
    return true;
  };
  std::uint32_t count = 0;
  bool intact = take(count);
  for (std::uint32_t i = 0; intact && i < count; ++i) {
    std::uint32_t length = 0, offset = 0;
    if (!take(length) || body.size() - pos < length) {
      intact = false;
      break;
    }
    const char* text = reinterpret_cast<const char*>(body.data() + pos);
    // Cuts the name at its first zero byte, which the stored length includes; without one, the
    // full length is used.
    std::string name(text, std::find(text, text + length, '\0'));
    pos += length;
    if (!take(offset)) {
      intact = false;
      break;
    }
    // The list keeps the table's order and any repeats, so it can be longer than the index.
    _names.push_back(name);
    _index[name] = offset;  // a repeated name keeps the last offset
  }
  if (!intact) {
    // Entries listed before the damage stay usable.
    packProblem("table of contents is damaged: it lists " + std::to_string(count) + " entries but ends after " +
                std::to_string(_names.size()));
    return false;
  }
  return true;
}

bool ResourcePack::readEntryHeader(std::uint64_t offset, EntryHeader& header, const std::string& name) {
  std::uint8_t head[9];
  // Only the five bytes common to both kinds are read first; asking for nine could wrongly refuse
  // a short stored entry at the end of the file.
  if (!readAt(offset, head, 5)) {
    entryProblem(name, "its offset " + std::to_string(offset) + " lies outside the file");
    return false;
  }
  header.flag = head[0];
  header.unpackedSize = readU32(head + 1);
  // Any flag other than 0 is treated as compressed.
  if (header.flag == 0) {
    header.packedSize = header.unpackedSize;
    header.dataOffset = offset + 5;
  } else {
    if (!readAt(offset + 5, head + 5, 4)) {
      entryProblem(name, "its header at offset " + std::to_string(offset) + " reaches past the end of the file");
      return false;
    }
    header.packedSize = readU32(head + 5);
    header.dataOffset = offset + 9;
  }
  // The header reads have shown that dataOffset is not beyond the file's end, so the subtraction
  // cannot wrap.
  if (header.packedSize > _fileSize - header.dataOffset) {
    entryProblem(name, "its " + std::to_string(header.packedSize) + " bytes at offset " +
                           std::to_string(header.dataOffset) + " reach past the end of the file");
    return false;
  }
  // Checked here so that readEntry never sets aside memory for a size above the limit.
  if (header.unpackedSize > _maxUnpackedSize) {
    entryProblem(name, "too large: " + std::to_string(header.unpackedSize) + " bytes, the limit is " +
                           std::to_string(_maxUnpackedSize));
    return false;
  }
  return true;
}

bool ResourcePack::readEntry(const std::string& requested, std::vector<std::uint8_t>& bytes) {
  const std::string name = asciiLower(requested);
  if (!_stream) {
    logError("\n archive not opened");
    return false;
  }
  const auto it = _index.find(name);
  // An unknown name is not logged, unlike the other failures here; reporting it is left to the
  // caller.
  if (it == _index.end()) return false;
  EntryHeader header;
  if (!readEntryHeader(it->second, header, name)) return false;
  if (header.flag == 0) {
    bytes.assign(header.unpackedSize, 0);
    if (readAt(header.dataOffset, bytes.data(), bytes.size())) return true;
    entryProblem(name, "cannot be read");
    return false;
  }
  // The header check has already limited packedSize to what the file holds, which bounds this
  // allocation.
  std::vector<std::uint8_t> packed(header.packedSize);
  if (!readAt(header.dataOffset, packed.data(), packed.size())) {
    entryProblem(name, "cannot be read");
    return false;
  }
  std::string problem;
  if (bzip2Decompress(packed, header.unpackedSize, bytes, &problem)) return true;
  entryProblem(name, problem);
  return false;
}

// True means there is a problem. readEntry does not look at _tableRead, so entries indexed before
// the damage can still be read after this message.
bool ResourcePack::reportIfUnusable() const {
  if (_tableRead) return false;
  logError("\nthe game's data (pictures, sounds, music) are missing or damaged: ",
           _shownPath.empty() ? "the program file" : _shownPath,
           " does not end in an intact resource pack. This happens when the program file is stripped, cut short or "
           "edited after the build. Rebuild it (cmake --build build) and run it as built; the game goes on without "
           "them.");
  return true;
}

bool ResourcePack::readEntryText(const std::string& name, std::string& text) {
  std::vector<std::uint8_t> bytes;
  const bool ok = readEntry(name, bytes);
  // Copied even after a failure, so the text may then be incomplete and only the result tells.
  text.assign(bytes.begin(), bytes.end());
  return ok;
}

bool ResourcePack::loadXmlEntry(tinyxml2::XMLDocument& document, const std::string& name) {
  std::string text;
  if (!readEntryText(name, text)) return false;
  // An empty entry fails here too, as tinyxml2 reports an empty document as an error.
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    // Through std::cout rather than printf, so that the log console sees it too.
    logInfo("Error in ", name, ": ", document.ErrorStr(), "\n");
    return false;
  }
  return true;
}
