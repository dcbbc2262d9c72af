#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "app/frame_timing.h"
#include "app/highscore_view.h"
#include "app/participant.h"
#include "app/participants.h"
#include "app/recording.h"
#include "app/scene_extras.h"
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

// The one application object: window, scene, menus and game session. One per run_world call. It adds every
// participant to the frame's stages (app/participant.h) and runs the stages in order; the work is theirs:
//   handle_event  app/world_events.cpp   the event stages (and WORLD's own parts in them)
//   physics_step  app/world_step.cpp     the step stages
//   draw_frame    app/world_frame.cpp    the draw stages; drawing only reads
// It keeps no public data: what others need, they get through the functions below or the stage they are in.
class WORLD : public Sdl_Glm, public GameEvents, public MenuHost {
 public:
  // Opens the window and, with video, loads what the first frame needs (fonts, menus, highscores); `startNotice`,
  // when given, goes into the log console as soon as it shows.
  WORLD(Options& options, ResourcePack& pack, const StorageFolders& storage, const std::string& startNotice = {});
  ~WORLD() override;

  void on_draw() override { draw_frame(); }
  // Hands every pending event to the event stages, then settles what the next frame shows (a new window size's GL
  // set-up, the 2D layout).
  bool poll_events() override;
  // A game runs, unpaused, and its players' keys reach it (no screen or start menu holds the input).
  bool game_takes_keys() const;
  // The 2D layer of the menus, head-up display, statistics panel and highscore view for the window's size now.
  UiSize ui_size() const;
  void draw_frame();
  void handle_event(MediaEvent& event) override;
  void physics_step();
  // What the first frame with the arena does not need, a step a frame after each frame: the sky faces once the
  // arena has been drawn, otherwise the next of the audio device, the effects (one a step) and the music.
  void load_deferred_step();

  // Where a participant takes part: add it to the stages it works in (the WORLD's own parts are already there).
  FrameStages& stages() { return _stages; }

  // Applies the style's preset (RepeatLast keeps it), starts a new game and places the camera.
  void start_game(int style, int level, bool startMenuMode);
  // The demo behind the start menu.
  void start_demo();

