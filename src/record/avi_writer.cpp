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
  if (open_) close();
}

bool AviWriter::put(const void* data, std::size_t size) {
  file_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file_) return false;
  pos_ += size;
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
  file_.clear();
  file_.seekp(static_cast<std::streamoff>(pos));
  if (!file_) return false;
  pos_ = pos;
  return true;
}

bool AviWriter::patch32(std::uint64_t at, std::uint32_t v) {
  const std::uint64_t back = pos_;
  return seek(at) && put32(v) && seek(back);
}

void AviWriter::noteSystemError() {
  errorNumber_ = errno;
  reason_ = errorNumber_ != 0 ? std::generic_category().message(errorNumber_) : "write error";
}

void AviWriter::dropFile() {
  file_.close();
  open_ = false;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

AviWriter::Status AviWriter::open(const std::filesystem::path& path, int width, int height, AviCodec codec,
                                  const AviLimits& limits) {
  if (open_) close();
  reason_.clear();
  errorNumber_ = 0;
  riffs_.clear();
  entries_.clear();
  firstEntries_.clear();
  totalFrames_ = largestChunk_ = 0;
  width_ = width;
  height_ = height;
  codec_ = codec;
  limits_ = limits;
  path_ = path;
  chunkId_ = codec == AviCodec::Uncompressed ? fourcc("00db") : fourcc("00dc");
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
    reason_ = "frame size out of range";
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
  file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file_) {
    noteSystemError();
    dropFile();
    return Status::OpenFailed;
  }
  open_ = true;
  pos_ = 0;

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
    jpeg_ = std::make_unique<Jpeg>();
    jpeg_->cinfo.err = jpeg_std_error(&jpeg_->err.mgr);
    jpeg_->err.mgr.error_exit = jpegErrorExit;
    jpeg_->err.mgr.emit_message = jpegQuiet;
    if (setjmp(jpeg_->err.jump)) {
      reason_ = jpeg_->err.message;
      jpeg_.reset();
      dropFile();
      return Status::CodecFailed;
    }
    jpeg_create_compress(&jpeg_->cinfo);
    jpeg_->created = true;
    jpeg_->cinfo.image_width = static_cast<JDIMENSION>(width);
    jpeg_->cinfo.image_height = static_cast<JDIMENSION>(height);
    jpeg_->cinfo.input_components = 3;
    jpeg_->cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&jpeg_->cinfo);
    jpeg_set_quality(&jpeg_->cinfo, limits.jpegQuality, TRUE);
    jpeg_->rows.resize(static_cast<std::size_t>(height));
  } else {
    jpeg_.reset();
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

       put32(0) && put32(chunkId_) && put32(0) && put32(0) && put32(0);
  if (ok) {
    const std::vector<char> zeros(16 * static_cast<std::size_t>(limits.superIndexEntries) + 248, 0);
    ok = put(zeros.data(), 16 * static_cast<std::size_t>(limits.superIndexEntries)) && put32(fourcc("LIST")) &&
         put32(4 + 8 + 248) && put32(fourcc("odml")) && put32(fourcc("dmlh")) && put32(248) && put(zeros.data(), 248);
  }
  ok = ok && beginRiff(true);
  if (!ok) {
    noteSystemError();
    jpeg_.reset();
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
    r.start = pos_;
    if (!(put32(fourcc("RIFF")) && put32(0) && put32(fourcc("AVIX")))) return false;
  }
  r.moviStart = pos_;
  if (!(put32(fourcc("LIST")) && put32(0) && put32(fourcc("movi")))) return false;
  riffs_.push_back(r);
  entries_.clear();
  return true;
}

// The size the current RIFF would have with one more chunk of `chunkSize` data bytes and its indexes.
std::uint64_t AviWriter::riffBytesWith(std::uint32_t chunkSize) const {
  const Riff& r = riffs_.back();
  const std::uint64_t n = entries_.size() + 1;
  std::uint64_t bytes = pos_ - r.start + 8 + chunkSize + (chunkSize & 1) + 8 + kStdIndexHeader + 8 * n;
  if (riffs_.size() == 1) bytes += 8 + 16 * n;  // idx1
  return bytes;
}

bool AviWriter::endRiff() {
  Riff& r = riffs_.back();
  // The standard index of this RIFF's chunks (OpenDML), at the end of its movi list.
  r.indexOffset = pos_;
  r.indexSize = 8 + kStdIndexHeader + 8 * entries_.size();
  bool ok = put32(fourcc("ix00")) && put32(static_cast<std::uint32_t>(r.indexSize - 8)) && put16(2) &&
            put16(0x0100) &&  // index of chunks
            put32(static_cast<std::uint32_t>(entries_.size())) && put32(chunkId_) && put64(r.start) && put32(0);
  for (const Entry& e : entries_) {
    // Offsets point at the data, past the chunk's tag and size.
    ok = ok && put32(static_cast<std::uint32_t>(e.offset + 8 - r.start)) && put32(e.size);
  }
  ok = ok && patch32(r.moviStart + 4, static_cast<std::uint32_t>(pos_ - r.moviStart - 8));
  if (riffs_.size() == 1) {
    // idx1: offsets from the "movi" tag, as the classic index counts them.
    ok = ok && put32(fourcc("idx1")) && put32(static_cast<std::uint32_t>(16 * entries_.size()));
    for (const Entry& e : entries_) {
      ok = ok && put32(chunkId_) && put32(kAviifKeyframe) &&
           put32(static_cast<std::uint32_t>(e.offset - (r.moviStart + 8))) && put32(e.size);
    }
    firstEntries_ = entries_;
  }
  ok = ok && patch32(r.start + 4, static_cast<std::uint32_t>(pos_ - r.start - 8));
  r.frames = static_cast<std::uint32_t>(entries_.size());
  return ok;
}

