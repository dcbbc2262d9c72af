#include "app/world.h"

#include <algorithm>

#include "audio/pack_resources.h"
#include "platform/clock.h"
#include "render/blocks.h"
#include "render/gl.h"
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
const char* const kSiteLabel = "cubelune";

namespace {
const char* const kBigFont = "data/font/verdana_50pt_bold_32bit.tga";
}

WORLD::WORLD(Options& opts, ResourcePack& p, const std::string& exe, const StorageFolders& folders)
    : Sdl_Glm(0, 0, opts.windowWidth, opts.windowHeight, "", opts.fullscreen != 0),
      options(opts),
      pack(p),
      executablePath(exe),
      storage(folders),
      audio(opts, packAudioResources(p, [this] { show_console_now(); })),
      sky(opts),
      trail(opts),
      blob(opts, sky.sky),
      recording(opts, *this, folders.recordingFolder) {
  // The camera keys before the recorder's F12, as the camera keys never stop a key.
  stages.add(EventStage::HotKeys, fullscreenKeySlot);
  stages.add(EventStage::HotKeys, cameraKeysSlot);
  stages.add(EventStage::HotKeys, recording);
  stages.add(EventStage::Camera, cameraSlot);
  stages.add(StepStage::Title, titleSlot);
  stages.add(StepStage::Audio, audioSlot);
  stages.add(StepStage::Console, consoleSlot);
  stages.add(StepStage::Camera, cameraSlot);
  stages.add(StepStage::Sky, sky);
  stages.add(DrawStage::Sky, sky);
  stages.add(DrawStage::BeforeArena, trail);
  stages.add(DrawStage::AfterArena, trail);
  stages.add(DrawStage::Blob, blob);
  stages.add(DrawStage::Overlay2D, cameraSlot);
  stages.add(DrawStage::Overlay2D, titleSlot);
  stages.add(DrawStage::Overlay2D, consoleSlot);
  stages.add(DrawStage::Capture, recording);
  recording.tell = [this](const std::string& text) {
    if (resources_loaded) menus.system.message_box(text);
  };
  if (quit_requested) return;
  grab_input(options.grabInput != 0);
  scanJoysticks(joysticks, false);
  edge.useJoysticks(&joysticks);
}

WORLD::~WORLD() {
  logInfo("\nworld free'd");
  camera.reset();
  free_textures();
  release_block_geometry();
}

std::int64_t WORLD::clockMs() const { return static_cast<std::int64_t>(monotonicMs()); }

void WORLD::show_console_now() {
  const std::uint32_t now = monotonicMs();
  if (_consoleShownMs != 0 && now - _consoleShownMs < 50) return;
  // Nothing new to show: the same picture again would cost a clear, a draw and a swap.
  console.forward();
  if (console.version() == _consoleShownVersion) return;
  _consoleShownVersion = console.version();
  _consoleShownMs = now;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  begin_2d();
  const UiSize ui = ui_size();
  in_ui_units(ui, [&] { console.draw(ui.width, ui.height); });
  end_2d();
  swap_buffers();
}

