#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "app/frame_timing.h"
#include "app/highscore_view.h"
#include "app/recording.h"
#include "app/scene_extras.h"
#include "app/slots.h"
#include "app/subsystem.h"
#include "audio/audio_system.h"
#include "desktop/storage_paths.h"
#include "fx/billboards.h"
#include "fx/game_events.h"
#include "fx/popups.h"
#include "input/game_runner.h"
#include "menu/game_menus.h"
#include "platform/clipboard.h"
#include "platform/joystick.h"
#include "platform/sdl_gl_window.h"
#include "render/camera.h"
#include "render/font.h"
#include "render/log_console.h"
#include "render/picking.h"
#include "render/title_overlay.h"
#include "rules/session.h"
#include "settings/options_file.h"

struct Options;
class OptionsDialog;
class ResourcePack;

// Process-wide: set by settings paths to end the current WORLD and build a new one.
extern bool restart_requested;
// What the options dialog calls to ask for that restart.
inline void requestRestart() { restart_requested = true; }

// The site label at the start of the caption and in the title overlay.
extern const char* const kSiteLabel;

// The one application object: window, scene, menus and game session. One per run_world call. It wires the
// subsystems into the frame's stages (app/subsystem.h) and runs them in order; the work is theirs:
//   handle_event  app/world_events.cpp   one named function per event stage
//   physics_step  app/world_step.cpp     one per step stage
//   draw_frame    app/world_frame.cpp    one per draw stage
class WORLD : public Sdl_Glm, public GameEvents, public MenuHost {
 public:
  WORLD(Options& options, ResourcePack& pack, const std::string& executablePath, const StorageFolders& storage);
  ~WORLD() override;

  void on_draw() override { draw_frame(); }
  // A game runs, unpaused, and its players' keys reach it (no screen or start menu holds the input).
  bool game_takes_keys() const;
  // The 2D layer of the menus, head-up display, statistics panel and highscore view for the window's size now.
  UiSize ui_size() const { return uiSize(width, height, options.fixedUiSize != 0); }
  void draw_frame();
  void handle_event(MediaEvent& event) override;
  void physics_step();
  // What the first frame with the arena does not need, a step a frame after each frame: the sky faces once the
  // arena has been drawn, otherwise the next of the audio device, the effects (one a step) and the music.
  void load_deferred_step();

  // Where a subsystem takes part: add it to the stages it works in (the WORLD's own parts are already there).
  FrameStages stages;

  // Applies the style's preset (RepeatLast keeps it), starts a new game and places the camera.
  void start_game(int style, int level, bool startMenuMode);
  // The camera placed for the arena of the game that just started.
  void place_camera();

  // GameEvents: sounds (played by the audio system) and floating texts.
  void playSound(SoundEffect id, float gain, float delay = 0.0f, int repeats = 0) override;
  void announce(const std::string& text, Vec3f arenaPoint, float speed, float time) override;
  void pointerText(const std::string& text, int x, int yFromTop) override;

  // MenuHost (app/world_menus.cpp): what the menus ask of the game. The extras that other parts of the program
  // provide are one function each.
  void startGame(int style, int level, bool demo) override { start_game(style, level, demo); }
  void resumeGame() override;
  void quit() override { quit_requested = true; }
  void playMenuSound(SoundEffect effect) override { playSound(effect, 1.0f); }
  void openOptionsDialog() override;
  bool openHighscores() override;
  bool highscoresShown() const override;
  void checkForUpdates() override;
  void visitHomepage() override;
  std::string refreshDevices() override;
  bool gameRunning() const override {
    return !start_menu_mode && runner.session().running && !runner.session().arena.gameOver;
  }

  std::int64_t clockMs() const;

  Options& options;
  ResourcePack& pack;
  std::string executablePath;
  StorageFolders storage;  // where the options, highscores and recordings go
  bool resources_loaded = false;
  bool start_menu_mode = true;
  std::string start_notice;  // said in the log console as soon as it shows (why the game runs on defaults)

  glFont_Angelscript bigFont;
  glFont_Nehe_Builtin builtinFont;
  glFont_Nehe_Builtin consoleFont;
  LogConsole console;
  PopupState popups;
  BillboardList billboards;
  std::shared_ptr<Camera_base> camera;
  GameMenus menus;  // the menu tree, its dialogs and the screens
  // The highscore table, its screen and the online services; made while the resources load (after the menus, whose
  // dialogs it uses, and gone before them).
  std::unique_ptr<HighscoreView> highscores;
  SdlClipboard clipboard;
  unsigned joystickChanges = 0;  // the joystick list's hot-plug count that the menus last heard of
  TitleOverlay title;
  JoystickList joysticks;
  AudioSystem audio;  // sound effects and music; loaded a step a frame once the first frames show
  SkySubsystem sky;
  TrailSubsystem trail;
  BlobSubsystem blob;
  // The game: its session, its input path and its replays (after the lists it steps, before the slots that read
  // its arena). The Game event and step stages run it (event_game, step_game).
  GameRunner runner{RunnerParts{&options, this, &billboards, &trail.entries, &popups, nullptr, nullptr, nullptr}};
  OptionsDialog* optionsDialog = nullptr;  // the process's options dialog, opened by "OPTIONS"; may be null
  Recording recording;                     // F12: the window into outputN.avi

