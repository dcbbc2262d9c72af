#include "record/avi_writer.h"

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

constexpr std::uint32_t fourcc(const char (&s)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

constexpr std::uint32_t kFramesPerSecond = 25;
constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAviifKeyframe = 0x10;
constexpr std::uint32_t kSuperIndexHeader = 24;  // after the tag and size
constexpr std::uint32_t kStdIndexHeader = 24;
constexpr std::uint32_t kOdmlListBytes = 12 + 8 + 248;
constexpr std::uint64_t kMoviListHeader = 12;

// The encoder reports errors by longjmp back into the call that failed, never by exiting the game.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

}  // namespace

struct AviWriter::Jpeg {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  bool created = false;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  std::vector<JSAMPROW> rows;
  ~Jpeg() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
};

AviWriter::AviWriter() = default;

AviWriter::~AviWriter() {
  if (_open) close();
}

bool AviWriter::put(const void* data, std::size_t size) {
  _file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!_file) return false;
  _pos += size;
  return true;
}

bool AviWriter::put32(std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return put(b, 4);
}

bool AviWriter::put16(std::uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  return put(b, 2);
}

bool AviWriter::put64(std::uint64_t v) {
  return put32(static_cast<std::uint32_t>(v)) && put32(static_cast<std::uint32_t>(v >> 32));
}

bool AviWriter::seek(std::uint64_t pos) {
  _file.clear();
  _file.seekp(static_cast<std::streamoff>(pos));
  if (!_file) return false;
  _pos = pos;
  return true;
}

bool AviWriter::patch32(std::uint64_t at, std::uint32_t v) {
  const std::uint64_t back = _pos;
  return seek(at) && put32(v) && seek(back);
}

void AviWriter::noteSystemError() {
  _errorNumber = errno;
  _reason = _errorNumber != 0 ? std::generic_category().message(_errorNumber) : "write error";
}

void AviWriter::dropFile() {
  _file.close();
  _open = false;
  std::error_code ec;
  std::filesystem::remove(_path, ec);
}

