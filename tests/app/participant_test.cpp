/*
 * Checks how FrameStages hands events, steps and draws to the participants registered for a stage.
 * Probes append a line per call to one shared log, so comparing that log at the end proves both
 * who was called and in what order.
 */
#include "app/participant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes what it was asked to do into a shared log; takes the events whose type it was told to take.
struct Probe : Participant {
  Probe(std::string n, std::vector<std::string>& l, std::uint8_t takes = media_event::NoEvent)
      : name(std::move(n)), log(l), takes(takes) {}
  bool take_event(const MediaEvent& e) override {
    log.push_back(name + " event");
    // A probe left at NoEvent declines everything, even an event whose own type is NoEvent.
    return takes != media_event::NoEvent && e.type == takes;
  }
  // The cast truncates, but 0.02f * 1000 rounds to exactly 20 in float, so the log reads "step
  // 20".
  void step(float dt) override { log.push_back(name + " step " + std::to_string(static_cast<int>(dt * 1000))); }
  void draw(const FrameView& v) const override {
    log.push_back(name + " draw " + std::to_string(static_cast<int>(v.stage)));
  }
  std::string name;
  // Held by reference, so the vector must outlive the probe.
  std::vector<std::string>& log;
  std::uint8_t takes;
};

TEST(FrameStages, RunInTheOrderAddedAndATakenEventGoesNoFurther) {
  std::vector<std::string> log;
  Probe view("view", log, media_event::KeyDown), menus("menus", log), sky("sky", log);
  FrameStages stages;
  // Order matters: view takes KeyDown, so it must come before menus for the key to stop there.
  stages.add(EventStage::HighscoreView, view);
  stages.add(EventStage::HighscoreView, menus);
  stages.add(StepStage::Sky, sky);
  stages.add(StepStage::Sky, view);
  stages.add(DrawStage::Panels, view);
  stages.add(DrawStage::Sky, sky);

  MediaEvent key{};
  key.type = media_event::KeyDown;
  MediaEvent motion{};
  motion.type = media_event::MouseMotion;
  EXPECT_TRUE(stages.offer(EventStage::HighscoreView, key));
  EXPECT_FALSE(stages.offer(EventStage::HighscoreView, motion));
  EXPECT_FALSE(stages.offer(EventStage::Game, key)) << "nobody in that stage";
  stages.step(StepStage::Sky, 0.02f);
  // Nobody is registered for Title, so this must add no line to the log.
  stages.step(StepStage::Title, 0.02f);
  stages.draw(DrawStage::Panels, FrameView{});
  stages.draw(DrawStage::Sky, FrameView{});

  const std::vector<std::string> expected = {
      "view event",  // the key is taken: menus never see it
      "view event",
      "menus event",  // the motion is not
      "sky step 20",
      "view step 20",
      "view draw " + std::to_string(static_cast<int>(DrawStage::Panels)),
      "sky draw " + std::to_string(static_cast<int>(DrawStage::Sky)),
  };
  EXPECT_EQ(log, expected);
}

}  // namespace
