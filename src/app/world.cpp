#include "app/world.h"

#include <algorithm>

#include "audio/pack_resources.h"
#include "platform/clock.h"
#include "render/blocks.h"
#include "render/gl.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/texture.h"
#include "res/image.h"
#include "res/resource_pack.h"
#include "rules/game_styles.h"
#include "s/log.h"
#include "settings/options_file.h"
#include "stored/input_event.h"
#include "stored/options.h"

bool restart_requested = false;

namespace {
const char* const kBigFont = "data/font/verdana_50pt_bold_32bit.tga";
}

WORLD::WORLD(Options& opts, ResourcePack& p, const StorageFolders& folders,
             const std::string& startNotice)
    : Sdl_Glm(0, 0, opts.windowWidth, opts.windowHeight, windowTitle(false, false), opts.fullscreen != 0),
      _options(opts),
      _pack(p),
      _storage(folders),
      _startNotice(startNotice),
      _audio(opts, packAudioResources(p, [this] { show_console_now(); })),
      _sky(opts),
      _trail(opts),
      _blob(opts, _sky.sky),
      _recording(opts, *this, folders.recordingFolder) {
  add_to_stages();
  _recording.tell = [this](const std::string& text) {
    if (_resourcesLoaded) _menus.system.message_box(text);
  };
  if (quit_requested) return;
  grab_input(_options.grabInput != 0);
  // A player's own game-controller mappings beside the options recognise pads SDL's own do not know.
  _joysticks.useMappingsFile(_storage.optionsFile.parent_path() / "gamecontrollerdb.txt");
  scanJoysticks(_joysticks, false);
  edge.useJoysticks(&_joysticks);
  // The first frame's GL set-up and loads, and its layout, before it is drawn.
  ready_context();
  lay_out();
}