AviWriter::Status AviWriter::open(const std::filesystem::path& path, int width, int height, AviCodec codec,
                                  const AviLimits& limits) {
  if (_open) close();
  _reason.clear();
  _errorNumber = 0;
  _riffs.clear();
  _entries.clear();
  _firstEntries.clear();
  _totalFrames = _largestChunk = 0;
  _width = width;
  _height = height;
  _codec = codec;
  _limits = limits;
  _path = path;
  _chunkId = codec == AviCodec::Uncompressed ? fourcc("00db") : fourcc("00dc");
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
    _reason = "frame size out of range";
    return Status::OpenFailed;
  }
  // Create the file exclusively: a recording never replaces a file that appeared since the name was chosen.
  errno = 0;
  std::FILE* created = std::fopen(path.string().c_str(), "wbx");
  if (!created) {
    noteSystemError();
    return Status::OpenFailed;
  }
  std::fclose(created);
  // Unbuffered: a failed write (a full disk) shows at the write it belongs to, and leaves nothing pending that a
  // later seek or patch would try to write again.
  _file.rdbuf()->pubsetbuf(nullptr, 0);
  _file.open(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!_file) {
    noteSystemError();
    dropFile();
    return Status::OpenFailed;
  }
  _open = true;
  _pos = 0;

  const std::uint32_t rowBytes = static_cast<std::uint32_t>(dibRowBytes(width));
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
  const std::uint32_t indxBytes = kSuperIndexHeader + 16 * static_cast<std::uint32_t>(limits.superIndexEntries);
  const std::uint32_t strlBytes = 4 + (8 + 56) + (8 + 40) + (8 + indxBytes);
  const std::uint32_t hdrlBytes = 4 + (8 + 56) + (8 + strlBytes) + kOdmlListBytes;

  // The header list: main header, stream header ("vids", 25 per second), counts patched at the end.
  errno = 0;
  bool ok = put32(fourcc("RIFF")) && put32(0) && put32(fourcc("AVI ")) && put32(fourcc("LIST")) && put32(hdrlBytes) &&
            put32(fourcc("hdrl"));
  ok = ok && put32(fourcc("avih")) && put32(56) && put32(1000000 / kFramesPerSecond) &&
       put32(imageBytes * kFramesPerSecond) && put32(0) && put32(kAvifHasIndex) && put32(0) && put32(0) && put32(1) &&
       put32(imageBytes) && put32(static_cast<std::uint32_t>(width)) && put32(static_cast<std::uint32_t>(height)) &&
       put32(0) && put32(0) && put32(0) && put32(0);
  ok = ok && put32(fourcc("LIST")) && put32(strlBytes) && put32(fourcc("strl"));
  ok = ok && put32(fourcc("strh")) && put32(56) && put32(fourcc("vids")) &&
       put32(codec == AviCodec::Uncompressed ? 0 : fourcc("MJPG")) && put32(0) && put16(0) && put16(0) && put32(0) &&
       put32(1) && put32(kFramesPerSecond) && put32(0) && put32(0) && put32(imageBytes) && put32(0xFFFFFFFFu) &&
       put32(0) && put16(0) && put16(0) && put16(static_cast<std::uint16_t>(width)) &&
       put16(static_cast<std::uint16_t>(height));
  if (!ok) {
    noteSystemError();
    dropFile();
    return Status::StreamFailed;
  }

  if (codec == AviCodec::MotionJpeg) {
    _jpeg = std::make_unique<Jpeg>();
    _jpeg->cinfo.err = jpeg_std_error(&_jpeg->err.mgr);
    _jpeg->err.mgr.error_exit = jpegErrorExit;
    _jpeg->err.mgr.emit_message = jpegQuiet;
    if (setjmp(_jpeg->err.jump)) {
      _reason = _jpeg->err.message;
      _jpeg.reset();
      dropFile();
      return Status::CodecFailed;
    }
    jpeg_create_compress(&_jpeg->cinfo);
    _jpeg->created = true;
    _jpeg->cinfo.image_width = static_cast<JDIMENSION>(width);
    _jpeg->cinfo.image_height = static_cast<JDIMENSION>(height);
    _jpeg->cinfo.input_components = 3;
    _jpeg->cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&_jpeg->cinfo);
    jpeg_set_quality(&_jpeg->cinfo, limits.jpegQuality, TRUE);
    _jpeg->rows.resize(static_cast<std::size_t>(height));
  } else {
    _jpeg.reset();
  }

  // The frame format: a 40-byte bitmap-info header, rows bottom-up.
  errno = 0;
  ok = put32(fourcc("strf")) && put32(40) && put32(40) && put32(static_cast<std::uint32_t>(width)) &&
       put32(static_cast<std::uint32_t>(height)) && put16(1) && put16(24) &&
       put32(codec == AviCodec::Uncompressed ? 0 : fourcc("MJPG")) &&
       put32(codec == AviCodec::Uncompressed ? imageBytes : static_cast<std::uint32_t>(width * height * 3)) &&
       put32(2835) && put32(2835) && put32(0) && put32(0);
  // The OpenDML super index (filled at the end) and the extended header with the true frame count.
  ok = ok && put32(fourcc("indx")) && put32(indxBytes) && put16(4) && put16(0x0000) &&  // index of indexes

       put32(0) && put32(_chunkId) && put32(0) && put32(0) && put32(0);
  if (ok) {
    const std::vector<char> zeros(16 * static_cast<std::size_t>(limits.superIndexEntries) + 248, 0);
    ok = put(zeros.data(), 16 * static_cast<std::size_t>(limits.superIndexEntries)) && put32(fourcc("LIST")) &&
         put32(4 + 8 + 248) && put32(fourcc("odml")) && put32(fourcc("dmlh")) && put32(248) && put(zeros.data(), 248);
  }
  ok = ok && beginRiff(true);
  if (!ok) {
    noteSystemError();
    _jpeg.reset();
    dropFile();
    return Status::FormatFailed;
  }
  return Status::Ok;
}

bool AviWriter::beginRiff(bool first) {
  Riff r;
  if (first) {
    r.start = 0;
  } else {
    r.start = _pos;
    if (!(put32(fourcc("RIFF")) && put32(0) && put32(fourcc("AVIX")))) return false;
  }
  r.moviStart = _pos;
  if (!(put32(fourcc("LIST")) && put32(0) && put32(fourcc("movi")))) return false;
  _riffs.push_back(r);
  _entries.clear();
  return true;
}

