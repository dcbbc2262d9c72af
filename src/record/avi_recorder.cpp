/*
 * Records drawn frames into a numbered AVI file, from choosing a free name to completing the file.
 * The owner obtains a recorder from startRecording, then for each drawn frame asks framesDue how
 * many copies the clock calls for and hands that number to writeFrame. The two are linked by the
 * writer's frame count: each copy written lowers what is due next. Once writeFrame returns false
 * the owner destroys the recorder, and the destructor closes the writer.
 */
#include "record/avi_recorder.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "record/frame_pacer.h"
#include "s/log.h"

namespace fs = std::filesystem;

fs::path nextRecordingName(const fs::path& folder) {
  // Gaps are reused: with output0.avi and output2.avi present the result is output1.avi. A status
  // that cannot be read counts as "not there", so an unreadable folder ends the loop and the
  // failure surfaces when the file is opened.
  for (unsigned n = 0;; ++n) {
    fs::path candidate = folder / ("output" + std::to_string(n) + ".avi");
    std::error_code ec;
    // A name taken by anything (a file, a folder, a dangling link) is skipped: the recording never replaces it.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

std::unique_ptr<AviRecorder> AviRecorder::startRecording(const fs::path& folder, int width, int height,
                                                         int codecSetting, std::uint64_t nowMs,
                                                         const AviLimits& limits, std::string* failure) {
  std::unique_ptr<AviRecorder> r(new AviRecorder(width, height, nowMs));
  AviCodec codec = AviCodec::MotionJpeg;
  if (codecSetting == 0) {
    codec = AviCodec::Uncompressed;
  } else if (codecSetting != 1) {
    // Any other setting, say 7, is logged but does not stop the recording; it goes on
    // uncompressed.
    logError("\n error: could not select an codec.");
    codec = AviCodec::Uncompressed;
  }
  AviWriter::Status status = AviWriter::Status::OpenFailed;
  // Another program may take the chosen name before it is created: then the next one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    r->_path = nextRecordingName(folder);
    errno = 0;
    status = r->_writer.open(r->_path, width, height, codec, limits);
    std::error_code ec;
    // Only an open failure with the name now present is worth another try. In a missing folder the
    // name still does not exist, so the loop ends after one attempt.
    if (status != AviWriter::Status::OpenFailed || !fs::exists(fs::symlink_status(r->_path, ec))) break;
  }
  const std::string& why = r->_writer.reason();
  switch (status) {
    case AviWriter::Status::Ok:
      logInfo("\nstarting recording...");
      logInfo(" ", r->_path.string());
      return r;
    case AviWriter::Status::OpenFailed:
      logError(
          "\nAVI Engine failed to initialize. Check filename ", r->_path.string(), ". ",
          r->_writer.errorNumber() == ENOMEM ? "The file could not be opened because of insufficient memory." : why);
      break;
    case AviWriter::Status::StreamFailed:
      logError("\n error creating an avi-stream!", r->_writer.errorNumber() == EROFS ? " Read only file." : "", " ",
               why);
      break;
    case AviWriter::Status::CodecFailed:
      logError("\nAVI Compressed Stream creation failed.", " A suitable compressor cannot be found.", " ", why);
      break;
    default:
      logError("\n error: could not set format of compressed stream.", " ", why);
      break;
  }
  logError("\ncannot create avi file. recording failed.");
  if (failure)
    *failure = "the recording could not be started: " + r->_path.filename().string() + ": " +
               (why.empty() ? "the file could not be written" : why);
  return nullptr;
}

AviRecorder::~AviRecorder() {
  if (!_writer.isOpen()) return;  // a start that failed
  if (!_writer.close()) logError("\ncould not complete ", _path.string(), ": ", _writer.reason());
  logInfo("\n finished recording.");
}

int AviRecorder::framesDue(std::uint64_t nowMs) const {
  // A clock reading before the start counts as 0, because the unsigned subtraction would wrap to a
  // huge elapsed time.
  const std::uint64_t elapsed = nowMs > _startMs ? nowMs - _startMs : 0;
  // At 100 ms the video should hold 100 * 25 / 1000 + 1 = 3 frames; with 1 written, 2 copies are
  // due.
  return frame_pacing::copiesNow(elapsed, _writer.frames());
}

bool AviRecorder::writeFrame(const std::uint8_t* pixels, std::size_t stride, int copies) {
  // With nothing due the pixels are not touched, so they need not have been read back.
  if (copies <= 0) return true;
  const AviWriter::Status status = _writer.writeFrame(pixels, stride, copies);
  if (status == AviWriter::Status::Ok) return true;
  // The first failed frame ends the recording (a full disk would fail every frame after it): the file is completed
  // with the frames written so far.
  _stopMessage = status == AviWriter::Status::Full
                     ? "the recording reached the largest size its file can hold and was stopped."
                     : "recording stopped: " + _writer.reason() + ", " + std::to_string(_writer.frames()) +
                           " frames kept in " + _path.filename().string();
  logError("\n", _stopMessage);
  return false;
}
