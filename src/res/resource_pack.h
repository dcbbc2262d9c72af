#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

// Read-only access to the archive appended to the program file. The archive is a run of entries (each stored or
// bzip2-compressed), a bzip2-compressed table of contents, and a four-byte trailer holding the table's absolute
// offset; docs/resources.md has the byte layout. Entries are read whole, on demand, and never cached.
class ResourcePack {
 public:
  // What the pack says about one entry, as read from the bytes in front of its data.
  struct EntryHeader {
    std::uint8_t flag = 0;           // 0 stored, anything else bzip2
    std::uint32_t unpackedSize = 0;  // the size the entry reads as
    std::uint32_t packedSize = 0;    // bytes of data in the file (equal to unpackedSize when stored)
    std::uint64_t dataOffset = 0;    // absolute offset of the first data byte
  };

  // Largest entry (or table of contents) the game's reader will unpack; a header that asks for more is damaged.
  static constexpr std::uint32_t kMaxUnpackedSize = 256u << 20;

  // A smaller limit serves tools and fuzzing, where a forged size would otherwise allocate up to the full limit.
  explicit ResourcePack(std::uint32_t maxUnpackedSize = kMaxUnpackedSize) : _maxUnpackedSize(maxUnpackedSize) {}
  ResourcePack(const ResourcePack&) = delete;
  ResourcePack& operator=(const ResourcePack&) = delete;

  // Opens the file and reads its table of contents. False only when the file cannot be opened; a damaged table of
  // contents is reported and leaves the index as it was. Every failure, here and in the reads, is one log line
  // naming the pack, the entry and what is wrong.
  bool openPack(const std::string& path);
  // The same over any seekable stream (tests and fuzzing read packs from memory); `path` names it in messages.
  bool openPackStream(std::unique_ptr<std::istream> stream, const std::string& path);

  // Fills `bytes` with the entry's data. The name is looked up in lower case. A missing entry fails silently.
  bool readEntry(const std::string& name, std::vector<std::uint8_t>& bytes);
  bool readEntryText(const std::string& name, std::string& text);
  // Reads the entry and parses it; a parse error is printed as "Error in <name>: <parser text>".
  bool loadXmlEntry(tinyxml2::XMLDocument& document, const std::string& name);

  // The header of the entry whose flag byte sits at `offset`; false (with a message) when it lies outside the file.
  bool readEntryHeader(std::uint64_t offset, EntryHeader& header, const std::string& name);

  bool isOpen() const { return _stream != nullptr; }
  // Whether the last open found an intact table of contents.
  bool tableRead() const { return _tableRead; }
  // At start-up: when the pack could not be opened or its table not read, says plainly that the game's data are
  // missing or damaged and how to get them back. True when it said so.
  bool reportIfUnusable() const;
  const std::string& path() const { return _path; }
  std::uint64_t fileSize() const { return _fileSize; }
  // Entry names in table-of-contents order (a repeated name appears each time) and the name -> offset index.
  const std::vector<std::string>& names() const { return _names; }
  const std::map<std::string, std::uint32_t>& index() const { return _index; }

 private:
  bool readTableOfContents();
  bool readAt(std::uint64_t offset, void* out, std::size_t size);
  void packProblem(const std::string& what) const;
  void entryProblem(const std::string& name, const std::string& what) const;

  std::uint32_t _maxUnpackedSize;
  std::string _path;
  std::string _shownPath;  // the path as given, for messages (_path is lower-cased, as the stored path is)
  std::unique_ptr<std::istream> _stream;
  std::uint64_t _fileSize = 0;
  bool _tableRead = false;
  std::map<std::string, std::uint32_t> _index;
  std::vector<std::string> _names;
};

// The program's one pack, opened by start-up on the program file and read by every loader.
ResourcePack& gameResourcePack();

// The characters after the last "." of the final path component; empty when there is none. The first character is
// never taken as the dot, so ".profile" has no extension.
std::string fileExtension(const std::string& name);

// ASCII lower case (A-Z only), as the pack's names are stored.
std::string asciiLower(std::string text);

// The most bytes a bzip2 stream of `packedSize` bytes can possibly unpack to.
std::uint64_t bzip2MaxUnpacked(std::uint64_t packedSize);

// Unpacks one bzip2 stream into `out`, which must come to exactly `expectedSize` bytes, and the stream must end
// there with its own check passed (a damaged stream is not accepted just because the buffer filled up). A size
// beyond bzip2MaxUnpacked is refused at once, and the buffer grows only with what the stream really gives. On
// failure `problem` (when given) says what is wrong.
bool bzip2Decompress(std::span<const std::uint8_t> in, std::size_t expectedSize, std::vector<std::uint8_t>& out,
                     std::string* problem = nullptr);
