#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "record/avi_writer.h"

// The first "output" + n + ".avi" (n = 0, 1, 2, ...) in `folder` that does not exist yet.
std::filesystem::path nextRecordingName(const std::filesystem::path& folder);

// One recording of the window (F12 starts and stops it). The frame size is fixed at the start; frames are taken
// at 25 per second of real time (record/frame_pacer.h). Every step reports in the log; destroying the recorder
// completes the file.
class AviRecorder {
 public:
  // Opens the next free recording file in `folder` and writes its headers through to the file, so that a full
  // disk fails here. `codecSetting` is the options' choice (1 Motion JPEG, 0 uncompressed). Logs "starting
  // recording..." or the reasons it failed; nothing on failure, with `failure` (when given) set to one line for the
  // player.
  static std::unique_ptr<AviRecorder> startRecording(const std::filesystem::path& folder, int width, int height,
                                                     int codecSetting, std::uint64_t nowMs,
                                                     const AviLimits& limits = {}, std::string* failure = nullptr);
  ~AviRecorder();  // stopRecording: completes the file, logs "finished recording."
  AviRecorder(const AviRecorder&) = delete;
  AviRecorder& operator=(const AviRecorder&) = delete;

  // How many times the frame drawn at `nowMs` goes into the video; 0 means it is not needed (no read-back).
  int framesDue(std::uint64_t nowMs) const;

  // Appends the frame (bottom row first, BGR, rows `stride` bytes apart) `copies` times. False when the recording
  // cannot go on: a frame could not be written (a full disk) or the file reached its size limit. stopMessage() then
  // says why and how many frames the file keeps (logged once); the owner destroys the recorder, which completes
  // the file with the frames written.
  bool writeFrame(const std::uint8_t* pixels, std::size_t stride, int copies);
  const std::string& stopMessage() const { return _stopMessage; }

  int width() const { return _width; }
  int height() const { return _height; }
  const std::filesystem::path& path() const { return _path; }
  std::uint32_t frames() const { return _writer.frames(); }

 private:
  AviRecorder(int width, int height, std::uint64_t startMs) : _width(width), _height(height), _startMs(startMs) {}

  int _width, _height;
  std::uint64_t _startMs;
  std::filesystem::path _path;
  AviWriter _writer;
  std::string _stopMessage;
};
