#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_timing.h"
#include "audio/audio_system.h"
#include "fx/billboards.h"
#include "fx/game_events.h"
#include "fx/popups.h"
#include "menu/screens.h"
#include "platform/joystick.h"
#include "platform/sdl_gl_window.h"
#include "platform/storage_paths.h"
#include "record/avi_recorder.h"
#include "render/camera.h"
#include "render/font.h"
#include "render/log_console.h"
#include "render/picking.h"
#include "render/title_overlay.h"
#include "rules/session.h"
#include "tile/mouse_play.h"

struct Options;
class ResourcePack;

// Process-wide: set by settings paths to end the current WORLD and build a new one.
extern bool restart_requested;

// The site label at the start of the caption and in the title overlay.
extern const char* const kSiteLabel;

// The one application object: window, scene, menus and game session. One per run_world call.
class WORLD : public Sdl_Glm, public GameEvents {
 public:
  WORLD(Options& options, ResourcePack& pack, const std::string& executablePath, const StorageFolders& storage);
  ~WORLD() override;

  void on_draw() override { draw_frame(); }
  void draw_frame();
  void handle_event(MediaEvent& event) override;
  void physics_step();
  // F12: starts a recording of the window into the next free outputN.avi, or completes the running one.
  void toggle_recording();
  // After the frame and its overlays are drawn: hands it to the recorder as often as the 25 fps clock asks.
  void record_frame();

  // Applies the style's preset (RepeatLast keeps it), starts a new game and places the camera.
  void start_game(int style, int level, bool startMenuMode);

  // GameEvents: sounds (played by the audio system) and floating texts.
  void playSound(SoundEffect id, float gain, float delay = 0.0f, int repeats = 0) override;
  void announce(const std::string& text, Vec3f arenaPoint, float speed, float time) override;

  std::int64_t clockMs() const;

  Options& options;
  ResourcePack& pack;
  std::string executable_path;
  StorageFolders storage;  // where the options, highscores and recordings go
  bool resources_loaded = false;
  bool game_running = true;
  bool start_menu_mode = true;

  glFont_Angelscript bigFont;
  glFont_Nehe_Builtin builtinFont;
  glFont_Nehe_Builtin consoleFont;
  LogConsole console;
  PopupState popups;
  GameSession session;
  BillboardList billboards;
  std::shared_ptr<Camera_base> camera;
  Screens screens;
  TitleOverlay title;
  JoystickList joysticks;
  AudioSystem audio;  // sound effects and music; initAudio while the resources load
  std::unique_ptr<AviRecorder> recorder;  // while F12 records the window
  std::vector<std::uint8_t> frameBuffer;  // the read-back of the drawn frame

  // Pointer and picking.
  int pointerX = 0, pointerY = 0;       // window pixels, y from the top
  PickRay pickRay;                      // of the current frame, in eye space
  MouseState mouse;                     // the game side of mouse play
  std::vector<MouseEvent> mouseEvents;  // since the last frame, in order

  // What the frame drew last, for projecting pop-up texts.
  double lastModelview[16] = {};
  double lastProjection[16] = {};
  int lastViewport[4] = {};
  std::uint32_t lastFrameMs = 0;
  bool arenaDrawn = false;  // at least one frame drew the arena (for the start-up benchmark)

 private:
  void load_resources();
  void show_console_now();
  void draw_overlays();
  void game_event(MediaEvent& event);
  void queue_mouse_event(const MediaEvent& event);
  MousePointer pointer_at(int x, int yFromTop) const;
  std::string options_text() const;
  std::string controls_text() const;
};

// One WORLD lifetime: build, loop, save the options, tear down. False when the video subsystem could not be
// started (no window, no frames).
bool run_world(Options& options, ResourcePack& pack, const std::string& executablePath, const StorageFolders& storage);
