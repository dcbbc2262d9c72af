/*
 * Draws the sky, the motion-blur trail and the blob, reading the options afresh at every call, so
 * an extra can come or go between frames. A fingerprint returning false forces a redraw; one
 * returning true leaves the decision to the values it added.
 */
#include "app/scene_extras.h"

#include <cmath>

#include "fx/physics_dt.h"
#include "render/camera.h"
#include "render/gl.h"
#include "stored/options.h"

namespace {
const char* const kSkyDescriptor = "data/sky_bluedream.xml";
}

void SkyParticipant::load(ResourcePack& pack, const std::function<void()>& showConsole) {
  if (_options.showSky) sky.load_sky(pack, kSkyDescriptor, _options.reflections == 2, showConsole);
}

bool SkyParticipant::shown() const { return _options.showSky && sky.loaded(); }

void SkyParticipant::draw(const FrameView&) const {
  if (!_options.showSky) return;
  glPushMatrix();
  glRotatef(sky.angle, 0, 1, 0);
  sky.draw_sky();
  glPopMatrix();
}

bool SkyParticipant::fingerprint(const FrameView& view, Fingerprint& f) const {
  // Both flags go in before the early return, so a sky that finishes loading over a still screen
  // changes the fingerprint.
  f.add(_options.showSky).add(sky.loaded());
  if (!_options.showSky || !sky.loaded()) return true;
  // Whole pixels of turn: at 0.1 degrees per pixel, angles 10.02 and 10.07 both give 100, and
  // 10.11 gives 101 and a new picture.
  f.add(std::floor(sky.angle / skyDegreesPerPixel(view.width, view.height)));
  return true;
}

bool TrailParticipant::fingerprint(const FrameView&, Fingerprint& f) const {
  f.add(_options.motionBlur);
  return !_options.motionBlur;
}

void TrailParticipant::new_context(int width, int height) {
  if (_options.motionBlur) trail_resize(texture, width, height);
}

void TrailParticipant::draw(const FrameView& view) const {
  if (!_options.motionBlur) return;
  // The overlay moves by the last physics step, as the entries do.
  if (view.stage == DrawStage::BeforeArena) trail_draw(texture, entries, view.width, view.height, physics_dt);
  if (view.stage == DrawStage::AfterArena) trail_capture(texture, view.width, view.height);
}

bool BlobParticipant::shown() const { return _options.reflections != 0 && _options.showSinglePlayerExtras; }

void BlobParticipant::frame_start(const FrameView&) {
  if (shown()) blob.advance();
}

void BlobParticipant::draw(const FrameView&) const {
  if (shown()) blob.draw_blob(_options.reflections, _sky.cubeMap());
}
