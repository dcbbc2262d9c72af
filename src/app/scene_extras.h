#pragma once

#include <functional>

#include "app/participant.h"
#include "fx/trail.h"
#include "render/blob.h"
#include "render/sky.h"
#include "render/trail_draw.h"

struct Options;
class ResourcePack;

// The scene's extras, each a participant in its stages: the sky box, the motion-blur trail and the reflective blob.
// Each follows its option: `showSky`, `motionBlur`, and `reflections` with `showSinglePlayerExtras`.

// Step: the sky turns. Draw (Sky stage): the sky, turned by its angle about the y axis.
class SkyParticipant : public Participant {
 public:
  explicit SkyParticipant(const Options& options) : _options(options) {}
  ~SkyParticipant() override { sky.release(); }
  // Once per WORLD while the resources load: with `showSky`, the faces (and, with `reflections` 2, the cube map).
  void load(ResourcePack& pack, const std::function<void()>& showConsole);
  void step(float dt) override { sky.tick(dt); }
  void draw(const FrameView& view) const override;
  // The sky counts as moved once its turn has carried some point of the window by a pixel: it turns slowly, and a
  // still screen over it need not be drawn for less.
  bool fingerprint(const FrameView& view, Fingerprint& f) const override;
  // The sky is behind the arena this frame (the arena's background then only shades it).
  bool shown() const;

  SkyBox sky;

 private:
  const Options& _options;
};

// The entries age in the game runner's step. Draw: before the arena the newest entry lays the last frame over this
// one; after it the frame is captured.
class TrailParticipant : public Participant {
 public:
  explicit TrailParticipant(const Options& options) : _options(options) {}
  ~TrailParticipant() override { trail_release(texture); }
  // Whenever the GL context is new (first frame, resize): a texture that covers the window.
  void new_context(int width, int height);
  void draw(const FrameView& view) const override;
  // With the trail on, every frame lays the last one over it.
  bool fingerprint(const FrameView& view, Fingerprint& f) const override;

  TrailEntries entries;  // the game adds its flashes here
  TrailTexture texture;

 private:
  const Options& _options;
};

// Draw (Blob stage): the blob, reflecting the sky's cube map with `reflections` 2. It turns once per drawn frame,
// at the frame's start.
class BlobParticipant : public Participant {
 public:
  BlobParticipant(const Options& options, const SkyBox& sky) : _options(options), _sky(sky) {}
  void frame_start(const FrameView& view) override;
  void draw(const FrameView& view) const override;
  // The blob turns with every frame drawn.
  bool fingerprint(const FrameView&, Fingerprint& f) const override {
    f.add(shown());
    return !shown();
  }
  bool shown() const;

  Blob blob;

 private:
  const Options& _options;
  const SkyBox& _sky;
};
