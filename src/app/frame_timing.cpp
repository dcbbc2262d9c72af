/*
 * Turns clock readings into physics steps, sleep times and window captions. A frame calls begin
 * once, then takeStep with the returned stepLength until it gives false; what is left in the
 * accumulator carries over to the next frame. The pacing functions keep no state, while
 * WindowCaption holds the last measured figures.
 */
#include "app/frame_timing.h"

#include <algorithm>
#include <sstream>

float chooseStepLength(float dt, bool fixedTimeStep) {
  if (fixedTimeStep || dt >= FrameTiming::kFixedStep) return FrameTiming::kFixedStep;
  return dt < FrameTiming::kMinStep ? FrameTiming::kMinStep : dt;
}

FrameTiming::Frame FrameTiming::begin(float nowSeconds, bool fixedTimeStep) {
  Frame f{};
  f.dt = nowSeconds - last;
  if (f.dt > kMaxFrameTime) {
    f.dt = kMaxFrameTime;
    f.clamped = true;
  }
  // Takes the unclamped time, so what the clamp cut off is dropped and not measured again next
  // frame.
  last = nowSeconds;
  accumulator += f.dt;
  f.stepLength = chooseStepLength(f.dt, fixedTimeStep);
  return f;
}

bool FrameTiming::takeStep(float stepLength) {
  // A hair of tolerance: ten 0.02 s steps must fit into 0.2 s although single-precision sums fall just short.
  if (stepLength > accumulator + 1e-6f) return false;
  // The tolerance can leave this a hair below zero; the next frame's time absorbs it.
  accumulator -= stepLength;
  return true;
}

std::string captionText(const std::string& siteLabel, int frames, int steps, int billboards) {
  std::ostringstream s;
  s << siteLabel << " fps:" << frames
    << " physics loops per frame: " << (frames > 0 ? static_cast<float>(steps) / static_cast<float>(frames) : 0.0f)
    << " nr billboards:" << billboards;
  return s.str();
}

std::string windowTitle(bool paused, bool replay) {
  if (replay) return "Cubelune - replay";
  return paused ? "Cubelune - paused" : "Cubelune";
}

void WindowCaption::measured(int frames, int steps, int billboards) {
  _known = true;
  _frames = frames;
  _steps = steps;
  _billboards = billboards;
}

std::string WindowCaption::text(const std::string& title, bool showRate) const {
  if (!showRate || !_known) return title;
  return captionText(title, _frames, _steps, _billboards);
}

std::uint32_t FramePacing::periodMs(int refreshHz, bool startMenu) {
  const int hz = refreshHz > 0 ? refreshHz : kDefaultRefreshHz;
  const int fps = startMenu ? std::min(hz, kStartMenuFps) : hz;
  // Rounds up, so 60 Hz gives 17 ms and even rates above 1000 never give 0.
  return static_cast<std::uint32_t>((1000 + fps - 1) / fps);
}

std::uint32_t FramePacing::sleepMs(std::uint32_t frameStartMs, std::uint32_t nowMs, int refreshHz, bool startMenu) {
  const std::uint32_t period = periodMs(refreshHz, startMenu);
  const std::uint32_t spent = nowMs - frameStartMs;  // unsigned: the tick counter may wrap
  const std::uint32_t rest = spent < period ? period - spent : 0;
  // At 60 Hz, 5 ms spent leaves 12 to sleep; 12 spent leaves 5, raised to 10.
  return std::max(kMinSleepMs, rest);
}
