#pragma once

#include <functional>
#include <memory>

#include "app/participant.h"
#include "render/log_console.h"

class AudioSystem;
class Sdl_Gl_Window;
class Camera_base;
struct Arena;
struct BillboardList;
struct Options;
struct GameSession;
struct TitleOverlay;

// The WORLD's own parts in the one participant shape. Each holds references to what it drives; WORLD owns the parts and
// adds them to their stages.

// The title over the start menu: fades in its step, drawn behind the start menu's demo.
class TitleParticipant : public Participant {
 public:
  TitleParticipant(TitleOverlay& title, const Options& options) : _title(title), _options(options) {}
  void step(float dt) override;
  void draw(const FrameView& view) const override;
  bool fingerprint(const FrameView& view, Fingerprint& f) const override;
  bool shown = true;  // the frame's layout leaves it room

 private:
  bool drawn() const;  // the title shows this frame
  TitleOverlay& _title;
  const Options& _options;
};

// The option "log console" as the console's mode.
LogConsole::Mode consoleMode(const Options& options);

// The log console: fades while nothing new comes, and with "while loading" goes once the first game has run a
// little; drawn behind the demo, otherwise only passed on to the terminal.
class ConsoleParticipant : public Participant {
 public:
  ConsoleParticipant(LogConsole& console, const Options& options, const GameSession& session)
      : _console(console), _options(options), _session(session) {}
  // Passes what was logged on to the terminal and into the console's lines, then fades.
  void step(float dt) override;
  void draw(const FrameView& view) const override;
  bool fingerprint(const FrameView& view, Fingerprint& f) const override;
  bool shown = true;  // the frame's layout leaves it room

 private:
  bool drawn() const;  // the console shows this frame
  LogConsole& _console;
  const Options& _options;
  const GameSession& _session;
};

// Music and sound effects: the step plays what the game asked for.
class AudioParticipant : public Participant {
 public:
  explicit AudioParticipant(AudioSystem& audio) : _audio(audio) {}
  void step(float dt) override;

 private:
  AudioSystem& _audio;
};

// The camera keys: F1 a first-person camera, F2 one that the pointer pushes at the border, F3 the plain camera,
// each placed over the arena; F4 back to the fixed view.
class CameraKeysParticipant : public Participant {
 public:
  CameraKeysParticipant(std::shared_ptr<Camera_base>& camera, const Arena& arena) : _camera(camera), _arena(arena) {}
  bool take_event(const MediaEvent& event) override;

 private:
  std::shared_ptr<Camera_base>& _camera;
  const Arena& _arena;
};

// F11: the window and desktop fullscreen, switched in place; the options' `fullscreen` follows (the stored window
// size stays the windowed one). While a game takes the input, a player who bound F11 gets the key instead.
class FullscreenKeyParticipant : public Participant {
 public:
  FullscreenKeyParticipant(Sdl_Gl_Window& window, Options& options, std::function<bool()> gameTakesInput)
      : _window(window), _options(options), _gameTakesInput(std::move(gameTakesInput)) {}
  bool take_event(const MediaEvent& event) override;

 private:
  Sdl_Gl_Window& _window;
  Options& _options;
  std::function<bool()> _gameTakesInput;
};

// The free camera, when there is one: steered by keys and the mouse, moving in its step, with its 2D overlay.
class CameraParticipant : public Participant {
 public:
  // The mouse steering is scaled by the window's size, read at each event.
  CameraParticipant(std::shared_ptr<Camera_base>& camera, const int& windowWidth, const int& windowHeight)
      : _camera(camera), _width(windowWidth), _height(windowHeight) {}
  bool take_event(const MediaEvent& event) override;
  void step(float dt) override;
  void draw(const FrameView& view) const override;
  // Where the camera is and looks: every 3D stage draws through it.
  bool fingerprint(const FrameView& view, Fingerprint& f) const override;

 private:
  std::shared_ptr<Camera_base>& _camera;
  const int& _width;
  const int& _height;
};
