#include "app/recording.h"

#include <chrono>

#include "platform/sdl_gl_window.h"
#include "record/frame_readback.h"
#include "settings/options.h"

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
  if (recorder_) {
    recorder_.reset();
  } else {
    recorder_ = AviRecorder::startRecording(folder_, window_.width, window_.height, options_.recordMotionJpeg,
                                            recordingClockMs());
  }
  return false;
}

void Recording::draw(const FrameView& view) {
  if (!recorder_ || view.stage != DrawStage::Capture) return;
  const int copies = recorder_->framesDue(recordingClockMs());
  if (copies == 0) return;  // this frame is not needed: no read-back
  const std::size_t stride = readBackFrame(recorder_->width(), recorder_->height(), view.width, view.height, frame_);
  if (!recorder_->writeFrame(frame_.data(), stride, copies)) recorder_.reset();
}
