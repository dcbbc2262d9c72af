#include "res/integrity.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "s/crc32.h"
#include "s/log.h"

namespace {

// The file is read in chunks of this size: the check never holds more than one of them.
constexpr std::size_t kChunk = 256 * 1024;

struct OpenedFile {
  std::ifstream stream;
  std::uint64_t size = 0;
  std::optional<IntegrityLayout> layout;
};

// Opens the file and finds where its value sits; false when it cannot be opened.
bool openForCheck(const std::string& path, OpenedFile& file) {
  file.stream.open(path, std::ios::binary);
  if (!file.stream) return false;
  file.stream.seekg(0, std::ios::end);
  const auto size = file.stream.tellg();
  if (size < 0) return false;
  file.size = static_cast<std::uint64_t>(size);
  char magic[2] = {0, 0};
  file.stream.seekg(0);
  if (file.size >= 2 && !file.stream.read(magic, 2)) return false;
  file.layout = integrityLayout(file.size >= 2 && magic[0] == 'M' && magic[1] == 'Z', file.size);
  return true;
}

// The CRC of the bytes the layout covers, read chunk by chunk; nothing when the file cannot be read to the end.
std::optional<std::uint32_t> crcOf(std::ifstream& stream, const IntegrityLayout& layout) {
  std::uint32_t table[256];
  crc32Table(table);
  Crc32Stream crc(table);
  std::vector<char> chunk(kChunk);
  stream.clear();
  stream.seekg(static_cast<std::streamoff>(layout.begin));
  for (std::uint64_t left = layout.end - layout.begin; left > 0;) {
    const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(left, chunk.size()));
    if (!stream.read(chunk.data(), n)) return std::nullopt;
    crc.add(chunk.data(), static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
  }
  return crc.value();
}

std::optional<std::uint32_t> storedValue(std::ifstream& stream, const IntegrityLayout& layout) {
  unsigned char v[4];
  stream.clear();
  stream.seekg(static_cast<std::streamoff>(layout.valueOffset));
  if (!stream.read(reinterpret_cast<char*>(v), 4)) return std::nullopt;
  return std::uint32_t(v[0]) | std::uint32_t(v[1]) << 8 | std::uint32_t(v[2]) << 16 | std::uint32_t(v[3]) << 24;
}

}  // namespace

std::optional<IntegrityLayout> integrityLayout(bool dosExecutable, std::uint64_t fileSize) {
  if (dosExecutable) {
    if (fileSize < 83) return std::nullopt;
    return IntegrityLayout{78, 82, fileSize - 1};
  }
  if (fileSize < 8) return std::nullopt;
  return IntegrityLayout{fileSize - 8, 0, fileSize - 8};
}

bool checkIntegrity(const std::string& path) {
  OpenedFile file;
  if (!openForCheck(path, file)) return false;
  bool verified = false;
  if (file.layout) {
    const auto stored = storedValue(file.stream, *file.layout);
    const auto computed = crcOf(file.stream, *file.layout);
    // A file that shrinks while it is read cannot be judged: no message, as for one that cannot be opened.
    if (!stored || !computed) return false;
    verified = *computed == *stored;
  }
  if (verified) {
    logInfo("\n", path, " verified. now continuing execution.");
  } else {
    logError(
        "\nWARNING: the game failed the self-integry crc-check. either it was manipulated, infected by a virus "
        "or data on your harddrive got corrupted.");
  }
  return verified;
}

bool stampIntegrity(const std::string& path) {
  std::optional<std::uint32_t> value;
  std::optional<IntegrityLayout> layout;
  {
    OpenedFile file;
    if (openForCheck(path, file) && file.layout) {
      layout = file.layout;
      value = crcOf(file.stream, *layout);
    }
  }
  if (!value) {
    logError("\ncannot stamp the integrity value of ", path);
    return false;
  }
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  char le[4] = {char(*value), char(*value >> 8), char(*value >> 16), char(*value >> 24)};
  out.seekp(static_cast<std::streamoff>(layout->valueOffset));
  out.write(le, 4);
  out.flush();
  if (!out) {
    logError("\ncannot stamp the integrity value of ", path);
    return false;
  }
  return true;
}
