#include "stored/repeat_timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Holds the key from time `from` on, stepping every `stepMs`, and returns the step times at which it fired.
std::vector<int> firings(RepeatTimer t, std::int32_t from, int stepMs, int untilMs) {
  std::vector<int> fired;
  for (int ms = stepMs; ms <= untilMs; ms += stepMs)
    if (t.step(static_cast<std::int32_t>(static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(ms))))
      fired.push_back(ms);
  return fired;
}

TEST(RepeatTimer, DelayThenInterval) {
  RepeatTimer t{};
  t.arm(1000, 80.0f, 150.0f);  // the press itself made the first step
  // 20 ms physics steps: the first repeat when more than 150 ms have passed, then each time more than 80 ms have.
  EXPECT_EQ(firings(t, 1000, 20, 600), (std::vector<int>{160, 260, 360, 460, 560}));
  // With a 1 ms step the strict comparisons show: 151, then every 81 ms.
  EXPECT_EQ(firings(t, 1000, 1, 400), (std::vector<int>{151, 232, 313, 394}));
}

TEST(RepeatTimer, NeverMoreThanOncePerStep) {
  RepeatTimer t{};
  t.arm(0, 1.0f, 1.0f);
  // A long stall (say the window was dragged): one firing per step, no catching up.
  EXPECT_TRUE(t.step(5000));
  EXPECT_FALSE(t.step(5000));
  EXPECT_TRUE(t.step(5002));
}

TEST(RepeatTimer, DisarmedNeverFires) {
  RepeatTimer t{};
  EXPECT_FALSE(t.armed());
  EXPECT_FALSE(t.step(100000));
  t.arm(0, 80.0f, 150.0f);
  EXPECT_TRUE(t.armed());
  t.disarm();
  EXPECT_FALSE(t.armed());
  EXPECT_EQ(t.delay, 0.0f);
  EXPECT_FALSE(t.step(100000));
}

TEST(RepeatTimer, ClockWrappingThe32BitField) {
  RepeatTimer t{};
  t.arm(INT32_MAX - 50, 80.0f, 150.0f);
  EXPECT_EQ(firings(t, INT32_MAX - 50, 20, 300), (std::vector<int>{160, 260}));
}

}  // namespace
