/*
 * Runs the visual effects, billboards, trail and popups in fixed steps of 0.02 s and compares
 * lifetimes, fading and removal with values worked out by hand. Each test owns its list or state,
 * adds items, and then calls the tick function until something should have changed. Loops that
 * wait for a list to empty stop at 1000 steps, so an item that never dies fails the test instead
 * of hanging it. The sound test only maps ids to file names.
 */
#include <gtest/gtest.h>

#include "fx/billboards.h"
#include "fx/effects.h"
#include "fx/popups.h"
#include "fx/sound_effect.h"
#include "fx/trail.h"
#include "s/random.h"

namespace {

TEST(Effects, ClassOneComesForwardThenRecedesWhileFading) {
  SPECIAL_EFFECT1 e(0.0f);
  e.add_particle(3, Vec3f{1, 2, 0});
  float forward = 0.0f;
  int steps = 0;
  while (!e.particles.empty() && steps < 1000) {
    // The depth is read before the tick, and the particle is looked at again only if it survived,
    // because the tick may remove it.
    float z = e.particles[0].position.z;
    e.tick(0.02f, 9.81f);
    if (!e.particles.empty() && e.particles[0].position.z > z) forward += 0.02f;
    ++steps;
  }
  EXPECT_NEAR(forward, 0.23f, 0.03f);
  EXPECT_NEAR(steps * 0.02f, 2.6f, 0.1f) << "then about 2.4 s receding at the slow fade";
}

TEST(Effects, AdvanceWaitsOutTheDelayAndDropsEmptyEffects) {
  EffectList list;
  auto delayed = std::make_shared<SPECIAL_EFFECT2>(0.05f);
  delayed->add_particle(1, Vec3f{});
  list.push_back(delayed);
  // An effect without particles is dropped by the first advance, while the delayed one beside it
  // has to stay.
  list.push_back(std::make_shared<SPECIAL_EFFECT1>(0.0f));  // no particles
  advance_effects(list, 0.02f, 9.81f);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(delayed->particles[0].block.alpha, 1.0f);
  // The delay of 0.05 s shrinks by 0.02 a step: 0.03, then 0.01, so the third call still finds it
  // running. By the fifth call fading and shrinking must show.
  advance_effects(list, 0.02f, 9.81f);
  advance_effects(list, 0.02f, 9.81f);
  EXPECT_EQ(delayed->particles[0].block.alpha, 1.0f) << "still waiting: 0.05 - 0.04 > 0";
  advance_effects(list, 0.02f, 9.81f);
  advance_effects(list, 0.02f, 9.81f);
  EXPECT_LT(delayed->particles[0].block.alpha, 1.0f);
  EXPECT_LT(delayed->scale, 1.0f);
}

TEST(Effects, MakeEffectDrawsTheClassAtRandom) {
  // A fixed seed makes the counts repeatable. The classes are expected in the ratio 1:2:1, so
  // class 2 gets about half of the 4000 draws.
  game_random::setState(1);
  int counts[4] = {};
  for (int i = 0; i < 4000; ++i) ++counts[make_effect()->kind()];
  EXPECT_NEAR(counts[1], 1000, 120);
  EXPECT_NEAR(counts[2], 2000, 150);
  EXPECT_NEAR(counts[3], 1000, 120);
}

TEST(Billboards, SparksRiseFallAndDieAfterOneAndAQuarterSeconds) {
  BillboardList list;
  const float white[3] = {1, 1, 1};
  spawn_billboards(list, 0, 3, white, Vec3f{5, 5, 0}, 0.0f, 9.81f);
  ASSERT_EQ(list.items.size(), 3u);
  for (const Billboard& b : list.items) {
    EXPECT_GE(b.velocity.y, 10.0f);
    EXPECT_LE(b.velocity.y, 20.0f);
    EXPECT_EQ(b.fadeRate, 0.8f);
  }
  int steps = 0;
  while (!list.items.empty() && steps < 1000) {
    billboards_tick(list, 0.02f);
    ++steps;
  }
  // Alpha starts at 1 and loses 0.8 a second: 1 / 0.8 = 1.25 s, or about 63 steps.
  EXPECT_NEAR(steps * 0.02f, 1.25f, 0.03f);
}

TEST(Billboards, DelayedOnesWaitAndDeadOnesAreSwappedOut) {
  BillboardList list;
  const float c[3] = {0, 0, 1};
  spawn_billboards(list, 1, 4, c, Vec3f{}, 0.0f, 0.0f);
  // The fade rate grows with the index, so billboards of one burst vanish one after another: index
  // 3 of 4 gives 0.875.
  EXPECT_FLOAT_EQ(list.items[3].fadeRate, 0.5f + 0.5f * 3 / 4);
  list.items[0].alpha = 0.001f;  // dies in the next tick
  list.items[1].delay = 1.0f;
  // Taken as a copy, because the tick moves items around inside the list.
  Billboard last = list.items[3];
  billboards_tick(list, 0.02f);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].fadeRate, last.fadeRate) << "the last one moved into the dead one's slot";
  EXPECT_EQ(list.items[1].alpha, 1.0f) << "a delayed billboard does not fade";
  EXPECT_FLOAT_EQ(list.items[1].delay, 0.98f);
}

