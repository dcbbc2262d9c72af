#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct OggVorbis_File;

// A window over the stream's own copy of the track bytes, read by the decoder through the callbacks below.
struct MemorySource {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t position = 0;
};

// The decoder's callbacks over a MemorySource (passed as `source`), with the C stdio meaning of their arguments.
// Every position is kept within 0 .. size, so a wild offset from a damaged file cannot make a read leave the data.
std::size_t memoryRead(void* destination, std::size_t size, std::size_t count, void* source);
int memorySeek(void* source, std::int64_t offset, int whence);  // always 0
int memoryClose(void* source);                                  // does nothing, 1
long memoryTell(void* source);

// Bytes of decoded 16-bit samples per stream buffer (about 0.23 s of 44.1 kHz stereo).
constexpr std::size_t kStreamBufferBytes = 40960;
// Buffers in rotation: together about 0.9 s of 44.1 kHz stereo, so a slow frame (the physics steps that refill
// them run between frames) does not leave the source without data.
constexpr std::size_t kStreamBufferCount = 4;
// A damaged stream can keep reporting errors; after this many in a row the fill ends with what it has.
constexpr int kMaxDecodeErrorRun = 16;

// Fills `out` by calling `decode(destination, room)` (bytes decoded, 0 at the end of the stream, negative for a
// decoder error) until it is full, the stream ends, or kMaxDecodeErrorRun errors came in a row. Each error is
// written to the error log by its text. Returns the number of bytes filled.
std::size_t decodeInto(std::uint8_t* out, std::size_t capacity, const std::function<long(char*, int)>& decode);

// The log text of a decoder error code.
const char* decoderErrorText(long code);

// One Ogg Vorbis track streamed from memory to one OpenAL source through kStreamBufferCount buffers that are
// refilled as they finish. Needs a current OpenAL context. Not copyable or movable: the decoder keeps a pointer to the
// source window inside it.
class MusicStream {
 public:
  MusicStream();
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Releases the previous track's objects, takes the bytes and opens the decoder, the buffers and the source.
  // Returns whether the stream is active.
  bool openStream(std::vector<std::uint8_t> track);
  // Starts playing: true when the source plays (or already played), false when no data could be queued.
  bool startStream();
  // Refills every buffer the source has finished; the result of the last fill (true when none had finished).
  bool refillStream();
  // Decodes the next piece of the track into `buffer`; false at the end of the track or on an OpenAL error.
  bool fillBuffer(unsigned buffer);
  // Stops and deletes the source, buffers and decoder; the stream becomes inactive.
  void release();

  bool active() const { return _active; }
  bool playing() const;
  // The source gain (the music volume).
  void setGain(float gain);
  float gain() const { return _gain; }

  unsigned source() const { return _source; }
  const std::array<unsigned, kStreamBufferCount>& buffers() const { return _buffers; }
  int channels() const { return _channels; }
  long rate() const { return _rate; }
  int alFormat() const { return _format; }

 private:
  bool queueFreshBuffers();
  void logDescription() const;

  bool _active = false;
  std::vector<std::uint8_t> _track;
  MemorySource _memory;
  std::unique_ptr<OggVorbis_File> _decoder;
  bool _decoderOpen = false;
  int _channels = 0;
  long _rate = 0;
  int _format = 0;
  std::array<unsigned, kStreamBufferCount> _buffers{};
  std::array<bool, kStreamBufferCount> _queued{};
  unsigned _source = 0;
  float _gain = 1.0f;
  std::vector<std::uint8_t> _scratch;
};