  // What the main loop and the options dialog ask of the WORLD.
  void set_options_dialog(OptionsDialog* dialog) { _optionsDialog = dialog; }
  bool has_video() const { return window != nullptr; }
  // The screens (over the demo or a paused game) or the highscore view show: paced to 30 frames per second.
  bool menu_rate() const;
  // At least one drawn frame showed the arena (for the start-up benchmark and the deferred sky).
  bool arena_drawn() const { return _arenaDrawn; }
  // The computer's demo game plays behind the menus (from the start, and again once a finished game's table or a
  // watched replay has closed).
  bool demo_behind_menus() const { return _startMenuMode; }
  // Whether the next frame would differ from the one on screen: an event came since, or the fingerprint of what the
  // draw stages read changed (or a participant cannot tell). A still picture (a paused game under an open dialog, a
  // highscore table with nothing moving) is then not drawn again.
  bool frame_needed();
  // The frame drawn last is on screen (the main loop says so after the swap).
  void frame_shown();
  std::size_t billboard_count() const { return _billboards.items.size(); }
  // The window's title for what is on screen: "Cubelune", " - paused" or " - replay" added (windowTitle).
  std::string window_title() const;
  // The game as it stands (read only).
  const GameSession& game_session() const { return _runner.session(); }
  std::string joystick_html() { return scanJoysticks(_joysticks, true); }
  AudioSystem& audio() { return _audio; }
  // A replay being watched gives the player's options back (before they are saved at the end).
  void stop_watching_replay();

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
    return !_startMenuMode && _runner.session().running && !_runner.session().arena.gameOver;
  }

  std::int64_t clockMs() const;

 private:
  Options& _options;
  ResourcePack& _pack;
  StorageFolders _storage;  // where the options, highscores and recordings go
  bool _resourcesLoaded = false;
  bool _startMenuMode = true;
  std::string _startNotice;  // said in the log console as soon as it shows (why the game runs on defaults)

  glFont_Angelscript _bigFont;
  glFont_Nehe_Builtin _builtinFont;
  glFont_Nehe_Builtin _consoleFont;
  LogConsole _console;
  PopupState _popups;
  BillboardList _billboards;
  std::shared_ptr<Camera_base> _camera;
  GameMenus _menus;  // the menu tree, its dialogs and the screens
  // The highscore table, its screen and the online services; made while the resources load (after the menus, whose
  // dialogs it uses, and gone before them).
  std::unique_ptr<HighscoreView> _highscores;
  SdlClipboard _clipboard;
  unsigned _joystickChanges = 0;  // the joystick list's hot-plug count that the menus last heard of
  TitleOverlay _title;
  JoystickList _joysticks;
  AudioSystem _audio;  // sound effects and music; loaded a step a frame once the first frames show
  SkyParticipant _sky;
  TrailParticipant _trail;
  BlobParticipant _blob;
  // The game: its session, its input path and its replays (after the lists it steps, before the participants that read
  // its arena). The Game event and step stages run it (_gameParticipant).
  GameRunner _runner{RunnerParts{&_options, this, &_billboards, &_trail.entries, &_popups, nullptr, nullptr, nullptr}};
  OptionsDialog* _optionsDialog = nullptr;  // the process's options dialog, opened by "OPTIONS"; may be null
  Recording _recording;                     // F12: the window into outputN.avi

  // Pointer and picking.
  int _pointerX = 0, _pointerY = 0;  // window pixels, y from the top

  // The view the next frame draws the scene with (lay_out), for projecting pop-up texts and picking cells.
  CameraView _view;
  bool _arenaDrawn = false;
  // The fingerprints of the frame on screen and of the next one (frame_needed), and whether an event came since.
  struct FramePrint {
    bool known = false;
    std::uint64_t value = 0;
  };
  FramePrint _shownPrint, _nextPrint;
  bool _eventSinceShown = true;
  // The arena shows what it showed in the last step: a player's paused or finished game with nothing flying.
  bool arena_still() const;
  bool mouse_plays() const;  // the cell under the pointer is outlined
  bool menus_drawn() const { return _resourcesLoaded && _layers.menus; }  // the start screens and the menu tree
  bool fingerprint_arena(Fingerprint& f) const;

  FrameStages _stages;
  // The parts above as participants (added to the stages by the constructor), in the stages' order.
  StageFunctions _windowParticipant;   // event: the platform window's close, resize and Escape-ungrab
  StageFunctions _menuParticipant;     // event, step: the menu system
  StageFunctions _screensParticipant;  // event, step: the start screens
  StageFunctions _gameParticipant;     // event, step: the runner
  StageFunctions _layoutParticipant;   // step: the 2D layout of the next frame
  StageFunctions _mousePlayParticipant, _arenaParticipant, _hudParticipant, _popupsParticipant, _menusDrawParticipant,
      _panelsParticipant, _dialogsParticipant;
  TitleParticipant _titleParticipant{_title, _options};
  ConsoleParticipant _consoleParticipant{_console, _options, _runner.session()};
  AudioParticipant _audioParticipant{_audio};
  CameraKeysParticipant _cameraKeysParticipant{_camera, _runner.session().arena};
  CameraParticipant _cameraParticipant{_camera, width, height};
  FullscreenKeyParticipant _fullscreenKeyParticipant{*this, _options, [this] { return game_takes_keys(); }};

  void add_to_stages();

  // Event stages, in order (EventStage). Each returns true when the event goes no further.
  bool event_menu_system(const MediaEvent& upwards);
  bool event_screens(const MediaEvent& upwards);
  static bool is_hot_key(const MediaEvent& event);  // F1 .. F4, F11, F12: also offered while a dialog is open
  bool event_game(const MediaEvent& event);

  // Step stages of WORLD's own parts.
  void step_menu_system();
  void step_game();
  void step_screens();

  // What the next frame shows, settled outside drawing: the GL set-up of a new context or size (and the first
  // one's loads), then the 2D layout.
  void ready_context();
  void lay_out();

  // Frame set-up (clear, view), then the DrawStage list; the draws read only.
  void frame_clear() const;
  void frame_view() const;
  void frame_mouse_play() const;
  // The camera placed for the arena of the game that just started.
  void place_camera();
  void frame_arena_opaque() const;
  void frame_arena() const;
  void frame_hud() const;
  void frame_menus(const FrameView& view) const;
  void frame_panels(const FrameView& view) const;
  // Runs `draw` with the 2D layer's units scaled to the window's pixels.
  static void in_ui_units(const UiSize& ui, const std::function<void()>& draw);
  int _menuWidth = 0, _menuHeight = 0;  // the menus' area as last set

  FrameLayers _layers;  // the next frame's 2D layout (lay_out)
  bool _arenaInLayout = false;  // the next frame shows the arena
  void load_resources();
  // Draws the loading console at once when a line arrived since its last draw, at most every 50 ms (a swap costs
  // more than most loading steps).
  void show_console_now();
  std::uint32_t _consoleShownMs = 0;
  std::uint64_t _consoleShownVersion = ~std::uint64_t{0};
  bool _skyLoadDone = false;
  void apply_input_reply(GameInputReply reply);
  void announce_pad(const MediaEvent& event);
  bool _padKeysToGame = false;  // the game took the pad event whose menu keys follow (event_game): they are dropped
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
WorldOutcome run_world(Options& options, ResourcePack& pack, const StorageFolders& storage, const OptionsLoadResult& optionsFile,
                       const std::string& startNotice = {}, OptionsDialog* dialog = nullptr);
