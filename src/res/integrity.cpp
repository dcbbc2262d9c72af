#include "res/integrity.h"

#include <fstream>
#include <vector>

#include "s/crc32.h"
#include "s/log.h"

namespace {

struct FileBytes {
  std::vector<std::uint8_t> bytes;
  bool ok = false;
};

FileBytes readWhole(const std::string& path) {
  FileBytes result;
  std::ifstream file(path, std::ios::binary);
  if (!file) return result;
  file.seekg(0, std::ios::end);
  const auto size = file.tellg();
  if (size < 0) return result;
  file.seekg(0);
  result.bytes.resize(static_cast<std::size_t>(size));
  file.read(reinterpret_cast<char*>(result.bytes.data()), size);
  result.ok = file.gcount() == size;
  return result;
}

std::optional<IntegrityLayout> layoutOf(const std::vector<std::uint8_t>& bytes) {
  const bool dos = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
  return integrityLayout(dos, bytes.size());
}

std::uint32_t crcOf(const std::vector<std::uint8_t>& bytes, const IntegrityLayout& layout) {
  std::uint32_t table[256];
  crc32Table(table);
  return crc32(layout.end - layout.begin, bytes.data() + layout.begin, table);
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
  const FileBytes file = readWhole(path);
  if (!file.ok) return false;
  const auto layout = layoutOf(file.bytes);
  bool verified = false;
  if (layout) {
    const std::uint8_t* v = file.bytes.data() + layout->valueOffset;
    const std::uint32_t stored =
        std::uint32_t(v[0]) | std::uint32_t(v[1]) << 8 | std::uint32_t(v[2]) << 16 | std::uint32_t(v[3]) << 24;
    verified = crcOf(file.bytes, *layout) == stored;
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
  FileBytes file = readWhole(path);
  const auto layout = file.ok ? layoutOf(file.bytes) : std::nullopt;
  if (!layout) {
    logError("\ncannot stamp the integrity value of ", path);
    return false;
  }
  const std::uint32_t value = crcOf(file.bytes, *layout);
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  char le[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
  out.seekp(static_cast<std::streamoff>(layout->valueOffset));
  out.write(le, 4);
  out.flush();
  if (!out) {
    logError("\ncannot stamp the integrity value of ", path);
    return false;
  }
  return true;
}