void WORLD::load_resources() {
  // The log appears on screen from here on, before anything else is loaded.
  build_builtin(consoleFont);
  // In the 2D layer's units, in which the console is drawn.
  const UiSize ui = ui_size();
  console.setup(0.3f * static_cast<float>(ui.width), 0.3f * static_cast<float>(ui.height), &consoleFont);
  console.mode = consoleMode(options);
  console.startCapture();
  if (!start_notice.empty()) logError("\n", start_notice);
  logInfo("\nloading fonts:");
  show_console_now();
  build_builtin(builtinFont);
  glewExperimental = GL_TRUE;
  const GLenum glewStatus = glewInit();
  if (glewStatus != GLEW_OK) logError("\nError: ", reinterpret_cast<const char*>(glewGetErrorString(glewStatus)));
  logInfo("\nStatus: Using GLEW ", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));
  if (!glewIsSupported("GL_ARB_vertex_program")) logError("\nARB_vertex_program extension not found!");
  if (!glewIsSupported("GL_ARB_fragment_program")) logError("\nARB_fragment_program extension not found!");
  if (options.reflections == 2 && !glewIsSupported("GL_EXT_texture_cube_map")) {
    logError("\nno environment reflections!");
    options.reflections = 0;
  }
  show_console_now();
  if (options.textureBlocks && !gameTextures().loaded) load_textures(pack, options);
  // The sky loads after the first frame with the arena (load_deferred_step): the first frames show the plain
  // background.
  logInfo("\nloading bigfont..");
  show_console_now();
  {
    std::string descriptor;
    ImageData image;
    if (pack.readEntryText(std::string(kBigFont) + ".xml", descriptor) && loadImageEntry(pack, kBigFont, image) &&
        bigFont.load(descriptor, image.pixels.data(), image.width, image.height, image.bytesPerPixel)) {
      bigFont.sourcePath = kBigFont;
    } else {
      logError("\ncould not load the big font ", kBigFont);
    }
    // Without the picture the big font draws with the built-in lists.
    build_builtin(bigFont);
  }
  menus.setup(*this, options, &bigFont, width, height);
  menus.system.clipboard = &clipboard;
  // The highscores in the player's data folder (beside the program when run from the build folder), so they are
  // found again whatever folder the game was started from.
  highscores = std::make_unique<HighscoreView>(options, storage.dataFolder, menus.system, [this] {
    menus.show_start_menu();
    title.restart();
  }, runner);
  highscores->setFont(&builtinFont);
  // The menu entry "highscores" hid its menu for the screen: it comes back when the screen closes.
  highscores->onClosed = [this] {
    if (menus.root && menus.root->active && menus.screens.visible) menus.root->active->show(true);
  };
  highscores->screen.nameInput.clipboard = &clipboard;
  // A watched replay plays over the arena like a game; afterwards the start menu's demo comes back behind the screen.
  highscores->onWatchStart = [this] {
    start_menu_mode = false;
    place_camera();
    title.fadeOut = true;
    menus.hide();
  };
  highscores->onWatchEnd = [this] {
    start_menu_mode = true;
    runner.newGame(true, clockMs(), clockMs());
    place_camera();
    menus.show_start_menu();
    title.restart();
  };
  // The highscore view holds a result for the game-over moment, and the game's replay with it.
  runner.setResults(highscores.get());
  runner.setReplaySink(highscores.get());
  stages.add(EventStage::HighscoreView, *highscores);
  stages.add(StepStage::HighscoreView, *highscores);
  // Over the start screens and the menu tree, which it takes the input from while it shows; under the dialogs.
  stages.add(DrawStage::Menus, *highscores);
  // The device name field may lack its terminator in a damaged options file.
  const char* device = options.audioDevice;
  // The sounds and the music load while the first frames show (run_world asks for a step after each frame).
  audio.initAudioDeferred(std::string(device, std::find(device, device + sizeof(options.audioDevice), '\0')));
  resources_loaded = true;
}

void WORLD::load_deferred_step() {
  if (resources_loaded && arenaDrawn && !_skyLoadDone) {
    _skyLoadDone = true;
    // The frames draw the log console themselves now: no extra draws while the faces load.
    sky.load(pack, {});
    return;
  }
  audio.loadNext();
}

void WORLD::start_game(int style, int level, bool startMenuMode) {
  start_menu_mode = startMenuMode;
  runner.startGame(style, level, startMenuMode, clockMs(), clockMs());
  place_camera();
  if (!startMenuMode) {
    title.fadeOut = true;
    menus.hide();
    menus.screens.resumeFlag = false;
    if (options.grabInput) grab_input(true);
  }
}

void WORLD::place_camera() {
  if (!camera) return;
  const Arena& arena = runner.session().arena;
  const float scale = arenaScale(arena.rows, arena.columns);
  camera->place(0, 0, 35 * scale, 8, 12, 3);
}

void WORLD::playSound(SoundEffect id, float gain, float delay, int repeats) {
  audio.playSound(id, gain, delay, repeats);
}

void WORLD::announce(const std::string& text, Vec3f p, float speed, float time) {
  GLdouble wx = 0, wy = 0, wz = 0;
  if (gluProject(p.x, p.y, p.z, lastModelview, lastProjection, lastViewport, &wx, &wy, &wz) != GL_TRUE) {
    wx = width / 2.0;
    wy = height / 2.0;
  }
  add_popup(popups, static_cast<float>(wx), static_cast<float>(wy), 0, speed, text, time, true);
}

void WORLD::pointerText(const std::string& text, int x, int yFromTop) {
  add_popup(popups, static_cast<float>(x), static_cast<float>(height - yFromTop), 0, 0, text, 0, false);
}
