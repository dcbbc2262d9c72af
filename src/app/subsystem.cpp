/*
 * Each stage's subsystems are called in list order; an event stops at the first that takes it.
 */
#include "app/subsystem.h"

bool FrameStages::offer(EventStage stage, const MediaEvent& event) const {
  for (Subsystem* s : _events[index(stage)])
    if (s->take_event(event)) return true;
  return false;
}

void FrameStages::step(StepStage stage, float dt) const {
  for (Subsystem* s : _steps[index(stage)]) s->step(dt);
}

void FrameStages::draw(DrawStage stage, FrameView view) const {
  // The view is a by-value copy, so the caller's keeps its stage.
  view.stage = stage;
  for (Subsystem* s : _draws[index(stage)]) s->draw(view);
}
