#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The game's own RIFF AVI writer: one video stream of 24-bit frames at 25 frames per second, stored uncompressed
// (bottom-up DIB rows) or as Motion JPEG. The file gets the classic header list and idx1 index that every player
// reads, plus the OpenDML extension (a super index, a standard index per RIFF and further "AVIX" RIFFs), so a
// recording can grow past the first RIFF's size limit and still opens everywhere. Sizes and counts are patched in
// when the file is closed. No window or GL here: frames come in as BGR bytes.

enum class AviCodec { Uncompressed = 0, MotionJpeg = 1 };

struct AviLimits {
  // Largest size of one RIFF (header to its last index). Old readers see only the first RIFF and break beyond
  // 1 GiB; tests lower it to reach the extension quickly.
  std::uint64_t riffLimit = std::uint64_t{1} << 30;
  // Room reserved in the header for the OpenDML super index: one entry per RIFF.
  int superIndexEntries = 256;
  int jpegQuality = 92;
};

class AviWriter {
 public:
  enum class Status {
    Ok,
    OpenFailed,     // the file could not be created (it exists, or the folder refuses)
    StreamFailed,   // the header list could not be written
    CodecFailed,    // the JPEG encoder could not be set up
    FormatFailed,   // the frame format could not be written
    WriteFailed,    // a frame could not be written; the file stays consistent without it
    FrameTooLarge,  // a frame does not fit into one RIFF under the limit
    Full,           // the super index has no room for another RIFF: the file is complete as it is
  };

  AviWriter();
  ~AviWriter();  // closes (completes) an open file
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Creates `path` (never replacing an existing file) and writes the headers. `reason` gets the system's words
  // for a failure.
  Status open(const std::filesystem::path& path, int width, int height, AviCodec codec, const AviLimits& limits = {});

  // Appends one frame `copies` times (each a key frame). `pixels` holds height rows of width BGR triples,
  // bottom row first, each row `stride` bytes apart (stride >= width * 3). On failure nothing of the frame stays.
  Status writeFrame(const std::uint8_t* pixels, std::size_t stride, int copies = 1);

  // Writes the indexes and patches every size and count. True when all of it reached the file.
  bool close();

  bool isOpen() const { return _open; }
  std::uint32_t frames() const { return _totalFrames; }
  int riffCount() const { return static_cast<int>(_riffs.size()); }
  const std::string& reason() const { return _reason; }
  int errorNumber() const { return _errorNumber; }  // the system's error number behind reason(), 0 if none

  // The number of bytes of one uncompressed frame row as stored: width * 3 rounded up to whole 32-bit words,
  // as DIB rows are.
  static std::size_t dibRowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

 private:
  struct Riff {
    std::uint64_t start = 0;      // the "RIFF" tag
    std::uint64_t moviStart = 0;  // the "LIST" tag of its movi list
    std::uint64_t indexOffset = 0, indexSize = 0;
    std::uint32_t frames = 0;
  };
  struct Entry {
    std::uint64_t offset;  // of the chunk's tag
    std::uint32_t size;    // of its data
  };

  bool put(const void* data, std::size_t size);
  bool put32(std::uint32_t v);
  bool put16(std::uint16_t v);
  bool put64(std::uint64_t v);
  bool seek(std::uint64_t pos);
  bool patch32(std::uint64_t pos, std::uint32_t v);
  void noteSystemError();
  bool beginRiff(bool first);
  bool endRiff();
  bool writeChunk(const std::uint8_t* data, std::uint32_t size);
  std::uint64_t riffBytesWith(std::uint32_t chunkSize) const;
  bool encodeJpeg(const std::uint8_t* pixels, std::size_t stride);
  void dropFile();

  std::fstream _file;
  bool _open = false;
  std::filesystem::path _path;
  std::uint64_t _pos = 0;  // where the next byte goes
  int _width = 0, _height = 0;
  AviCodec _codec = AviCodec::Uncompressed;
  AviLimits _limits;
  std::uint32_t _chunkId = 0;
  std::vector<Riff> _riffs;
  std::vector<Entry> _entries;       // of the current RIFF
  std::vector<Entry> _firstEntries;  // of the first RIFF, for idx1
  std::uint32_t _totalFrames = 0;
  std::uint32_t _largestChunk = 0;
  std::string _reason;
  int _errorNumber = 0;
  std::vector<std::uint8_t> _frameBytes;  // the current frame as stored (DIB rows or JPEG)
  struct Jpeg;
  std::unique_ptr<Jpeg> _jpeg;
};

// Header offsets of the file layout AviWriter writes; the writer patches these and the tests read them.
namespace avi_layout {
constexpr std::uint64_t kAvihData = 32;   // the main header's 56 bytes
constexpr std::uint64_t kStrhData = 108;  // the stream header's 56 bytes
constexpr std::uint64_t kStrfData = 172;  // the 40-byte bitmap-info header
constexpr std::uint64_t kIndxTag = 212;   // the OpenDML super index
}  // namespace avi_layout
