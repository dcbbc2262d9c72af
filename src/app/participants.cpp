/*
 * Connects the title, log console, audio, fullscreen key and camera to the frame's stages. Steps
 * advance their state, and draws and fingerprints then read it under the same conditions, so a
 * hidden item adds only its hidden state to the fingerprint. The camera keys choose or drop the
 * camera object, and the camera's own participant does nothing without one.
 */
#include "app/participants.h"

#include <algorithm>
#include <typeinfo>

#include "audio/audio_system.h"
#include "fx/billboards.h"
#include "input/bindings.h"
#include "platform/sdl_gl_window.h"
#include "render/camera.h"
#include "render/log_console.h"
#include "render/title_overlay.h"
#include "rules/session.h"
#include "stored/options.h"
#include "tile/arena.h"

LogConsole::Mode consoleMode(const Options& options) {
  // Only the upper end is limited: a stored 7 becomes 2.
  return static_cast<LogConsole::Mode>(std::min<int>(options.logConsole, 2));
}

void TitleParticipant::step(float dt) { _title.step(dt); }

bool TitleParticipant::drawn() const { return _options.computerSpeed != 0 && shown; }

void TitleParticipant::draw(const FrameView& view) const {
  if (drawn()) _title.draw(view.width, view.height);
}

bool TitleParticipant::fingerprint(const FrameView&, Fingerprint& f) const {
  f.add(drawn());
  // Values of an undrawn title stay out, so their changes alone do not cause a redraw.
  if (drawn())
    f.add(_title.alpha).add(_title.size).add(_title.height).add(_title.byline).add(_title.label).add(_title.bylineText);
  return true;
}

void ConsoleParticipant::step(float dt) {
  _console.forward();
  // Read again at each step, so a changed option takes effect without a restart.
  _console.mode = consoleMode(_options);
  const bool gameRuns = _session.running && !_session.paused && !_session.arena.gameOver;
  _console.step(dt, gameRuns);
}

bool ConsoleParticipant::drawn() const { return _options.computerSpeed != 0 && shown && _console.visible(); }

void ConsoleParticipant::draw(const FrameView&) const {
  if (drawn()) _console.draw();
}

bool ConsoleParticipant::fingerprint(const FrameView&, Fingerprint& f) const {
  f.add(drawn());
  if (drawn()) f.add(_console.version()).add(_console.alpha).add(_console.x).add(_console.y).add(_console.mode);
  return true;
}

void AudioParticipant::step(float) {
  _audio.updateMusic();
  _audio.updateSounds();
}

bool FullscreenKeyParticipant::take_event(const MediaEvent& e) {
  if (e.type != media_event::KeyDown || e.key.keysym.sym != keys::F11) return false;
  // While the game takes input, a player's own binding of F11 wins and the key travels on to later
  // stages.
  if (_gameTakesInput() && boundByAPlayer(_options, inputFromEvent(e), _options.players)) return false;
  // The option follows the state the window reports, and only after a successful switch. The key
  // is used up even when the switch fails.
  if (_window.set_desktop_fullscreen(!_window.in_fullscreen())) _options.fullscreen = _window.in_fullscreen() ? 1 : 0;
  return true;
}

bool CameraKeysParticipant::take_event(const MediaEvent& e) {
  if (e.type != media_event::KeyDown) return false;
  const std::uint32_t k = e.key.keysym.sym;
  // The key codes of F1 to F4 are consecutive, so F1 + 3 is F4, which removes the camera. Pressing
  // F1 to F3 again builds a new camera and drops the old one's state.
  if (k == keys::F1)
    _camera = std::make_shared<Camera_FPS>();
  else if (k == keys::F1 + 1)
    _camera = std::make_shared<Camera_BorderPush>();
  else if (k == keys::F1 + 2)
    _camera = std::make_shared<Camera_base>();
  else if (k == keys::F1 + 3)
    _camera.reset();
  // The range test keeps other keys from moving an existing camera back to its start. The third
  // coordinate grows with the arena's scale: a scale of 2 gives 42.
  if (_camera && k >= keys::F1 && k <= keys::F1 + 2)
    _camera->place(0, 0, 21 * arenaScale(_arena.rows, _arena.columns), 8, 12, 3);
  // The key goes on: the camera and the game see it too.
  return false;
}

bool CameraParticipant::take_event(const MediaEvent& e) {
  if (!_camera) return false;
  if (e.type == media_event::KeyDown || e.type == media_event::KeyUp)
    _camera->on_key(static_cast<int>(e.key.keysym.sym), e.type == media_event::KeyDown);
  else if (e.type == media_event::MouseMotion)
    _camera->on_motion(e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel, _width, _height);
  // Events are passed on even after the camera has used them.
  return false;
}

void CameraParticipant::step(float dt) {
  if (_camera) _camera->tick(dt);
}

void CameraParticipant::draw(const FrameView& view) const {
  if (_camera) _camera->draw_overlay(view.width, view.height);
}

bool CameraParticipant::fingerprint(const FrameView&, Fingerprint& f) const {
  f.add(_camera != nullptr);
  if (!_camera) return true;
  const Camera_base& c = *_camera;
  // The type's hash tells two camera classes apart even when their position and angles are equal.
  f.add(typeid(c).hash_code()).add(c.position).add(c.quaternion).add(c.orientation).add(c.yaw).add(c.pitch);
  return true;
}
