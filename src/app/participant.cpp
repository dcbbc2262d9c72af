/*
 * Runs the frame's stages by turning a stage's enum value into an index, which picks both its
 * participant list and its name. Each list is walked in the order of adding. Events stop at the
 * first participant that takes them and fingerprints at the first that cannot tell, while steps
 * and draws reach the whole list.
 */
#include "app/participant.h"

namespace {
// The entries must keep their enum's order: StepStage::Game has the value 3 and so reads "Game".
// The assertions below compare only the counts, so two swapped names would still compile and
// mislabel traces.
constexpr const char* kEventNames[] = {"Window", "MenuSystem", "HighscoreView", "Screens", "HotKeys", "Camera", "Game"};
constexpr const char* kStepNames[] = {"Title",   "HighscoreView", "MenuSystem", "Game", "Audio",
                                      "Console", "Screens",       "Camera",     "Sky",  "Layout"};
constexpr const char* kDrawNames[] = {"OpaqueArena", "Sky",           "MousePlay", "BeforeArena", "Arena",
                                      "AfterArena",  "Blob",          "Overlay2D", "Hud",         "Popups",
                                      "Menus",       "HighscoreView", "Panels",    "Dialogs",     "Capture"};
static_assert(std::size(kEventNames) == static_cast<std::size_t>(EventStage::Count));
static_assert(std::size(kStepNames) == static_cast<std::size_t>(StepStage::Count));
static_assert(std::size(kDrawNames) == static_cast<std::size_t>(DrawStage::Count));
}  // namespace

const char* stageName(EventStage stage) { return kEventNames[static_cast<std::size_t>(stage)]; }
const char* stageName(StepStage stage) { return kStepNames[static_cast<std::size_t>(stage)]; }
const char* stageName(DrawStage stage) { return kDrawNames[static_cast<std::size_t>(stage)]; }

bool FrameStages::offer(EventStage stage, const MediaEvent& event) const {
  if (_trace) _trace(std::string("event ") + stageName(stage));
  for (Participant* s : _events[index(stage)])
    if (s->take_event(event)) return true;
  // An empty stage ends here too, so the caller can go on to the next stage.
  return false;
}

void FrameStages::step(StepStage stage, float dt) const {
  if (_trace) _trace(std::string("step ") + stageName(stage));
  for (Participant* s : _steps[index(stage)]) s->step(dt);
}

void FrameStages::step_all(float dt) const {
  // The enum's order is the running order: moving a StepStage value changes when its participants
  // step.
  for (std::size_t i = 0; i < _steps.size(); ++i) step(static_cast<StepStage>(i), dt);
}

void FrameStages::frame_start(DrawStage stage, FrameView view) const {
  // The view is a copy, so setting its stage leaves the caller's view alone.
  view.stage = stage;
  for (Participant* s : _draws[index(stage)]) s->frame_start(view);
}

void FrameStages::draw(DrawStage stage, FrameView view) const {
  if (_trace) _trace(std::string("draw ") + stageName(stage));
  view.stage = stage;
  for (const Participant* s : _draws[index(stage)]) s->draw(view);
}

void FrameStages::frame_end(DrawStage stage, FrameView view) const {
  view.stage = stage;
  for (Participant* s : _draws[index(stage)]) s->frame_end(view);
}

bool FrameStages::fingerprint(DrawStage stage, FrameView view, Fingerprint& f) const {
  view.stage = stage;
  // The stage goes in even when it has no participants, which keeps equal data from different
  // stages apart.
  f.add(stage);
  // On false, f holds only part of the stage's state and must not be compared.
  for (const Participant* s : _draws[index(stage)])
    if (!s->fingerprint(view, f)) return false;
  return true;
}

std::vector<std::string> FrameStages::empty_stages() const {
  std::vector<std::string> empty;
  for (std::size_t i = 0; i < _events.size(); ++i)
    if (_events[i].empty()) empty.push_back(std::string("event ") + kEventNames[i]);
  for (std::size_t i = 0; i < _steps.size(); ++i)
    if (_steps[i].empty()) empty.push_back(std::string("step ") + kStepNames[i]);
  for (std::size_t i = 0; i < _draws.size(); ++i)
    if (_draws[i].empty()) empty.push_back(std::string("draw ") + kDrawNames[i]);
  return empty;
}