void WORLD::add_to_stages() {
  // Events. The window first: closing and resizing work whatever else holds the input.
  _windowParticipant.onEvent = [this](const MediaEvent& e) {
    MediaEvent copy = e;
    Sdl_Gl_Window::handle_event(copy);
    // The new size's set-up and the window size kept in the options follow in ready_context, after the events.
    return false;
  };
  _menuParticipant.onEvent = [this](const MediaEvent& e) { return event_menu_system(e); };
  _screensParticipant.onEvent = [this](const MediaEvent& e) { return event_screens(e); };
  _gameParticipant.onEvent = [this](const MediaEvent& e) { return event_game(e); };
  _stages.add(EventStage::Window, _windowParticipant);
  _stages.add(EventStage::MenuSystem, _menuParticipant);
  // (The highscore view joins the HighscoreView stages when it is made, in load_resources.)
  _stages.add(EventStage::Screens, _screensParticipant);
  // The camera keys before the recorder's F12, as the camera keys never stop a key.
  _stages.add(EventStage::HotKeys, _fullscreenKeyParticipant);
  _stages.add(EventStage::HotKeys, _cameraKeysParticipant);
  _stages.add(EventStage::HotKeys, _recording);
  _stages.add(EventStage::Camera, _cameraParticipant);
  _stages.add(EventStage::Game, _gameParticipant);

  // Steps.
  _menuParticipant.onStep = [this](float) { step_menu_system(); };
  _gameParticipant.onStep = [this](float) { step_game(); };
  _screensParticipant.onStep = [this](float dt) { _menus.step_screens(dt); };
  _layoutParticipant.onStep = [this](float) { lay_out(); };
  _stages.add(StepStage::Title, _titleParticipant);
  _stages.add(StepStage::MenuSystem, _menuParticipant);
  _stages.add(StepStage::Game, _gameParticipant);
  _stages.add(StepStage::Audio, _audioParticipant);
  _stages.add(StepStage::Console, _consoleParticipant);
  _stages.add(StepStage::Screens, _screensParticipant);
  _stages.add(StepStage::Camera, _cameraParticipant);
  _stages.add(StepStage::Sky, _sky);
  _stages.add(StepStage::Layout, _layoutParticipant);

  // Draws: they read the WORLD and change nothing.
  const WORLD* self = this;
  _mousePlayParticipant.onDraw = [self](const FrameView&) { self->frame_mouse_play(); };
  _arenaParticipant.onDraw = [self](const FrameView& view) {
    if (view.stage == DrawStage::OpaqueArena)
      self->frame_arena_opaque();
    else
      self->frame_arena();
  };
  _hudParticipant.onDraw = [self](const FrameView&) { self->frame_hud(); };
  // They move in the runner's step; drawing only reads them.
  _popupsParticipant.onDraw = [self](const FrameView&) { draw_popups(self->_bigFont, self->_popups); };
  _menusDrawParticipant.onDraw = [self](const FrameView& view) { self->frame_menus(view); };
  _panelsParticipant.onDraw = [self](const FrameView& view) { self->frame_panels(view); };
  _dialogsParticipant.onDraw = [self](const FrameView&) {
    if (self->_resourcesLoaded) self->_menus.draw_dialogs(self->_builtinFont);
  };
  // What each draw reads, for telling a still picture (frame_needed).
  _arenaParticipant.onFingerprint = [self](const FrameView&, Fingerprint& f) { return self->fingerprint_arena(f); };
  _mousePlayParticipant.onFingerprint = [self](const FrameView&, Fingerprint& f) {
    f.add(self->mouse_plays());
    return !self->mouse_plays();
  };
  _hudParticipant.onFingerprint = [self](const FrameView&, Fingerprint& f) {
    for (const std::vector<HudText>* texts : {&self->_layers.hud, &self->_layers.keys, &self->_layers.notes}) {
      f.add(texts->size());
      for (const HudText& t : *texts) f.add(t.x).add(t.y).add(t.text);
    }
    return true;
  };
  _popupsParticipant.onFingerprint = [self](const FrameView&, Fingerprint&) {
    return self->_popups.timed.empty() && self->_popups.oneFrame.empty();
  };
  _menusDrawParticipant.onFingerprint = [self](const FrameView&, Fingerprint& f) {
    if (self->menus_drawn()) self->_menus.fingerprint_screens_and_tree(f, self->_builtinFont);
    return true;
  };
  _panelsParticipant.onFingerprint = [self](const FrameView&, Fingerprint& f) {
    if (!self->_layers.statistics) return true;
    // Field by field: the record has padding between its fields.
    const GameStatistics& s = self->_runner.session().arena.stats;
    f.add(s.startlevel).add(s.endlevel).add(s.score).add(s.lines).add(s.pieces).add(s.duration).add(s.combos);
    f.add(s.silverSquares).add(s.goldSquares).add(s.bigGoldSquares).add(s.shownScore).add(s.scoreStepTimer);
    f.add(s.startTicks).add(s.piecesInWindow).add(s.windowStart).add(s.currentRate).add(s.rateHistory).add(s.rateIndex);
    f.add(s.pausedTicks).add(s.playSeconds);
    return self->arena_still();
  };
  _dialogsParticipant.onFingerprint = [self](const FrameView&, Fingerprint& f) {
    if (self->_resourcesLoaded) self->_menus.fingerprint_dialogs(f, self->_builtinFont);
    return true;
  };
  _stages.add(DrawStage::OpaqueArena, _arenaParticipant);
  _stages.add(DrawStage::Sky, _sky);
  _stages.add(DrawStage::MousePlay, _mousePlayParticipant);
  _stages.add(DrawStage::BeforeArena, _trail);
  _stages.add(DrawStage::Arena, _arenaParticipant);
  _stages.add(DrawStage::AfterArena, _trail);
  _stages.add(DrawStage::Blob, _blob);
  _stages.add(DrawStage::Overlay2D, _cameraParticipant);
  _stages.add(DrawStage::Overlay2D, _titleParticipant);
  _stages.add(DrawStage::Overlay2D, _consoleParticipant);
  _stages.add(DrawStage::Hud, _hudParticipant);
  _stages.add(DrawStage::Popups, _popupsParticipant);
  _stages.add(DrawStage::Menus, _menusDrawParticipant);
  _stages.add(DrawStage::Panels, _panelsParticipant);
  _stages.add(DrawStage::Dialogs, _dialogsParticipant);
  _stages.add(DrawStage::Capture, _recording);
}

