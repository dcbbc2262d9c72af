#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/frame_timing.h"
#include "platform/own_file.h"
#include "settings/window_geometry.h"

namespace {

TEST(OwnFileName, WindowsArgvRules) {
  struct Case {
    const char* argv0;
    const char* expected;
  };
  const Case cases[] = {
      {"cubelune", "cubelune.exe"},                            // no extension
      {"cubelune.exe", "cubelune.exe"},                        // already there
      {"CUBELUNE.EXE", "CUBELUNE.EXE.exe"},                    // case-sensitive
      {"my.games/cubelune", "my.games/cubelune.exe"},          // the only dot is in a folder name
      {"my.games\\cubelune", "my.games\\cubelune.exe"},        // same with a backslash
      {"C:\\games\\cubelune.exe", "C:\\games\\cubelune.exe"},  // absolute, kept as given
      {"cubelune.ex", "cubelune.ex.exe"},
      {"cubelune.exe.bak", "cubelune.exe.bak.exe"},
  };
  for (const Case& c : cases) {
    const char* argv[] = {c.argv0, nullptr};
    EXPECT_EQ(ownFileNameFromArgv(1, argv), c.expected) << c.argv0;
  }
}

TEST(OwnFileName, NoArgumentsFallsBackWithWarning) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(ownFileNameFromArgv(0, nullptr), "cubelune.exe");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nwarning: cannot determine my own filename.");
}

TEST(OwnFileName, LinuxUsesTheStartedFileNotArgv0) {
#if defined(__linux__)
  // A bare name as found through PATH must not decide where the options live.
  const char* argv[] = {"some-link-name", nullptr};
  const std::string name = ownFileName(1, argv);
  EXPECT_TRUE(std::filesystem::path(name).is_absolute()) << name;
  EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(name.find(".exe"), std::string::npos);
  EXPECT_EQ(std::filesystem::path(name).filename(), "test_app");
#else
  GTEST_SKIP() << "Linux only";
#endif
}

TEST(WindowGeometry, DefaultSizeAndFloor) {
  const WindowSize s = defaultWindowSize(0, 0, 1920, 1080);
  EXPECT_EQ(s.width, 1632);
  EXPECT_EQ(s.height, 884);
  const WindowSize kept = defaultWindowSize(800, 0, 1920, 1080);
  EXPECT_EQ(kept.width, 800);
  EXPECT_EQ(kept.height, 884);
  const WindowSize c = centredPosition(1632, 884, 1920, 1080);
  EXPECT_EQ(c.width, 144);
  EXPECT_EQ(c.height, 98);

  const WindowSize r = resizeFloor(150, 100);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.height, 200);
  const WindowSize big = resizeFloor(640, 199);
  EXPECT_EQ(big.width, 640);
  EXPECT_EQ(big.height, 200);
}

