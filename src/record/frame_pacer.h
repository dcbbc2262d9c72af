#pragma once

#include <cstdint>

// Frames of a recording are taken at 25 per second of real time, whatever the drawing rate: a drawn frame is
// written as often as the video has fallen behind the clock (repeated when the game draws slowly, skipped when
// it draws faster), so the video plays at the speed the game was played.
namespace frame_pacing {

constexpr std::uint64_t kFramesPerSecond = 25;
// A stall (a long load, a suspended machine) is caught up over the following frames, never in one burst.
constexpr int kMostCopiesPerFrame = 25;

// How many frames the video should hold `elapsedMs` after the recording started: the first one at once, then one
// more every 40 ms.
constexpr std::uint64_t framesDue(std::uint64_t elapsedMs) { return elapsedMs * kFramesPerSecond / 1000 + 1; }

// How many copies of the frame drawn now to append, given the frames already written; 0: skip this frame.
constexpr int copiesNow(std::uint64_t elapsedMs, std::uint64_t framesWritten) {
  const std::uint64_t due = framesDue(elapsedMs);
  if (due <= framesWritten) return 0;
  const std::uint64_t behind = due - framesWritten;
  return behind > kMostCopiesPerFrame ? kMostCopiesPerFrame : static_cast<int>(behind);
}

}  // namespace frame_pacing