UiSize WORLD::ui_size() const { return uiSize(width, height, _options.fixedUiSize != 0); }

void WORLD::stop_watching_replay() {
  if (_highscores) _highscores->stopWatching();
}

std::string WORLD::window_title() const {
  const GameSession& s = _runner.session();
  const bool replay = _highscores && _highscores->watching();
  return windowTitle(s.paused && !_startMenuMode && !replay, replay);
}

bool WORLD::menu_rate() const { return _menus.screens_active() || highscoresShown(); }

void WORLD::start_demo() {
  _startMenuMode = true;
  _runner.newGame(true, clockMs(), clockMs());
  // The next frame shows the new arena.
  lay_out();
}

WORLD::~WORLD() {
  logInfo("\nworld free'd");
  _camera.reset();
  free_textures();
  release_block_geometry();
}

std::int64_t WORLD::clockMs() const { return static_cast<std::int64_t>(monotonicMs()); }

void WORLD::show_console_now() {
  const std::uint32_t now = monotonicMs();
  if (_consoleShownMs != 0 && now - _consoleShownMs < 50) return;
  // Nothing new to show: the same picture again would cost a clear, a draw and a swap.
  _console.forward();
  if (_console.version() == _consoleShownVersion) return;
  _consoleShownVersion = _console.version();
  _consoleShownMs = now;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  begin_2d();
  const UiSize ui = ui_size();
  _console.lay_out(ui.height);
  in_ui_units(ui, [&] { _console.draw(); });
  end_2d();
  swap_buffers();
}

