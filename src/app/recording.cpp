/*
 * _copiesDue links the three frame hooks: frame_start sets it, draw reads the picture back only
 * while it is nonzero, and frame_end spends it. Nonzero means a recorder existed at the frame's
 * start, and draw and frame_end dereference it unchecked, so no F12 event may be handled between
 * those calls.
 */
#include "app/recording.h"

#include <chrono>

#include "platform/sdl_gl_window.h"
#include "record/frame_readback.h"
#include "stored/options.h"

namespace {
// Real time in milliseconds that never wraps: the recording's 25 fps clock.
std::uint64_t recordingClockMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
}  // namespace

bool Recording::take_event(const MediaEvent& e) {
  if (e.type != media_event::KeyDown || e.key.keysym.sym != keys::F12) return false;
  if (_recorder) {
    _recorder.reset();
  } else {
    std::string failure;
    _recorder = AviRecorder::startRecording(_folder, _window.window_width(), _window.window_height(), _options.recordMotionJpeg,
                                            recordingClockMs(), {}, &failure);
    if (!_recorder && tell) tell(failure);
  }
  return false;
}

void Recording::frame_start(const FrameView& view) {
  if (view.stage != DrawStage::Capture) return;
  _copiesDue = _recorder ? _recorder->framesDue(recordingClockMs()) : 0;
}

void Recording::draw(const FrameView& view) const {
  if (_copiesDue == 0 || view.stage != DrawStage::Capture) return;  // this frame is not needed: no read-back
  // The recorder keeps the size the window had when recording began, while the view can differ
  // after a resize.
  _frameStride = readBackFrame(_recorder->width(), _recorder->height(), view.width, view.height, _frame);
}

void Recording::frame_end(const FrameView& view) {
  if (_copiesDue == 0 || view.stage != DrawStage::Capture) return;
  const int copies = _copiesDue;
  // Spent before the write, so a failed write leaves no count behind for the recorder reset below.
  _copiesDue = 0;
  if (!_recorder->writeFrame(_frame.data(), _frameStride, copies)) {
    // Copied out first, as the reset destroys the recorder.
    const std::string message = _recorder->stopMessage();
    _recorder.reset();
    if (tell) tell(message);
  }
}
