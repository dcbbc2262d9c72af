#pragma once

#include <cstdint>
#include <string>

// The main loop's arithmetic, free of SDL so it can be tested: frame time with the 0.2 s clamp, the accumulator
// of fixed physics steps, and the once-a-second caption.
struct FrameTiming {
  static constexpr float kMaxFrameTime = 0.2f;
  static constexpr float kFixedStep = 0.02f;
  static constexpr float kMinStep = 0.004f;

  struct Frame {
    float dt;          // measured frame time, clamped
    bool clamped;      // the frame took more than 0.2 s (warning due)
    float stepLength;  // the physics_dt for this frame's steps
  };

  float last = 0;
  float accumulator = 0;

  void start(float nowSeconds) {
    last = nowSeconds;
    accumulator = 0;
  }
  // Measures the frame ending at `nowSeconds` and adds it to the accumulator.
  Frame begin(float nowSeconds, bool fixedTimeStep);
  // Whether one more step of `stepLength` fits into the accumulated time; takes it if so.
  bool takeStep(float stepLength);
};

// 0.02 with the fixed step; otherwise the frame time clamped to 0.004 .. 0.02.
float chooseStepLength(float dt, bool fixedTimeStep);

// Pacing without "hog CPU": after the 10 ms sleep a frame also waits until its share of the display's refresh is
// over (60 Hz when the display reports none); the screens and the highscore view draw at 30 frames per second at
// most.
struct FramePacing {
  static constexpr std::uint32_t kMinSleepMs = 10;
  static constexpr int kDefaultRefreshHz = 60;
  static constexpr int kStartMenuFps = 30;
  static constexpr std::uint32_t kHiddenSleepMs = 50;  // a minimised or hidden window's loop
  // Milliseconds one frame lasts at `refreshHz` (<= 0: unknown), or at the start menu's rate.
  static std::uint32_t periodMs(int refreshHz, bool startMenu);
  // How long to sleep after a frame that began at `frameStartMs` when it is now `nowMs`.
  static std::uint32_t sleepMs(std::uint32_t frameStartMs, std::uint32_t nowMs, int refreshHz, bool startMenu);
};

// The caption is refreshed only when more than 1000 ms have passed (unsigned, so the tick counter may wrap).
inline bool captionDue(std::uint32_t nowMs, std::uint32_t stampMs) { return nowMs - stampMs > 1000u; }

// "<label> fps:<frames> physics loops per frame: <steps/frames> nr billboards:<n>" (with the option "show frame
// rate", the label being the window's title).
std::string captionText(const std::string& siteLabel, int frames, int steps, int billboards);

// The window's title: "Cubelune", with " - paused" while a game is paused and " - replay" while a replay plays.
std::string windowTitle(bool paused, bool replay);

// What the window's title says: the title, and with the option "show frame rate" the last second's figures behind
// it (once a second has been measured). Set only when it changes.
class WindowCaption {
 public:
  // A second has passed with these figures.
  void measured(int frames, int steps, int billboards);
  // The caption for `title`; `showRate` is the option.
  std::string text(const std::string& title, bool showRate) const;

 private:
  bool _known = false;
  int _frames = 0, _steps = 0, _billboards = 0;
};
