/*
 * Runs game events on a small arena and looks at the motion-blur trail they leave. Each event is
 * played on two fresh fixtures, one with the motionBlur option on and one with it off, so the
 * option is the only difference. A second test covers combos too small to flash and compares the
 * strength of the flash for one and two rows.
 */
#include <gtest/gtest.h>

#include "../tile/arena_fixture.h"
#include "rules/clearing.h"
#include "rules/scoring.h"

namespace {

// Which game events flash the motion-blur trail: one entry per event, and none while the option is off.
TEST(Flashes, RowsColourLinesAndBigCombosAddOneTrailEntryEach) {
  struct Case {
    const char* what;
    int type;
    // A plain function pointer is enough because the lambdas capture nothing; the arena reaches
    // them as the argument.
    void (*event)(ArenaFixture&);
  } cases[] = {
      {"two full rows", TrailEntry::Zoom,
       [](ArenaFixture& f) {
         f.load({"AAAA", "BBBB", "C..."});
         testing::internal::CaptureStdout();
         EXPECT_EQ(clearFullRows(f.arena), 2);
         testing::internal::GetCapturedStdout();
       }},
      {"a colour line", TrailEntry::Still,
       [](ArenaFixture& f) {
         f.load({"33333"});
         EXPECT_EQ(clearColorLines(f.arena), 1);
       }},
      {"a triple combo", TrailEntry::ZoomAndTurn,
       [](ArenaFixture& f) {
         f.setSize(20, 10);
         scoreCombo(f.arena, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArenaFixture on;
    on.options.motionBlur = 1;
    c.event(on);
    // Has to stop the test on failure, since the next line reads items[0].
    ASSERT_EQ(on.trail.items.size(), 1u);
    const TrailEntry& e = on.trail.items[0];
    EXPECT_EQ(e.type, c.type);
    EXPECT_GT(e.color[3], 0.0f);
    EXPECT_TRUE(e.fadeRate > 0.0f || e.duration > 0.0f) << "every flash ends by itself";
    ArenaFixture off;
    off.options.motionBlur = 0;
    c.event(off);
    EXPECT_TRUE(off.trail.items.empty());
  }
}

TEST(Flashes, SmallCombosDoNotFlashAndMoreRowsFlashBrighter) {
  ArenaFixture f;
  f.options.motionBlur = 1;
  f.setSize(20, 10);
  scoreCombo(f.arena, 1);
  scoreCombo(f.arena, 2);
  EXPECT_TRUE(f.trail.items.empty());

  float alpha[2] = {};
  for (int rows = 1; rows <= 2; ++rows) {
    ArenaFixture g;
    g.options.motionBlur = 1;
    g.load(rows == 1 ? std::vector<std::string>{"AAA"} : std::vector<std::string>{"AAA", "BBB"});
    testing::internal::CaptureStdout();
    clearFullRows(g.arena);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(g.trail.items.size(), 1u);
    // The alpha for one row goes to index 0 and for two rows to index 1, so the values can be
    // compared after the loop.
    alpha[rows - 1] = g.trail.items[0].color[3];
  }
  EXPECT_LT(alpha[0], alpha[1]);
}

}  // namespace