// The size the current RIFF would have with one more chunk of `chunkSize` data bytes and its indexes.
std::uint64_t AviWriter::riffBytesWith(std::uint32_t chunkSize) const {
  const Riff& r = _riffs.back();
  const std::uint64_t n = _entries.size() + 1;
  std::uint64_t bytes = _pos - r.start + 8 + chunkSize + (chunkSize & 1) + 8 + kStdIndexHeader + 8 * n;
  if (_riffs.size() == 1) bytes += 8 + 16 * n;  // idx1
  return bytes;
}

bool AviWriter::endRiff() {
  Riff& r = _riffs.back();
  // The standard index of this RIFF's chunks (OpenDML), at the end of its movi list.
  r.indexOffset = _pos;
  r.indexSize = 8 + kStdIndexHeader + 8 * _entries.size();
  bool ok = put32(fourcc("ix00")) && put32(static_cast<std::uint32_t>(r.indexSize - 8)) && put16(2) &&
            put16(0x0100) &&  // index of chunks
            put32(static_cast<std::uint32_t>(_entries.size())) && put32(_chunkId) && put64(r.start) && put32(0);
  for (const Entry& e : _entries) {
    // Offsets point at the data, past the chunk's tag and size.
    ok = ok && put32(static_cast<std::uint32_t>(e.offset + 8 - r.start)) && put32(e.size);
  }
  ok = ok && patch32(r.moviStart + 4, static_cast<std::uint32_t>(_pos - r.moviStart - 8));
  if (_riffs.size() == 1) {
    // idx1: offsets from the "movi" tag, as the classic index counts them.
    ok = ok && put32(fourcc("idx1")) && put32(static_cast<std::uint32_t>(16 * _entries.size()));
    for (const Entry& e : _entries) {
      ok = ok && put32(_chunkId) && put32(kAviifKeyframe) &&
           put32(static_cast<std::uint32_t>(e.offset - (r.moviStart + 8))) && put32(e.size);
    }
    _firstEntries = _entries;
  }
  ok = ok && patch32(r.start + 4, static_cast<std::uint32_t>(_pos - r.start - 8));
  r.frames = static_cast<std::uint32_t>(_entries.size());
  return ok;
}

bool AviWriter::writeChunk(const std::uint8_t* data, std::uint32_t size) {
  const std::uint64_t at = _pos;
  bool ok = put32(_chunkId) && put32(size) && put(data, size);
  if (ok && (size & 1)) ok = put("", 1);
  if (!ok) {
    noteSystemError();
    // Take the partial chunk back: the next chunk or index starts where this one began.
    seek(at);
    return false;
  }
  _entries.push_back({at, size});
  if (size > _largestChunk) _largestChunk = size;
  ++_totalFrames;
  return true;
}

bool AviWriter::encodeJpeg(const std::uint8_t* pixels, std::size_t stride) {
  Jpeg& j = *_jpeg;
  if (setjmp(j.err.jump)) {
    _reason = j.err.message;
    jpeg_abort_compress(&j.cinfo);
    return false;
  }
  // A buffer handed in is not freed by the library when it has to grow it: start from none each frame.
  std::free(j.out);
  j.out = nullptr;
  j.outSize = 0;
  jpeg_mem_dest(&j.cinfo, &j.out, &j.outSize);
  jpeg_start_compress(&j.cinfo, TRUE);
  // The frame arrives bottom row first; JPEG wants the top row first.
  for (int y = 0; y < _height; ++y)
    j.rows[static_cast<std::size_t>(y)] =
        const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(_height - 1 - y) * stride);
  jpeg_write_scanlines(&j.cinfo, j.rows.data(), static_cast<JDIMENSION>(_height));
  jpeg_finish_compress(&j.cinfo);
  _frameBytes.assign(j.out, j.out + j.outSize);
  return true;
}