bool AviWriter::writeChunk(const std::uint8_t* data, std::uint32_t size) {
  const std::uint64_t at = pos_;
  bool ok = put32(chunkId_) && put32(size) && put(data, size);
  if (ok && (size & 1)) ok = put("", 1);
  if (!ok) {
    noteSystemError();
    // Take the partial chunk back: the next chunk or index starts where this one began.
    seek(at);
    return false;
  }
  entries_.push_back({at, size});
  if (size > largestChunk_) largestChunk_ = size;
  ++totalFrames_;
  return true;
}

bool AviWriter::encodeJpeg(const std::uint8_t* pixels, std::size_t stride) {
  Jpeg& j = *jpeg_;
  if (setjmp(j.err.jump)) {
    reason_ = j.err.message;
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
  for (int y = 0; y < height_; ++y)
    j.rows[static_cast<std::size_t>(y)] =
        const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(height_ - 1 - y) * stride);
  jpeg_write_scanlines(&j.cinfo, j.rows.data(), static_cast<JDIMENSION>(height_));
  jpeg_finish_compress(&j.cinfo);
  frameBytes_.assign(j.out, j.out + j.outSize);
  return true;
}

AviWriter::Status AviWriter::writeFrame(const std::uint8_t* pixels, std::size_t stride, int copies) {
  if (!open_) return Status::WriteFailed;
  if (codec_ == AviCodec::MotionJpeg) {
    if (!encodeJpeg(pixels, stride)) return Status::WriteFailed;
  } else if (stride != dibRowBytes(width_)) {
    const std::size_t rowBytes = dibRowBytes(width_);
    const std::size_t used = static_cast<std::size_t>(width_) * 3;
    frameBytes_.assign(rowBytes * static_cast<std::size_t>(height_), 0);
    for (int y = 0; y < height_; ++y)
      std::memcpy(frameBytes_.data() + static_cast<std::size_t>(y) * rowBytes,
                  pixels + static_cast<std::size_t>(y) * stride, used);
  }
  // Rows read back with GL's default 4-byte alignment already are DIB rows: written as they are.
  const bool direct = codec_ == AviCodec::Uncompressed && stride == dibRowBytes(width_);
  const std::uint8_t* data = direct ? pixels : frameBytes_.data();
  const auto size =
      static_cast<std::uint32_t>(direct ? stride * static_cast<std::size_t>(height_) : frameBytes_.size());
  for (int c = 0; c < copies; ++c) {
    if (riffBytesWith(size) > limits_.riffLimit) {
      if (entries_.empty()) {
        reason_ = "one frame is larger than the file's size limit";
        return Status::FrameTooLarge;
      }
      if (static_cast<int>(riffs_.size()) >= limits_.superIndexEntries) return Status::Full;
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
  if (!open_) return false;
  errno = 0;
  bool ok = endRiff();
  const std::uint64_t end = pos_;
  const std::uint32_t first = riffs_.front().frames;
  // Counts: avih holds the first RIFF's frames (what old readers can reach), strh and dmlh all of them.
  ok = ok && patch32(avi_layout::kAvihData + 16, first);
  if (largestChunk_ > 0) {
    ok = ok && patch32(avi_layout::kAvihData + 4, largestChunk_ * kFramesPerSecond) &&
         patch32(avi_layout::kAvihData + 28, largestChunk_) && patch32(avi_layout::kStrhData + 36, largestChunk_);
  }
  ok = ok && patch32(avi_layout::kStrhData + 32, totalFrames_);
  // The super index: one entry per RIFF, pointing at its standard index.
  ok = ok && patch32(avi_layout::kIndxTag + 12, static_cast<std::uint32_t>(riffs_.size()));
  std::uint64_t at = avi_layout::kIndxTag + 8 + kSuperIndexHeader;
  for (const Riff& r : riffs_) {
    ok = ok && seek(at) && put64(r.indexOffset) && put32(static_cast<std::uint32_t>(r.indexSize)) && put32(r.frames);
    at += 16;
  }
  const std::uint64_t dmlh = avi_layout::kIndxTag + 8 + kSuperIndexHeader +
                             16 * static_cast<std::uint64_t>(limits_.superIndexEntries) + 12 + 8;
  ok = ok && patch32(dmlh, totalFrames_) && seek(end);
  file_.flush();
  ok = ok && static_cast<bool>(file_);
  file_.close();
  ok = ok && !file_.fail();
  if (!ok) noteSystemError();
  // A failed write may have left bytes past the last good chunk (the file was written in place).
  std::error_code ec;
  if (std::filesystem::file_size(path_, ec) > end && !ec) std::filesystem::resize_file(path_, end, ec);
  open_ = false;
  jpeg_.reset();
  return ok;
}
