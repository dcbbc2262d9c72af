#include "app/frame_timing.h"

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
  last = nowSeconds;
  accumulator += f.dt;
  f.stepLength = chooseStepLength(f.dt, fixedTimeStep);
  return f;
}

bool FrameTiming::takeStep(float stepLength) {
  // A hair of tolerance: ten 0.02 s steps must fit into 0.2 s although single-precision sums fall just short.
  if (stepLength > accumulator + 1e-6f) return false;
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