  // The parts above in their stage slots (added to `stages` by the constructor).
  TitleSlot titleSlot{title, options};
  ConsoleSlot consoleSlot{console, options, runner.session()};
  AudioSlot audioSlot{audio};
  CameraKeysSlot cameraKeysSlot{camera, runner.session().arena};
  CameraSlot cameraSlot{camera, width, height};
  FullscreenKeySlot fullscreenKeySlot{*this, options, [this] { return game_takes_keys(); }};

  // Pointer and picking.
  int pointerX = 0, pointerY = 0;  // window pixels, y from the top

  // What the frame drew last, for projecting pop-up texts.
  double lastModelview[16] = {};
  double lastProjection[16] = {};
  int lastViewport[4] = {};
  std::uint32_t lastFrameMs = 0;
  bool arenaDrawn = false;  // at least one frame drew the arena (for the start-up benchmark)

 private:
  // Event stages, in order (EventStage). Each returns true when the event goes no further.
  bool event_window(MediaEvent& upwards);
  bool event_menu_system(const MediaEvent& upwards);
  bool event_highscore_view(const MediaEvent& upwards);
  bool event_screens(const MediaEvent& upwards);
  bool event_hot_keys(const MediaEvent& event);
  static bool is_hot_key(const MediaEvent& event);  // F1 .. F4, F11, F12: also offered while a dialog is open
  bool event_camera(const MediaEvent& event);
  bool event_game(const MediaEvent& event);

  // Step stages, in order (StepStage).
  void step_title();
  void step_highscore_view();
  void step_menu_system();
  void step_game();
  void step_audio();
  void step_console();
  void step_screens();
  void step_camera();
  void step_sky();

  // Frame stages, in order: the set-up (context, clear, pick ray, view), then the DrawStage list.
  void frame_context();
  void frame_clear();
  void frame_view();
  void frame_sky(const FrameView& view);
  void frame_mouse_play(const FrameView& view);
  void frame_arena(const FrameView& view);
  void frame_blob(const FrameView& view);
  void frame_layers(const UiSize& ui);
  void frame_overlay_2d(const FrameView& view);
  // The head-up display and the panels are drawn in the 2D layer's units (`view` holds its size; ui_size).
  void frame_hud(const FrameView& view);
  void frame_popups();
  void frame_panels(const FrameView& view);
  // Runs `draw` with the 2D layer's units scaled to the window's pixels.
  void in_ui_units(const UiSize& ui, const std::function<void()>& draw);
  int _menuWidth = 0, _menuHeight = 0;  // the menus' area as last set
  void frame_capture(const FrameView& view);

  FrameLayers _layers;  // this frame's 2D layout (frame_layers)
  void load_resources();
  // Draws the loading console at once when a line arrived since its last draw, at most every 50 ms (a swap costs
  // more than most loading steps).
  void show_console_now();
  std::uint32_t _consoleShownMs = 0;
  std::uint64_t _consoleShownVersion = ~std::uint64_t{0};
  bool _skyLoadDone = false;
  void apply_input_reply(GameInputReply reply);
  void queue_mouse_event(const MediaEvent& event);
  MousePointer pointer_at(int x, int yFromTop) const;
};

// How one WORLD lifetime ended.
struct WorldOutcome {
  bool video = true;         // false: the video subsystem could not be started (no window, no frames)
  bool optionsSaved = true;  // false: the options could not be saved at its end (the message said why)
};

// One WORLD lifetime (app/run_world.cpp): build, loop, save the options (to `storage.optionsFile`), tear down.
// `optionsFile` is what start-up found at the options file (a file that was not loaded is not saved over);
// `startNotice`, when given, goes into the log console as soon as it shows. `dialog`, when given, gets one toolkit
// turn per frame and reaches this WORLD while it runs.
WorldOutcome run_world(Options& options, ResourcePack& pack, const std::string& executablePath,
                       const StorageFolders& storage, const OptionsLoadResult& optionsFile,
                       const std::string& startNotice = {}, OptionsDialog* dialog = nullptr);