void WORLD::load_resources() {
  // The log appears on screen from here on, before anything else is loaded.
  build_builtin(_consoleFont);
  // In the 2D layer's units, in which the console is drawn.
  const UiSize ui = ui_size();
  _console.setup(0.3f * static_cast<float>(ui.width), 0.3f * static_cast<float>(ui.height), &_consoleFont);
  _console.mode = consoleMode(_options);
  _console.startCapture();
  if (!_startNotice.empty()) logError("\n", _startNotice);
  logInfo("\nloading fonts:");
  show_console_now();
  build_builtin(_builtinFont);
  glewExperimental = GL_TRUE;
  const GLenum glewStatus = glewInit();
  if (glewStatus != GLEW_OK) logError("\nError: ", reinterpret_cast<const char*>(glewGetErrorString(glewStatus)));
  logInfo("\nStatus: Using GLEW ", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));
  if (!glewIsSupported("GL_ARB_vertex_program")) logError("\nARB_vertex_program extension not found!");
  if (!glewIsSupported("GL_ARB_fragment_program")) logError("\nARB_fragment_program extension not found!");
  if (_options.reflections == 2 && !glewIsSupported("GL_EXT_texture_cube_map")) {
    logError("\nno environment reflections!");
    _options.reflections = 0;
  }
  show_console_now();
  if (_options.textureBlocks && !gameTextures().loaded) load_textures(_pack, _options);
  // The sky loads after the first frame with the arena (load_deferred_step): the first frames show the plain
  // background.
  logInfo("\nloading bigfont..");
  show_console_now();
  {
    std::string descriptor;
    ImageData image;
    if (_pack.readEntryText(std::string(kBigFont) + ".xml", descriptor) && loadImageEntry(_pack, kBigFont, image) &&
        _bigFont.load(descriptor, image.pixels.data(), image.width, image.height, image.bytesPerPixel)) {
      _bigFont.sourcePath = kBigFont;
    } else {
      logError("\ncould not load the big font ", kBigFont);
    }
    // Without the picture the big font draws with the built-in lists.
    build_builtin(_bigFont);
  }
  _menus.setup(*this, _options, &_bigFont, width, height);
  _menus.system.clipboard = &_clipboard;
  // The highscores in the player's data folder (beside the program when run from the build folder), so they are
  // found again whatever folder the game was started from.
  _highscores = std::make_unique<HighscoreView>(_options, _storage.dataFolder, _menus.system, [this] {
    _menus.show_start_menu();
    _title.restart();
  }, _runner);
  _highscores->setFont(&_builtinFont);
  // The menu entry "highscores" hid its menu for the screen: it comes back when the screen closes. After a finished
  // game the demo plays behind the menus again instead of the frozen end of that game.
  _highscores->onClosed = [this] {
    if (_menus.root && _menus.root->active && _menus.screens.visible) _menus.root->active->show(true);
    if (!_startMenuMode && gameFinished(_runner.session())) {
      start_demo();
      place_camera();
    }
  };
  _highscores->screen.nameInput.clipboard = &_clipboard;
  // A watched replay plays over the arena like a game; afterwards the start menu's demo comes back behind the screen.
  _highscores->onWatchStart = [this] {
    _startMenuMode = false;
    place_camera();
    _title.fadeOut = true;
    _menus.hide();
  };
  _highscores->onWatchEnd = [this] {
    start_demo();
    place_camera();
    _menus.show_start_menu();
    _title.restart();
  };
  // The highscore view holds a result for the game-over moment, and the game's replay with it.
  _runner.setResults(_highscores.get());
  _runner.setReplaySink(_highscores.get());
  _stages.add(EventStage::HighscoreView, *_highscores);
  _stages.add(StepStage::HighscoreView, *_highscores);
  // Over the start screens and the menu tree, which it takes the input from while it shows; under the dialogs.
  _stages.add(DrawStage::HighscoreView, *_highscores);
  // The device name field may lack its terminator in a damaged options file.
  const char* device = _options.audioDevice;
  // The sounds and the music load while the first frames show (run_world asks for a step after each frame).
  _audio.initAudioDeferred(std::string(device, std::find(device, device + sizeof(_options.audioDevice), '\0')));
  _resourcesLoaded = true;
}

void WORLD::load_deferred_step() {
  if (_resourcesLoaded && _arenaDrawn && !_skyLoadDone) {
    _skyLoadDone = true;
    // The frames draw the log console themselves now: no extra draws while the faces load.
    _sky.load(_pack, {});
    return;
  }
  _audio.loadNext();
}

void WORLD::start_game(int style, int level, bool startMenuMode) {
  _startMenuMode = startMenuMode;
  _runner.startGame(style, level, startMenuMode, clockMs(), clockMs());
  place_camera();
  if (!startMenuMode) {
    _title.fadeOut = true;
    _menus.hide();
    _menus.screens.resumeFlag = false;
    if (_options.grabInput) grab_input(true);
  }
}

void WORLD::place_camera() {
  if (!_camera) return;
  const Arena& arena = _runner.session().arena;
  const float scale = arenaScale(arena.rows, arena.columns);
  _camera->place(0, 0, 35 * scale, 8, 12, 3);
}

void WORLD::playSound(SoundEffect id, float gain, float delay, int repeats) {
  _audio.playSound(id, gain, delay, repeats);
}

void WORLD::announce(const std::string& text, Vec3f p, float speed, float time) {
  GLdouble wx = 0, wy = 0, wz = 0;
  if (gluProject(p.x, p.y, p.z, _view.modelview, _view.projection, _view.viewport, &wx, &wy, &wz) != GL_TRUE) {
    wx = width / 2.0;
    wy = height / 2.0;
  }
  add_popup(_popups, static_cast<float>(wx), static_cast<float>(wy), 0, speed, text, time, true);
}

void WORLD::pointerText(const std::string& text, int x, int yFromTop) {
  add_popup(_popups, static_cast<float>(x), static_cast<float>(height - yFromTop), 0, 0, text, 0, false);
}