TEST(WindowGeometry, AStoredSizeThePlayerCannotRecoverFromIsRepairedAtCreation) {
  struct Case {
    int storedW, storedH, desktopW, desktopH, width, height;
    bool repaired;
  };
  const Case cases[] = {
      {0, 0, 1920, 1080, 1632, 884, false},         // automatic
      {800, 600, 1920, 1080, 800, 600, false},      // remembered, fits
      {1920, 1080, 1920, 1080, 1920, 1080, false},  // exactly the desktop
      {16384, 16384, 1920, 1080, 1632, 884, true},  // the stalling size
      {1921, 600, 1920, 1080, 1632, 884, true},     // one side too large is enough
      {800, 0, 1280, 720, 800, 578, false},         // 0 still means automatic per side
      {50, 10, 1280, 720, 200, 200, false},         // floor
      {300, 300, 220, 180, 200, 200, true},         // a tiny desktop: the default rule, then the floor
      {-5, 600, 1920, 1080, 1632, 884, true},       // nonsense is repaired as well
      {800, 600, 0, 0, 800, 600, false},            // a desktop that reports nothing counts as 1024 x 768
      {2000, 600, 0, 0, 870, 618, true},
  };
  for (const Case& c : cases) {
    const WindowSizeDecision d = windowSizeAtCreation(c.storedW, c.storedH, c.desktopW, c.desktopH);
    EXPECT_EQ(d.size.width, c.width) << c.storedW << "x" << c.storedH << " on " << c.desktopW << "x" << c.desktopH;
    EXPECT_EQ(d.size.height, c.height) << c.storedW << "x" << c.storedH << " on " << c.desktopW << "x" << c.desktopH;
    EXPECT_EQ(d.repaired, c.repaired) << c.storedW << "x" << c.storedH;
  }
  // A resize is remembered only within the same bounds.
  EXPECT_TRUE(storableWindowSize(1920, 1080, 1920, 1080));
  EXPECT_TRUE(storableWindowSize(200, 200, 1920, 1080));
  EXPECT_FALSE(storableWindowSize(3000, 1000, 1920, 1080));
  EXPECT_FALSE(storableWindowSize(1000, 1081, 1920, 1080));
  EXPECT_FALSE(storableWindowSize(199, 500, 1920, 1080));
}

// The menus and texts grow above 720 lines and only there; the layout is that of a 720-line window.
TEST(WindowGeometry, TheTwoDLayerGrowsWithWindowsTallerThan720Lines) {
  const struct {
    int w, h;
    bool fixed;
    float scale;
    int uiW, uiH;
  } cases[] = {
      {800, 600, false, 1.0f, 800, 600},    {1088, 578, false, 1.0f, 1088, 578},  {1280, 720, false, 1.0f, 1280, 720},
      {1920, 1080, false, 1.5f, 1280, 720}, {2560, 1440, false, 2.0f, 1280, 720}, {1000, 1440, false, 2.0f, 500, 720},
      {1920, 1080, true, 1.0f, 1920, 1080}, {2560, 1440, true, 1.0f, 2560, 1440},
  };
  for (const auto& c : cases) {
    const UiSize ui = uiSize(c.w, c.h, c.fixed);
    EXPECT_FLOAT_EQ(ui.scale, c.scale) << c.w << "x" << c.h << " fixed " << c.fixed;
    EXPECT_EQ(ui.width, c.uiW) << c.w << "x" << c.h;
    EXPECT_EQ(ui.height, c.uiH) << c.w << "x" << c.h;
  }
}

TEST(FramePacing, SleepsTenMsAndTheRestOfTheRefreshPeriod) {
  // (refresh Hz, start menu, ms the frame took, expected sleep)
  const struct {
    int hz;
    bool menu;
    std::uint32_t spent, sleep;
  } cases[] = {
      {60, false, 2, 15},  {60, false, 6, 11}, {60, false, 9, 10}, {60, false, 40, 10},  // 17 ms a frame
      {0, false, 2, 15},   {-1, false, 2, 15},                                           // none reported: 60
      {144, false, 1, 10}, {60, true, 3, 31},  {60, true, 30, 10}, {24, true, 2, 40},    // menu: 30 at most
      {75, false, 4, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hz) + (c.menu ? " menu " : " game ") + std::to_string(c.spent));
    EXPECT_EQ(FramePacing::sleepMs(1000, 1000 + c.spent, c.hz, c.menu), c.sleep);
  }
  // The tick counter wraps between the start of a frame and its end.
  EXPECT_EQ(FramePacing::sleepMs(0xFFFFFFFEu, 2u, 60, false), 13u);
}

// Runs frames at the given times and returns the number of steps of each.
std::vector<int> stepsPerFrame(FrameTiming& t, const std::vector<float>& times, bool fixed,
                               std::vector<FrameTiming::Frame>* frames = nullptr) {
  std::vector<int> out;
  for (float now : times) {
    const FrameTiming::Frame f = t.begin(now, fixed);
    if (frames) frames->push_back(f);
    int n = 0;
    while (t.takeStep(f.stepLength)) ++n;
    out.push_back(n);
  }
  return out;
}