AviWriter::Status AviWriter::writeFrame(const std::uint8_t* pixels, std::size_t stride, int copies) {
  if (!_open) return Status::WriteFailed;
  if (_codec == AviCodec::MotionJpeg) {
    if (!encodeJpeg(pixels, stride)) return Status::WriteFailed;
  } else if (stride != dibRowBytes(_width)) {
    const std::size_t rowBytes = dibRowBytes(_width);
    const std::size_t used = static_cast<std::size_t>(_width) * 3;
    _frameBytes.assign(rowBytes * static_cast<std::size_t>(_height), 0);
    for (int y = 0; y < _height; ++y)
      std::memcpy(_frameBytes.data() + static_cast<std::size_t>(y) * rowBytes,
                  pixels + static_cast<std::size_t>(y) * stride, used);
  }
  // Rows read back with GL's default 4-byte alignment already are DIB rows: written as they are.
  const bool direct = _codec == AviCodec::Uncompressed && stride == dibRowBytes(_width);
  const std::uint8_t* data = direct ? pixels : _frameBytes.data();
  const auto size =
      static_cast<std::uint32_t>(direct ? stride * static_cast<std::size_t>(_height) : _frameBytes.size());
  for (int c = 0; c < copies; ++c) {
    if (riffBytesWith(size) > _limits.riffLimit) {
      if (_entries.empty()) {
        _reason = "one frame is larger than the file's size limit";
        return Status::FrameTooLarge;
      }
      if (static_cast<int>(_riffs.size()) >= _limits.superIndexEntries) return Status::Full;
      errno = 0;
      if (!endRiff() || !beginRiff(false)) {
        noteSystemError();
        return Status::WriteFailed;
      }
    }
    errno = 0;
    if (!writeChunk(data, size)) return Status::WriteFailed;
  }
  return Status::Ok;
}

bool AviWriter::close() {
  if (!_open) return false;
  errno = 0;
  const std::uint64_t moviEnd = _pos;
  std::uint64_t end = moviEnd;
  if (endRiff()) {
    end = _pos;
  } else {
    // No room for the last RIFF's indexes (a full disk): the file ends after its last whole frame, with the sizes
    // and counts below right, which need no new space; players find the frames by reading the movi list.
    noteSystemError();
    Riff& r = _riffs.back();
    r.indexOffset = r.indexSize = 0;
    r.frames = static_cast<std::uint32_t>(_entries.size());
    seek(moviEnd);
    patch32(r.moviStart + 4, static_cast<std::uint32_t>(moviEnd - r.moviStart - 8));
    patch32(r.start + 4, static_cast<std::uint32_t>(moviEnd - r.start - 8));
    if (_riffs.size() == 1) patch32(avi_layout::kAvihData + 12, 0);  // no idx1
  }
  // Every fix-up is tried, whatever failed before it.
  bool ok = true;
  const auto fix = [&ok](bool done) { ok = done && ok; };
  const std::uint32_t first = _riffs.front().frames;
  // Counts: avih holds the first RIFF's frames (what old readers can reach), strh and dmlh all of them.
  fix(patch32(avi_layout::kAvihData + 16, first));
  if (_largestChunk > 0) {
    fix(patch32(avi_layout::kAvihData + 4, _largestChunk * kFramesPerSecond));
    fix(patch32(avi_layout::kAvihData + 28, _largestChunk));
    fix(patch32(avi_layout::kStrhData + 36, _largestChunk));
  }
  fix(patch32(avi_layout::kStrhData + 32, _totalFrames));
  // The super index: one entry per RIFF with a standard index, pointing at it.
  std::uint32_t indexed = 0;
  std::uint64_t at = avi_layout::kIndxTag + 8 + kSuperIndexHeader;
  for (const Riff& r : _riffs) {
    if (r.indexSize == 0) continue;
    fix(seek(at) && put64(r.indexOffset) && put32(static_cast<std::uint32_t>(r.indexSize)) && put32(r.frames));
    at += 16;
    ++indexed;
  }
  fix(patch32(avi_layout::kIndxTag + 12, indexed));
  const std::uint64_t dmlh = avi_layout::kIndxTag + 8 + kSuperIndexHeader +
                             16 * static_cast<std::uint64_t>(_limits.superIndexEntries) + 12 + 8;
  fix(patch32(dmlh, _totalFrames));
  fix(seek(end));
  _file.flush();
  fix(static_cast<bool>(_file));
  _file.close();
  fix(!_file.fail());
  if (!ok) noteSystemError();
  // A failed write may have left bytes past the last good chunk (the file was written in place).
  std::error_code ec;
  if (std::filesystem::file_size(_path, ec) > end && !ec) std::filesystem::resize_file(_path, end, ec);
  _open = false;
  _jpeg.reset();
  return ok;
}
