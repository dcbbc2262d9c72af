#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "s/fingerprint.h"
#include "stored/media_event.h"

// The frame's stages. A pass of the main loop runs the event stages for every incoming event, the step stages
// once per physics step and the draw stages once per frame, each list in the order given here. Every participant
// (the game, the menus, the arena, the head-up display, ...) takes part only by being added to the stages it works
// in; WORLD runs the stages in order (app/world_events.cpp, world_step.cpp, world_frame.cpp) and does no stage's
// work beside them.

// Where an event goes, in order. Menu, highscore-view and screen stages see the event with y counted upwards
// from the bottom (as they draw); the others as it came, y from the top.
enum class EventStage {
  Window,         // close and resize, whatever else holds the input
  MenuSystem,     // the window's menus see every event; an open dialog takes it
  HighscoreView,  // while open it takes every event alone
  Screens,        // the start screens handle it while they show, and pass it on
  HotKeys,        // camera keys (F1 .. F4) and other keys outside the bindings
  Camera,         // the free cameras steer with keys and the mouse
  Game,           // the game's input path (the runner); not while the screens own the input
  Count
};

// One physics step, in order.
enum class StepStage {
  Title,          // the title overlay's fade
  HighscoreView,  // its colour pulse and widget
  MenuSystem,     // the window's menus and the pads' hot-plugging
  Game,           // the game runner: the session, its billboards, trail entries and pop-ups
  Audio,          // music and sound effects, after the game asked for this step's sounds
  Console,        // the log console's fade
  Screens,        // the start screens' fade
  Camera,         // camera motion
  Sky,            // the sky's turn
  Layout,         // the 2D layer laid out for the next frame, once everything has moved
  Count
};

// One drawn frame, in order. The 3D stages draw inside the view transform, the 2D stages in the 2D layer's units
// (Popups in window pixels). Drawing reads: what a frame shows is settled in the event and step stages.
enum class DrawStage {
  OpaqueArena,    // the arena's leading opaque pieces: the sky then shades only what they leave uncovered
  Sky,            // behind everything else, at the far plane
  MousePlay,      // the outline of the cell under the pointer
  BeforeArena,    // the motion-blur trail of earlier frames
  Arena,          // pieces, billboards, markers
  AfterArena,     // the trail takes this frame
  Blob,           // the reflecting blob in front of the arena
  Overlay2D,      // camera overlay, title, log console
  Hud,            // head-up texts, pause text, key legend, logo
  Popups,         // the pop-up texts rising from arena points (window pixels)
  Menus,          // the start screens and the menu tree
  HighscoreView,  // over the start screens and the menu tree
  Panels,         // the statistics panel
  Dialogs,        // the menus' dialogs over everything: they hold the input while open
  Capture,        // reads the finished frame back (recording)
  Count
};

// The stages' names as written in their enums (for traces and test messages).
const char* stageName(EventStage stage);
const char* stageName(StepStage stage);
const char* stageName(DrawStage stage);

// What a participant's draw sees of the frame.
struct FrameView {
  DrawStage stage = DrawStage::Arena;  // the stage being drawn (a participant may draw in several)
  int width = 0, height = 0;           // window pixels (the 2D layer's units in its stages)
};

// The one shape of every participant that takes part in the frame.
class Participant {
 public:
  virtual ~Participant() = default;
  // Offered an event in its event stage; true when it used the event up, so that later stages do not see it.
  virtual bool take_event(const MediaEvent& event) {
    (void)event;
    return false;
  }
  // One physics step of `dt` (= physics_dt) seconds, in its step stage.
  virtual void step(float dt) { (void)dt; }
  // Once per drawn frame, before any draw stage: what moves per drawn frame rather than per step (the blob).
  virtual void frame_start(const FrameView& view) { (void)view; }
  // Draws in its draw stage(s); reads its state and the game's and changes neither.
  virtual void draw(const FrameView& view) const { (void)view; }
  // Once per drawn frame, after the last draw stage: what the frame's drawing handed on (the recorder writes the
  // frame it read back).
  virtual void frame_end(const FrameView& view) { (void)view; }
  // Feeds into `f` all that its draws in `view` would read, so that an unchanged fingerprint means an unchanged
  // picture: a frame in which nothing changed since the frame on screen is not drawn again. False when it cannot
  // tell (it moves every frame, or it does not know): then every frame is drawn, as without fingerprints.
  virtual bool fingerprint(const FrameView& view, Fingerprint& f) const {
    (void)view;
    (void)f;
    return false;
  }
};

// Which participants work in which stage, in the order they were added.
class FrameStages {
 public:
  void add(EventStage stage, Participant& s) { _events[index(stage)].push_back(&s); }
  void add(StepStage stage, Participant& s) { _steps[index(stage)].push_back(&s); }
  void add(DrawStage stage, Participant& s) { _draws[index(stage)].push_back(&s); }

  // Offers the event to the stage's participants in order; true (and no further offer) once one takes it.
  bool offer(EventStage stage, const MediaEvent& event) const;
  void step(StepStage stage, float dt) const;
  // Every step stage in order: one physics step.
  void step_all(float dt) const;
  // The draw stage's participants in order: their start of a frame, their draw, their end of a frame.
  void frame_start(DrawStage stage, FrameView view) const;
  void draw(DrawStage stage, FrameView view) const;
  void frame_end(DrawStage stage, FrameView view) const;
  // The fingerprints of the stage's participants in order (Participant::fingerprint); false when one cannot tell.
  bool fingerprint(DrawStage stage, FrameView view, Fingerprint& f) const;

  // The stages nobody was added to, as "event Name", "step Name" or "draw Name".
  std::vector<std::string> empty_stages() const;
  // Called with the same kind of name each time a stage runs (before its participants); for tests and debugging.
  void set_trace(std::function<void(const std::string&)> trace) { _trace = std::move(trace); }

 private:
  template <typename E>
  static constexpr std::size_t index(E e) {
    return static_cast<std::size_t>(e);
  }
  std::array<std::vector<Participant*>, static_cast<std::size_t>(EventStage::Count)> _events;
  std::array<std::vector<Participant*>, static_cast<std::size_t>(StepStage::Count)> _steps;
  std::array<std::vector<Participant*>, static_cast<std::size_t>(DrawStage::Count)> _draws;
  std::function<void(const std::string&)> _trace;
};

// One of WORLD's own stage functions in the participant shape: what it does in an event, a step or a draw stage.
class StageFunctions : public Participant {
 public:
  std::function<bool(const MediaEvent&)> onEvent;
  std::function<void(float)> onStep;
  std::function<void(const FrameView&)> onDraw;                       // reads only: set it to a const function
  std::function<bool(const FrameView&, Fingerprint&)> onFingerprint;  // none: it cannot tell

  bool take_event(const MediaEvent& event) override { return onEvent && onEvent(event); }
  void step(float dt) override {
    if (onStep) onStep(dt);
  }
  void draw(const FrameView& view) const override {
    if (onDraw) onDraw(view);
  }
  bool fingerprint(const FrameView& view, Fingerprint& f) const override {
    return onFingerprint && onFingerprint(view, f);
  }
};
