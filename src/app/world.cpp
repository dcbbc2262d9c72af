#include "app/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "audio/pack_resources.h"
#include "fx/physics_dt.h"
#include "input/bindings.h"
#include "input/game_input.h"
#include "platform/clock.h"
#include "platform/file_sync.h"
#include "render/blocks.h"
#include "render/gl.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/texture.h"
#include "res/image.h"
#include "res/resource_pack.h"
#include "rules/game_styles.h"
#include "s/log.h"
#include "settings/options.h"
#include "settings/options_file.h"

bool restart_requested = false;
const char* const kSiteLabel = "cubelune";

namespace {
const char* const kBigFont = "data/font/verdana_50pt_bold_32bit.tga";
}

WORLD::WORLD(Options& opts, ResourcePack& p, const std::string& exe)
    : Sdl_Glm(0, 0, opts.windowWidth, opts.windowHeight, "", opts.fullscreen != 0),
      options(opts),
      pack(p),
      executable_path(exe),
      audio(opts, packAudioResources(p, [this] { show_console_now(); })) {
  session.options = &options;
  session.events = this;
  session.billboards = &billboards;
  if (quit_requested) return;
  grab_input(options.grabInput != 0);
  scanJoysticks(joysticks, false);
  edge.useJoysticks(&joysticks);
  screens.visible = true;
}

WORLD::~WORLD() {
  logInfo("\nworld free'd");
  camera.reset();
  free_textures();
  release_block_geometry();
}

std::int64_t WORLD::clockMs() const { return static_cast<std::int64_t>(monotonicMs()); }

void WORLD::show_console_now() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  begin_2d();
  console.draw(width, height);
  end_2d();
  swap_buffers();
}

void WORLD::load_resources() {
  // The log appears on screen from here on, before anything else is loaded.
  build_builtin(consoleFont);
  console.setup(0.3f * static_cast<float>(width), 0.3f * static_cast<float>(height), &consoleFont);
  console.startCapture();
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
  ScreenActions actions;
  actions.startGame = [this](int style, int level, bool demo) { start_game(style, level, demo); };
  actions.resumeGame = [this]() {
    resumeGame(session, clockMs());
    if (options.grabInput) grab_input(true);
  };
  actions.quit = [this]() { quit_requested = true; };
  actions.playSound = [this](int effect) { playSound(static_cast<SoundEffect>(effect), 1.0f); };
  actions.optionsText = [this]() { return options_text(); };
  actions.controlsText = [this]() { return controls_text(); };
  screens.setup(&options, &bigFont, width, height, std::move(actions));
  // The device name field may lack its terminator in a damaged options file.
  const char* device = options.audioDevice;
  audio.initAudio(std::string(device, std::find(device, device + sizeof(options.audioDevice), '\0')));
  resources_loaded = true;
}

std::string WORLD::options_text() const {
  std::ostringstream s;
  s << "The options dialog is not part of\nthis version. Current settings:\n"
    << "window: " << width << " x " << height << (options.fullscreen ? " fullscreen" : "") << "\n"
    << "hog CPU (max fps): " << (options.hogCpu ? "on" : "off") << "\n"
    << "fixed time step: " << (options.fixedTimeStep ? "on" : "off") << "\n"
    << "texture: " << (options.textureBlocks ? "on" : "off") << "\n"
    << "visual fx: " << (options.specialEffects ? "on" : "off") << "\n"
    << "They are kept in\n" << optionsPathFor(executable_path).filename().string();
  return s.str();
}

std::string WORLD::controls_text() const {
  std::ostringstream s;
  s << "Player 1 keys:\n";
  const PlayerSettings& p = options.playerSettings[0];
  for (int a = 0; a < kGameActionCount; ++a) {
    const std::string name = gameActionName(a);
    if (name.empty()) continue;
    s << name << ": " << describeInput(p.bindings[a]) << "\n";
  }
  s << "pause: " << describeInput(options.pauseKey);
  return s.str();
}

