#include "res/resource_pack.h"

#include <bzlib.h>
#include <tinyxml2.h>

#include <algorithm>

#include "s/log.h"

namespace {

std::uint32_t readU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string fileExtension(const std::string& name) {
  for (std::size_t i = name.size(); i-- > 1;) {
    const char c = name[i];
    if (c == '/' || c == '\\') return {};
    if (c == '.') return name.substr(i + 1);
  }
  return {};
}

bool bzip2Decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  bz_stream strm{};
  if (BZ2_bzDecompressInit(&strm, 0, 0) != BZ_OK) return false;
  std::uint8_t dummy = 0;
  strm.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  strm.avail_in = static_cast<unsigned>(in.size());
  strm.next_out = reinterpret_cast<char*>(out.empty() ? &dummy : out.data());
  strm.avail_out = static_cast<unsigned>(out.size());
  const int result = BZ2_bzDecompress(&strm);
  // A stream that is cut short also answers BZ_OK; only a full output counts then, so truncated data is not
  // mistaken for a complete entry.
  const bool ok = result == BZ_STREAM_END || (result == BZ_OK && strm.avail_out == 0);
  BZ2_bzDecompressEnd(&strm);
  return ok;
}

ResourcePack& gameResourcePack() {
  static ResourcePack pack;
  return pack;
}

bool ResourcePack::openPack(const std::string& path) {
  // The file is opened by the name it was given: lower-casing it (as the stored path is) would miss the file on a
  // case-sensitive file system.
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!file->is_open()) {
    _path = asciiLower(path);
    _stream.reset();
    logError("could not open archive file: ", _path);
    return false;
  }
  return openPackStream(std::move(file), path);
}

bool ResourcePack::openPackStream(std::unique_ptr<std::istream> stream, const std::string& path) {
  _path = asciiLower(path);
  _stream = std::move(stream);
  _stream->seekg(0, std::ios::end);
  const auto end = _stream->tellg();
  _fileSize = end < 0 ? 0 : static_cast<std::uint64_t>(end);
  _stream->clear();
  readTableOfContents();
  return true;
}

bool ResourcePack::readAt(std::uint64_t offset, void* out, std::size_t size) {
  if (offset > _fileSize || size > _fileSize - offset) return false;
  _stream->clear();
  _stream->seekg(static_cast<std::streamoff>(offset));
  _stream->read(static_cast<char*>(out), static_cast<std::streamsize>(size));
  return _stream->gcount() == static_cast<std::streamsize>(size);
}

bool ResourcePack::readTableOfContents() {
  std::uint8_t word[8];
  if (_fileSize < 4 || !readAt(_fileSize - 4, word, 4)) {
    logError("\narchive too short for its trailer: ", _path);
    return false;
  }
  const std::uint32_t tocOffset = readU32(word);
  if (!readAt(tocOffset, word, 8)) {
    logError("\narchive table of contents lies outside the file: ", _path);
    return false;
  }
  const std::uint32_t unpacked = readU32(word), packed = readU32(word + 4);
  if (packed > _fileSize - tocOffset - 8) {
    logError("\narchive table of contents lies outside the file: ", _path);
    return false;
  }
  if (unpacked > _maxUnpackedSize) {
    logError("\narchive table of contents too large: ", _path);
    return false;
  }
  std::vector<std::uint8_t> packedBytes(packed), body(unpacked);
  if (!readAt(std::uint64_t(tocOffset) + 8, packedBytes.data(), packed)) return false;
  // A table that does not decompress leaves the index as it was; every lookup then simply fails.
  if (!bzip2Decompress(packedBytes, body)) return false;

  _index.clear();
  _names.clear();
  std::size_t pos = 0;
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
    std::string name(text, std::find(text, text + length, '\0'));
    pos += length;
    if (!take(offset)) {
      intact = false;
      break;
    }
    _names.push_back(name);
    _index[name] = offset;  // a repeated name keeps the last offset
  }
  if (!intact) {
    // Entries listed before the damage stay usable.
    logError("\narchive table of contents is damaged: ", _path);
    return false;
  }
  return true;
}

bool ResourcePack::readEntryHeader(std::uint64_t offset, EntryHeader& header, const std::string& name) {
  std::uint8_t head[9];
  if (!readAt(offset, head, 5)) {
    logError("\narchive entry outside the file: ", name);
    return false;
  }
  header.flag = head[0];
  header.unpackedSize = readU32(head + 1);
  if (header.flag == 0) {
    header.packedSize = header.unpackedSize;
    header.dataOffset = offset + 5;
  } else {
    if (!readAt(offset + 5, head + 5, 4)) {
      logError("\narchive entry outside the file: ", name);
      return false;
    }
    header.packedSize = readU32(head + 5);
    header.dataOffset = offset + 9;
  }
  if (header.packedSize > _fileSize - header.dataOffset) {
    logError("\narchive entry reaches past the end of the file: ", name);
    return false;
  }
  if (header.unpackedSize > _maxUnpackedSize) {
    logError("\narchive entry too large: ", name);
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
  if (it == _index.end()) return false;
  EntryHeader header;
  if (!readEntryHeader(it->second, header, name)) return false;
  bytes.assign(header.unpackedSize, 0);
  if (header.flag == 0) return readAt(header.dataOffset, bytes.data(), bytes.size());
  std::vector<std::uint8_t> packed(header.packedSize);
  if (!readAt(header.dataOffset, packed.data(), packed.size())) return false;
  return bzip2Decompress(packed, bytes);
}

bool ResourcePack::readEntryText(const std::string& name, std::string& text) {
  std::vector<std::uint8_t> bytes;
  const bool ok = readEntry(name, bytes);
  text.assign(bytes.begin(), bytes.end());
  return ok;
}

bool ResourcePack::loadXmlEntry(tinyxml2::XMLDocument& document, const std::string& name) {
  std::string text;
  if (!readEntryText(name, text)) return false;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    // Through std::cout rather than printf, so that the log console sees it too.
    logInfo("Error in ", name, ": ", document.ErrorStr(), "\n");
    return false;
  }
  return true;
}