TEST(FrameTiming, StallIsClampedToTenFixedSteps) {
  FrameTiming t;
  t.start(1.0f);
  std::vector<FrameTiming::Frame> frames;
  const auto steps = stepsPerFrame(t, {3.0f}, true, &frames);
  EXPECT_TRUE(frames[0].clamped);
  EXPECT_FLOAT_EQ(frames[0].dt, 0.2f);
  EXPECT_FLOAT_EQ(frames[0].stepLength, 0.02f);
  EXPECT_EQ(steps[0], 10);
  // Exactly 0.2 s is not a stall.
  FrameTiming u;
  u.start(0);
  EXPECT_FALSE(u.begin(0.2f, true).clamped);
}

TEST(FrameTiming, ThirtyFpsWithFixedStepRunsOneOrTwoSteps) {
  FrameTiming t;
  t.start(0);
  std::vector<float> times;
  for (int i = 1; i <= 90; ++i) times.push_back(static_cast<float>(i) / 30.0f);
  const auto steps = stepsPerFrame(t, times, true);
  int total = 0, ones = 0, twos = 0;
  for (int n : steps) {
    EXPECT_TRUE(n == 1 || n == 2) << n;
    ones += n == 1;
    twos += n == 2;
    total += n;
  }
  EXPECT_GT(ones, 0);
  EXPECT_GT(twos, 0);
  EXPECT_NEAR(total, 150, 1);  // 3 s at 50 steps per second
}

TEST(FrameTiming, VariableStepFollowsTheFrameTime) {
  EXPECT_FLOAT_EQ(chooseStepLength(0.01f, false), 0.01f);
  EXPECT_FLOAT_EQ(chooseStepLength(0.002f, false), 0.004f);
  EXPECT_FLOAT_EQ(chooseStepLength(0.05f, false), 0.02f);
  EXPECT_FLOAT_EQ(chooseStepLength(0.002f, true), 0.02f);

  FrameTiming t;
  t.start(0);
  std::vector<float> times;
  for (int i = 1; i <= 10; ++i) times.push_back(static_cast<float>(i) * 0.002f);
  const auto steps = stepsPerFrame(t, times, false);
  int total = 0;
  for (int n : steps) {
    EXPECT_LE(n, 1);
    total += n;
  }
  EXPECT_GE(total, 3);  // a 0.004 s step every second or third frame
  EXPECT_LE(total, 5);
}

TEST(FrameTiming, CaptionRule) {
  EXPECT_FALSE(captionDue(2000, 1000));  // exactly 1000 ms: no refresh
  EXPECT_TRUE(captionDue(2001, 1000));
  EXPECT_FALSE(captionDue(1500, 1000));
  EXPECT_TRUE(captionDue(500, 0xFFFFFD00u));  // the tick counter wrapped
  EXPECT_EQ(captionText("cubelune", 60, 75, 3), "cubelune fps:60 physics loops per frame: 1.25 nr billboards:3");
}

// The title names the game and what is on screen; the frame rate only with the option, once a second was measured.
TEST(FrameTiming, WindowTitleAndTheFrameRateOption) {
  EXPECT_EQ(windowTitle(false, false), "Cubelune");
  EXPECT_EQ(windowTitle(true, false), "Cubelune - paused");
  EXPECT_EQ(windowTitle(false, true), "Cubelune - replay");
  EXPECT_EQ(windowTitle(true, true), "Cubelune - replay");
  WindowCaption caption;
  EXPECT_EQ(caption.text("Cubelune", true), "Cubelune");  // nothing measured yet
  caption.measured(60, 75, 3);
  EXPECT_EQ(caption.text("Cubelune", false), "Cubelune");
  EXPECT_EQ(caption.text("Cubelune - paused", true),
            "Cubelune - paused fps:60 physics loops per frame: 1.25 nr billboards:3");
}

}  // namespace
