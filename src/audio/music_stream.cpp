/*
 * Streams one Ogg Vorbis track, held in memory, through an OpenAL source fed by a small set of
 * reused buffers. openStream takes over the bytes, opens the decoder on them through the memory
 * callbacks and creates the source. startStream then fills the buffers and plays, and refillStream
 * has to be called regularly to replace the played ones. Both go through queueFreshBuffers, which
 * decodes with fillBuffer and tracks in _queued which buffers the source holds. release undoes
 * everything and also serves the failure paths of openStream.
 */
#include "audio/music_stream.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "audio/al_check.h"
#include "s/log.h"

// Hands out whole items only, as fread does. With 10 bytes left, a request for 3 items of 4 bytes
// copies 8 bytes, returns 2 and leaves the last 2 bytes unread.
std::size_t memoryRead(void* destination, std::size_t size, std::size_t count, void* source) {
  auto* memory = static_cast<MemorySource*>(source);
  if (size == 0 || count == 0 || memory->position >= memory->size) return 0;
  const std::size_t left = memory->size - memory->position;
  const std::size_t items = std::min(count, left / size);
  const std::size_t bytes = items * size;
  std::memcpy(destination, memory->data + memory->position, bytes);
  memory->position += static_cast<std::uint32_t>(bytes);
  return items;
}

int memorySeek(void* source, std::int64_t offset, int whence) {
  auto* memory = static_cast<MemorySource*>(source);
  std::int64_t target = 0;
  switch (whence) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = static_cast<std::int64_t>(memory->position) + offset;
      break;
    case SEEK_END:
      target = static_cast<std::int64_t>(memory->size) + offset;
      break;
    default:
      logInfo("*** ERROR *** Unknown seek command in VorbisSeek\n");
      return 0;
  }
  // The target is worked out in signed 64 bits so that a negative result can be clamped rather
  // than wrap. With 1000 bytes, SEEK_END and -200 give 800, while SEEK_SET and 1500 give 1000,
  // where the next read returns 0.
  memory->position = static_cast<std::uint32_t>(std::clamp<std::int64_t>(target, 0, memory->size));
  return 0;
}

// There is nothing to free here: the bytes belong to the stream's _track, which outlives the
// decoder's use of them.
int memoryClose(void*) { return 1; }

long memoryTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->position); }

const char* decoderErrorText(long code) {
  switch (code) {
    case OV_EVERSION:
      return "Vorbis version mismatch.";
    case OV_EBADHEADER:
      return "Invalid Vorbis header.";
    case OV_ENOTVORBIS:
      return "Not Vorbis data.";
    case OV_EFAULT:
      return "Internal logic fault (bug or heap/stack corruption.";
    case OV_EREAD:
      return "Read from media.";
    default:
      return "Unknown Ogg error.";
  }
}

// Calls `decode` until `out` is full, because one ov_read usually returns far less than was asked
// for. Zero means the end of the data; a negative result is logged and retried, and only an
// unbroken run of kMaxDecodeErrorRun errors gives up. Returns the bytes written, which may be
// fewer than `capacity`.
std::size_t decodeInto(std::uint8_t* out, std::size_t capacity, const std::function<long(char*, int)>& decode) {
  std::size_t filled = 0;
  int errorRun = 0;
  while (filled < capacity) {
    const std::size_t room = std::min<std::size_t>(capacity - filled, std::numeric_limits<int>::max());
    const long result = decode(reinterpret_cast<char*>(out + filled), static_cast<int>(room));
    if (result == 0) break;
    if (result < 0) {
      logError("\n", decoderErrorText(result));
      if (++errorRun >= kMaxDecodeErrorRun) break;
      continue;
    }
    errorRun = 0;
    filled += std::min<std::size_t>(static_cast<std::size_t>(result), room);
  }
  return filled;
}

MusicStream::MusicStream() : _decoder(std::make_unique<OggVorbis_File>()), _scratch(kStreamBufferBytes) {}

MusicStream::~MusicStream() { release(); }

bool MusicStream::openStream(std::vector<std::uint8_t> track) {
  // A new track never builds over the old one: its source, buffers and decoder go first.
  release();
  if (track.size() > std::numeric_limits<std::uint32_t>::max()) {
    logError("\nCould not read Ogg file from memory");
    return false;
  }
  _track = std::move(track);
  // The decoder keeps a pointer to _memory, which points into _track, so neither may change until
  // ov_clear has run.
  _memory = MemorySource{_track.data(), static_cast<std::uint32_t>(_track.size()), 0};

  const ov_callbacks callbacks{
      [](void* p, size_t s, size_t n, void* src) { return memoryRead(p, s, n, src); },
      [](void* src, ogg_int64_t offset, int whence) { return memorySeek(src, offset, whence); },
      [](void* src) { return memoryClose(src); },
      [](void* src) { return memoryTell(src); },
  };
  if (ov_open_callbacks(&_memory, _decoder.get(), nullptr, 0, callbacks) < 0) {
    logError("\nCould not read Ogg file from memory");
    _track.clear();
    _memory = MemorySource{};
    return false;
  }
  _decoderOpen = true;

  const vorbis_info* info = ov_info(_decoder.get(), -1);
  if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
    // Only mono and stereo can be handed to OpenAL as they are; anything else would play garbled.
    logError("\nCould not read Ogg file from memory");
    release();
    return false;
  }
  _channels = info->channels;
  _rate = info->rate;
  _format = _channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

  clearAlError();
  std::array<ALuint, kStreamBufferCount> buffers{};
  alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
  // The names are kept only if generation succeeded; otherwise _buffers stays zero and release has
  // nothing to delete.
  if (!reportAlError("\nOpenAL error:")) _buffers = buffers;
  ALuint source = 0;
  alGenSources(1, &source);
  if (!reportAlError("\nOpenAL error:")) {
    _source = source;
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    // Position zero relative to the listener keeps the music centred wherever the listener is
    // placed.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(_source, AL_GAIN, _gain);
  }
  if (reportAlError("\nOpenAL error:") || _source == 0 || _buffers[0] == 0) {
    release();
    return false;
  }
  _active = true;
  logDescription();
  return true;
}