TEST(Trail, EntriesWaitFadeAndLeaveFromTheNewestEnd) {
  TrailEntries t;
  TrailEntry fading;  // until its alpha is gone: 1 / 0.8 s
  fading.color[3] = 1.0f;
  fading.fadeRate = 0.8f;
  TrailEntry timed;  // 0.1 s after a 0.1 s delay
  timed.delay = 0.1f;
  timed.duration = 0.1f;
  add_trail_entry(t, fading);
  add_trail_entry(t, timed);
  // A waiting newest entry hides the older ones too: the result is null, not the entry below it.
  EXPECT_EQ(shownTrailEntry(t), nullptr) << "the newest has not started";
  for (int i = 0; i < 5; ++i) trail_tick(t, 0.02f);
  EXPECT_NEAR(t.items[1].color[3], 1.0f, 1e-6) << "no fading while delayed";
  // Five steps at a rate of 0.8 take 0.1 * 0.8 = 0.08 from alpha, while the other entry uses up
  // its delay of 0.1 s.
  EXPECT_NEAR(t.items[0].color[3], 0.92f, 1e-5);
  ASSERT_NE(shownTrailEntry(t), nullptr);
  EXPECT_EQ(shownTrailEntry(t), &t.items[1]);
  for (int i = 0; i < 6; ++i) trail_tick(t, 0.02f);  // the timed one's duration is gone after 5 steps
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(shownTrailEntry(t)->fadeRate, 0.8f) << "the older one shows again";
  int steps = 0;
  while (!t.items.empty() && steps < 1000) {
    trail_tick(t, 0.02f);
    ++steps;
  }
  // Eleven steps, 0.22 s, have already passed, which leaves about 1.03 s of the 1.25 s.
  EXPECT_NEAR(steps * 0.02f, 1.25f - 0.22f, 0.05f) << "gone once its alpha reached 0";
}

TEST(Trail, AFinishedEntryUnderALiveOneWaitsAndTheListIsBounded) {
  TrailEntries t;
  TrailEntry shortLived;
  shortLived.duration = 0.02f;
  TrailEntry endless;  // duration -1, no fade: never finishes by itself
  add_trail_entry(t, shortLived);
  add_trail_entry(t, endless);
  for (int i = 0; i < 10; ++i) trail_tick(t, 0.02f);
  EXPECT_EQ(t.items.size(), 2u) << "only the newest end is cleaned up";
  EXPECT_TRUE(trailFinished(t.items[0]));
  EXPECT_FALSE(trailFinished(t.items[1]));
  // Two entries plus 40 reach the limit only while kMaxTrailEntries is at most 42.
  for (int i = 0; i < 40; ++i) add_trail_entry(t, endless);
  EXPECT_EQ(static_cast<int>(t.items.size()), kMaxTrailEntries);
}

TEST(Popups, EveryPopupIsLoggedAndFadesOut) {
  PopupState s;
  testing::internal::CaptureStdout();
  add_popup(s, 10, 20, 0, 175, "+12", 2.0f, true);
  // A duration of zero puts the popup in the one-frame list, which the first advance clears.
  add_popup(s, 0, 0, 0, 0, "click", 0.0f, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\ns = +12\ns = click");
  ASSERT_EQ(s.timed.size(), 1u);
  ASSERT_EQ(s.oneFrame.size(), 1u);
  for (int i = 0; i < 50; ++i) advancePopups(s, 0.02f);
  // Fifty steps make 1 s of the 2 s lifetime, so alpha is one half, and y has moved by 175 a
  // second from 20 to 195.
  EXPECT_NEAR(popupAlpha(s.timed[0]), 0.5f, 1e-4);
  EXPECT_NEAR(s.timed[0].y, 20 + 175.0f, 1e-2);
  EXPECT_TRUE(s.oneFrame.empty());
  for (int i = 0; i < 60; ++i) advancePopups(s, 0.02f);
  EXPECT_TRUE(s.timed.empty());
}

TEST(Sounds, FileNamesByIdAndUnknownIdsReported) {
  EXPECT_STREQ(effectFileName(0), "wav/move.wav");
  EXPECT_STREQ(effectFileName(static_cast<int>(SoundEffect::Lines1)), "wav/lines1.wav");
  EXPECT_STREQ(effectFileName(23), "wav/menu_keypress.wav");
  testing::internal::CaptureStderr();
  // 23 is the last valid id; one past it and a negative id both give null and one message each.
  EXPECT_EQ(effectFileName(24), nullptr);
  EXPECT_EQ(effectFileName(-1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n undefined enum value\n undefined enum value");
}

}  // namespace