void WORLD::start_game(int style, int level, bool startMenuMode) {
  start_menu_mode = startMenuMode;
  startGame(session, style, level, startMenuMode, clockMs(), clockMs());
  if (camera) {
    const float scale = arenaScale(session.arena.rows, session.arena.columns);
    camera->place(0, 0, 35 * scale, 8, 12, 3);
  }
  if (!startMenuMode) {
    title.fadeOut = true;
    screens.hide();
    screens.resumeFlag = false;
    if (options.grabInput) grab_input(true);
  }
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

void WORLD::physics_step() {
  title.step(physics_dt);
  if (game_running) {
    const std::int64_t now = clockMs();
    stepGame(session, now, now);
  }
  audio.updateMusic();
  audio.updateSounds();
  // A finished game hands the screen back to the start menu.
  if (!start_menu_mode && !screens.visible && gameFinished(session)) {
    screens.showStartMenu();
    title.restart();
  }
  billboards_tick(billboards, physics_dt);
  console.fade(physics_dt);
  screens.step(physics_dt);
  if (camera) camera->tick(physics_dt);
}

void WORLD::game_event(MediaEvent& e) {
  // After game over Escape leads back to the start menu (nothing else would).
  if (!session.running || session.arena.gameOver) {
    if (e.type == media_event::KeyDown && e.key.keysym.sym == keys::Escape) screens.showStartMenu();
    return;
  }
  const InputEvent in = inputFromEvent(e);
  if (e.type == media_event::KeyDown && e.key.keysym.sym == keys::Escape) {
    if (session.paused) {
      resumeGame(session, clockMs());
      if (options.grabInput) grab_input(true);
    } else {
      pauseGame(session, clockMs());
      grab_input(false);
      screens.showForResume();
    }
    return;
  }
  if (e.type == media_event::KeyDown && (e.key.keysym.sym == keys::Pause || isPauseEvent(options, in))) {
    togglePause(session, clockMs());
    if (session.paused) grab_input(false);
    else if (options.grabInput) grab_input(true);
    return;
  }
  if (session.paused || options.gameStyle == static_cast<int>(enum_game_style::MouseOMania)) return;
  const int players = std::min<int>(options.players, static_cast<int>(session.arena.players.size()));
  for (int p = 0; p < players; ++p) routeGameEvent(session.arena, e, p);
}

MousePointer WORLD::pointer_at(int x, int yFromTop) const {
  MousePointer p;
  p.x = x;
  p.y = yFromTop;
  CellPick cell{};
  if (cellAtWindowPoint(x, yFromTop, lastModelview, lastProjection, lastViewport, session.arena.columns,
                        session.arena.rows, cell))
    p.cell = GridPoint{cell.column, cell.row};
  return p;
}

void WORLD::queue_mouse_event(const MediaEvent& e) {
  MouseEvent m;
  if (e.type == media_event::MouseMotion) {
    m.type = MouseEventType::Motion;
    m.leftHeld = (e.motion.state & media_event::buttonMask(media_event::ButtonLeft)) != 0;
    m.pointer = pointer_at(e.motion.x, e.motion.y);
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    m.type = e.type == media_event::MouseButtonDown ? MouseEventType::ButtonDown : MouseEventType::ButtonUp;
    switch (e.button.button) {
      case media_event::ButtonLeft: m.button = MouseButton::Left; break;
      case media_event::ButtonMiddle: m.button = MouseButton::Middle; break;
      case media_event::ButtonRight: m.button = MouseButton::Right; break;
      case media_event::ButtonWheelUp: m.button = MouseButton::WheelUp; break;
      case media_event::ButtonWheelDown: m.button = MouseButton::WheelDown; break;
      default: return;
    }
    m.pointer = pointer_at(e.button.x, e.button.y);
  } else {
    return;
  }
  // A burst of motion between two frames is bounded: keep the list from growing without end.
  if (mouseEvents.size() < 4096) mouseEvents.push_back(m);
}

void WORLD::handle_event(MediaEvent& e) {
  // 1. The window sees the event with y counted upwards (as drawn).
  const int y = flip_y(e);
  Sdl_Gl_Window::handle_event(e);
  MediaEvent flipped = e;
  restore_y(e, y);
  // 3. The screens keep it for their next draw.
  if (screens.visible) screens.record(flipped);
  // 4. Camera hot keys.
  if (e.type == media_event::KeyDown) {
    const std::uint32_t k = e.key.keysym.sym;
    if (k >= keys::F1 && k <= keys::F1 + 2) {
      if (k == keys::F1)
        camera = std::make_shared<Camera_FPS>();
      else if (k == keys::F1 + 1)
        camera = std::make_shared<Camera_BorderPush>();
      else
        camera = std::make_shared<Camera_base>();
      camera->place(0, 0, 21 * arenaScale(session.arena.rows, session.arena.columns), 8, 12, 3);
    } else if (k == keys::F1 + 3) {
      camera.reset();
    }
  }
  // 5. The camera.
  if (camera) {
    if (e.type == media_event::KeyDown || e.type == media_event::KeyUp)
      camera->on_key(static_cast<int>(e.key.keysym.sym), e.type == media_event::KeyDown);
    else if (e.type == media_event::MouseMotion)
      camera->on_motion(e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel, width, height);
  }
  // 6. The screens own the input while they show.
  if (!screens.visible) {
    // 7.
    if (e.type == media_event::Quit) quit_requested = true;
    if (e.type == media_event::KeyDown && e.key.keysym.sym != 0) mouseKeyPressed(mouse);
    // 8.
    if (!start_menu_mode) game_event(e);
  }
  // 9. The pointer for picking; mouse play sees every mouse event, in order.
  if (!screens.visible && !start_menu_mode) queue_mouse_event(e);
  if (e.type == media_event::MouseMotion) {
    pointerX = e.motion.x;
    pointerY = e.motion.y;
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    pointerX = e.button.x;
    pointerY = e.button.y;
  }
}

void WORLD::draw_frame() {
  const std::uint32_t now = monotonicMs();
  const float frameDt = lastFrameMs == 0 ? 0.0f : static_cast<float>(now - lastFrameMs) * 0.001f;
  lastFrameMs = now;
  // A. GL state for a new context (first frame, or after a resize).
  if (!gl_ready) {
    apply_scene_defaults(options, width, height);
    options.windowWidth = width;
    options.windowHeight = height;
    if (!resources_loaded) {
      load_resources();
      apply_scene_defaults(options, width, height);
    }
    gl_ready = true;
  }
  // B.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  set_light_position();
  // C. The pick ray in eye space.
  if (options.grabInput)
    pickRay = updatePickRay(width / 2, height / 2);
  else
    pickRay = updatePickRay(pointerX, pointerY);
  // D. View.
  const Arena& arena = session.arena;
  if (camera)
    camera->apply();
  else
    glTranslatef(0, 0, -defaultViewDistance(arena.rows, arena.columns));
  glGetDoublev(GL_MODELVIEW_MATRIX, lastModelview);
  glGetDoublev(GL_PROJECTION_MATRIX, lastProjection);
  glGetIntegerv(GL_VIEWPORT, lastViewport);
  // F. Mouse play with the events since the last frame, then the outline of the cell under the pointer.
  if (!start_menu_mode && !session.paused && !session.arena.gameOver) {
    MouseFrame frame;
    frame.events = mouseEvents;
    // The pointer now, through the frame's pick ray (step C) brought into the arena's frame.
    frame.pointer.x = options.grabInput ? width / 2 : pointerX;
    frame.pointer.y = options.grabInput ? height / 2 : pointerY;
    float mv[16], hit[3];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    if (pickArenaPlane(pickRay, mv, hit)) {
      const CellPick c = cellUnder(hit, arena.columns, arena.rows);
      frame.pointer.cell = GridPoint{c.column, c.row};
    }
    frame.popups = &popups;
    frame.windowHeight = height;
    updateMousePlay(mouse, session.arena, frame);
    const MouseOutline outline = mouseOutline(mouse, session.arena);
    if (outline.show)
      drawCellOutline(outline.cell.column, outline.cell.row, arena.columns, arena.rows, options.showSky != 0,
                      outline.wide, outline.red);
  }
  mouseEvents.clear();
  // G. The arena.
  ArenaView view;
  view.options = &options;
  view.players = options.players;
  view.gameStyle = options.gameStyle;
  view.paused = session.paused;
  draw_arena(session.arena, view);
  arenaDrawn = arenaDrawn || (!session.paused && session.arena.rows > 0);
  // I..K. The 2D layer.
  begin_2d();
  if (camera) camera->draw_overlay(width, height);
  if (options.computerSpeed != 0) {
    title.draw(width, height);
    console.draw(width, height);
  } else {
    // Not shown, but still passed on: the collected log would otherwise grow for the whole WORLD and never reach
    // the terminal.
    console.forward();
  }
  draw_hud(bigFont, arena.stats, arena.level, session.paused, width, height);
  draw_popups(bigFont, popups, frameDt);
  if (options.computerSpeed != 0) draw_logo(gameTextures().names[kTexLogo]);
  if (screens.active()) screens.draw(width, height);
  if (options.computerSpeed != 0) draw_statistics_panel(bigFont, builtinFont, arena.stats, options, width, height);
  end_2d();
}

bool run_world(Options& options, ResourcePack& pack, const std::string& executablePath) {
  logInfo("\ntrying to initialize SDL and opengl..");
  WORLD* world = new WORLD(options, pack, executablePath);
  // Without video there is no GL context: the WORLD runs no frames.
  if (!world->quit_requested) {
    world->draw_frame();
    world->swap_buffers();
  }
  world->start_menu_mode = true;
  world->session.demo = true;
  newGame(world->session, world->clockMs(), world->clockMs());
  world->session.demo = true;

  HiResTimer timer;
  FrameTiming timing;
  std::uint32_t captionStamp = monotonicMs();
  timing.start(static_cast<float>(timer.readMs() * 0.001));
  int frames = 0, steps = 0;
  bool firstArenaFrameLogged = false;
  if (!world->quit_requested) {
    while (!restart_requested) {
      const FrameTiming::Frame f = timing.begin(static_cast<float>(timer.readMs() * 0.001), options.fixedTimeStep != 0);
      if (f.clamped) logError("\nwarning: framerate below 5 fps!");
      physics_dt = f.stepLength;
      world->poll_events();
      while (timing.takeStep(physics_dt)) {
        world->poll_events();
        world->physics_step();
        ++steps;
      }
      world->draw_frame();
      world->swap_buffers();
      if (world->arenaDrawn && !firstArenaFrameLogged) {
        // For the start-up benchmark: when the first frame with the arena was on screen (wall clock, and since the
        // process started).
        firstArenaFrameLogged = true;
        const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
        logInfo("\nfirst frame with the arena at ", wall, " (", monotonicMs(), " ms after start)");
      }
      if (!options.hogCpu) SDL_Delay(10);
      ++frames;
      const std::uint32_t nowMs = monotonicMs();
      if (captionDue(nowMs, captionStamp)) {
        captionStamp = nowMs;
        world->set_caption(captionText(kSiteLabel, frames, steps, static_cast<int>(world->billboards.items.size())));
        frames = steps = 0;
      }
      if (world->quit_requested) break;
    }
  }
  saveOptions(options, optionsPathFor(executablePath), syncFileToDisk);
  const bool hadVideo = world->window != nullptr;
  delete world;
  return hadVideo;
}