// Needs an open decoder whose ov_info is not null, which openStream has checked before calling.
void MusicStream::logDescription() const {
  const vorbis_info* info = ov_info(_decoder.get(), -1);
  const vorbis_comment* comment = ov_comment(_decoder.get(), -1);
  logInfo("\nversion         ", info->version, "\nchannels        ", info->channels, "\nrate (hz)       ", info->rate,
          "\nbitrate upper   ", info->bitrate_upper, "\nbitrate nominal ", info->bitrate_nominal, "\nbitrate lower   ",
          info->bitrate_lower, "\nbitrate window  ", info->bitrate_window, "\n");
  if (comment != nullptr) {
    logInfo("\nvendor ", comment->vendor != nullptr ? comment->vendor : "");
    for (int i = 0; i < comment->comments; ++i) logInfo("\n   ", comment->user_comments[i]);
  }
}

bool MusicStream::playing() const {
  if (!_active) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(_source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// The gain is remembered even without a source: release leaves _gain alone, and openStream applies
// it to the next track's source.
void MusicStream::setGain(float gain) {
  _gain = gain;
  if (_source != 0) {
    alSourcef(_source, AL_GAIN, gain);
    reportAlError("\nopenal error:");
  }
}

bool MusicStream::fillBuffer(unsigned buffer) {
  if (!_decoderOpen) return false;
  OggVorbis_File* decoder = _decoder.get();
  const std::size_t filled = decodeInto(_scratch.data(), _scratch.size(), [decoder](char* out, int room) {
    int bitstream = 0;
    // Little-endian, 2 bytes a sample, signed: this has to agree with the 16-bit formats chosen in
    // openStream.
    return ov_read(decoder, out, room, 0, 2, 1, &bitstream);
  });
  if (filled == 0) return false;
  clearAlError();
  // Only the filled part is uploaded, so the last buffer of a track is simply shorter.
  alBufferData(buffer, _format, _scratch.data(), static_cast<ALsizei>(filled), static_cast<ALsizei>(_rate));
  return !reportAlError("\nopenal error:");
}

// Takes back the buffers the source has finished and fills and queues every buffer the source does not hold.
// A buffer is queued again only when it got new data, so the end of a track never replays stale samples.
bool MusicStream::queueFreshBuffers() {
  // Finished buffers must be unqueued before they can be given new data.
  ALint processed = 0;
  alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(_source, 1, &buffer);
    if (reportAlError("\nopenal error:")) break;
    for (std::size_t i = 0; i < _buffers.size(); ++i)
      if (_buffers[i] == buffer) _queued[i] = false;
  }
  bool result = true;
  // Slot order does not affect the sound: each piece is queued right after it is decoded, so the
  // queue follows the track whichever slot is free.
  for (std::size_t i = 0; i < _buffers.size(); ++i) {
    if (_queued[i]) continue;
    result = fillBuffer(_buffers[i]);
    // No more data: the remaining slots stay unqueued, and the source plays out what it still
    // holds.
    if (!result) break;
    alSourceQueueBuffers(_source, 1, &_buffers[i]);
    if (reportAlError("\nopenal error:")) return false;
    _queued[i] = true;
  }
  return result;
}

bool MusicStream::refillStream() {
  if (!_active) return false;
  return queueFreshBuffers();
}

// Also restarts a source that ran dry, carrying on from the decoder's current position. False with
// nothing queued is how AudioSystem::updateMusic learns that the track has ended.
bool MusicStream::startStream() {
  if (!_active) return false;
  if (playing()) return true;
  // The result is not used, since it is also false when the track ended after some buffers were
  // filled; the _queued flags decide.
  queueFreshBuffers();
  // A short track still plays: one queued buffer is enough to start.
  if (std::none_of(_queued.begin(), _queued.end(), [](bool q) { return q; })) return false;
  alSourcePlay(_source);
  return !reportAlError("\nopenal error:");
}

// Each part is guarded, so this works after a partial open and when called twice. The source goes
// before the buffers, because OpenAL refuses to delete a buffer still attached to a source, and
// the decoder is cleared before the bytes it reads from.
void MusicStream::release() {
  if (_source != 0) {
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);  // unqueues every buffer of a stopped source
    alDeleteSources(1, &_source);
    reportAlError("\nopenal error:");
    _source = 0;
  }
  if (_buffers[0] != 0) {
    alDeleteBuffers(static_cast<ALsizei>(_buffers.size()), _buffers.data());
    reportAlError("\nopenal error:");
    _buffers.fill(0);
  }
  _queued.fill(false);
  if (_decoderOpen) {
    ov_clear(_decoder.get());
    _decoderOpen = false;
  }
  _track.clear();
  _track.shrink_to_fit();
  _memory = MemorySource{};
  _channels = 0;
  _rate = 0;
  _active = false;
}
