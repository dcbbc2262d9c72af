// WORLD::draw_frame: the set-up of a frame, then the draw stages, in order. Drawing reads the game: mouse play gets
// its input in the runner's step, with the cell under the pointer found from the view this frame keeps.
#include <cmath>

#include "app/world.h"
#include "fx/physics_dt.h"
#include "platform/clock.h"
#include "render/blocks.h"
#include "render/gl.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/texture.h"
#include "settings/window_geometry.h"
#include "stored/options.h"

namespace {
// What the arena's drawing needs of this frame.
ArenaView arenaViewOf(const Options& options, const GameSession& session, bool skyShown,
                      const BillboardList& billboards) {
  ArenaView arenaView;
  arenaView.options = &options;
  arenaView.players = options.players;
  arenaView.gameStyle = options.gameStyle;
  arenaView.paused = session.paused;
  arenaView.skyDrawn = skyShown;
  // The trail's overlay lies between the sky and the arena, so with it the sky comes first.
  arenaView.skyAfterOpaque = skyShown && !options.motionBlur;
  arenaView.billboards = &billboards;
  return arenaView;
}
}  // namespace

void WORLD::draw_frame() {
  const std::uint32_t now = monotonicMs();
  FrameView view;
  view.frameDt = lastFrameMs == 0 ? 0.0f : static_cast<float>(now - lastFrameMs) * 0.001f;
  lastFrameMs = now;
  frame_context();
  frame_clear();
  frame_view();
  view.width = width;
  view.height = height;
  frame_sky(view);
  frame_mouse_play(view);
  frame_arena(view);
  frame_blob(view);
  // The 2D layer is laid out and drawn in its own units (ui_size): window pixels up to 720 lines, a 720-line layout
  // scaled to the window above. The pop-up texts rise from arena points in window pixels.
  const UiSize ui = ui_size();
  FrameView uiView = view;
  uiView.width = ui.width;
  uiView.height = ui.height;
  frame_layers(ui);
  begin_2d();
  in_ui_units(ui, [&] {
    frame_overlay_2d(uiView);
    frame_hud(uiView);
  });
  frame_popups();
  in_ui_units(ui, [&] { frame_panels(uiView); });
  end_2d();
  frame_capture(view);
}

// A fresh GL context (first frame, or after a resize) needs its defaults, and the first one the one-time loads.
void WORLD::frame_context() {
  if (gl_ready) return;
  apply_scene_defaults(options, width, height);
  // Only a size the next start can open with is remembered (a window stretched past the desktop is not), and only
  // the window's: fullscreen keeps the windowed size.
  if (!fullscreen && storableWindowSize(width, height, desktopWidth, desktopHeight)) {
    options.windowWidth = width;
    options.windowHeight = height;
  }
  if (!resources_loaded) {
    load_resources();
    apply_scene_defaults(options, width, height);
  }
  trail.new_context(width, height);
  gl_ready = true;
}

void WORLD::in_ui_units(const UiSize& ui, const std::function<void()>& draw) {
  if (ui.scale == 1.0f) {  // the pixel sizes: drawn exactly as without a layer
    draw();
    return;
  }
  glPushMatrix();
  glScalef(ui.scale, ui.scale, 1.0f);
  draw();
  glPopMatrix();
}

// A clean frame with the light fixed in eye space.
void WORLD::frame_clear() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  set_light_position();
}

// The view; its matrices are kept for picking and for projecting pop-up texts until the next frame.
void WORLD::frame_view() {
  const Arena& arena = runner.session().arena;
  if (camera)
    camera->apply();
  else
    glTranslatef(0, 0, -defaultViewDistance(arena.rows, arena.columns));
  glGetDoublev(GL_MODELVIEW_MATRIX, lastModelview);
  glGetDoublev(GL_PROJECTION_MATRIX, lastProjection);
  glGetIntegerv(GL_VIEWPORT, lastViewport);
}

// Behind everything else, at the far plane: the arena's opaque pieces come first, so the sky fills only what they
// leave uncovered.
void WORLD::frame_sky(const FrameView& view) {
  draw_arena_opaque(runner.session().arena, arenaViewOf(options, runner.session(), sky.shown(), billboards));
  stages.draw(DrawStage::Sky, view);
}

// The outline of the cell under the pointer, as mouse play last saw it.
void WORLD::frame_mouse_play(const FrameView& view) {
  const GameSession& session = runner.session();
  const Arena& arena = session.arena;
  const bool mousePlays = !start_menu_mode && !session.paused && !arena.gameOver;
  if (mousePlays) {
    const MouseOutline outline = mouseOutline(runner.mouseState(), arena);
    if (outline.show)
      drawCellOutline(outline.cell.column, outline.cell.row, arena.columns, arena.rows, options.showSky != 0,
                      outline.wide, outline.red);
  }
  stages.draw(DrawStage::MousePlay, view);
}

// The arena between the trail of earlier frames and the trail's capture of this one.
void WORLD::frame_arena(const FrameView& view) {
  stages.draw(DrawStage::BeforeArena, view);
  const GameSession& session = runner.session();
  draw_arena(session.arena, arenaViewOf(options, session, sky.shown(), billboards));
  arenaDrawn = arenaDrawn || (!session.paused && session.arena.rows > 0);
  stages.draw(DrawStage::Arena, view);
  stages.draw(DrawStage::AfterArena, view);
}

// In front of the arena, after it, so that it reflects a finished scene.
void WORLD::frame_blob(const FrameView& view) { stages.draw(DrawStage::Blob, view); }

// Where the 2D layer draws what this frame: the menus in front, of the rest only what they leave clear.
void WORLD::frame_layers(const UiSize& ui) {
  const GameSession& session = runner.session();
  // The menus' area follows the layer's size (a resize, or the option switched in the dialog).
  if (ui.width != _menuWidth || ui.height != _menuHeight) {
    menus.resize(ui.width, ui.height);
    _menuWidth = ui.width;
    _menuHeight = ui.height;
  }
  FrameLayoutInput in;
  in.width = ui.width;
  in.height = ui.height;
  in.big = &bigFont;
  in.small = &builtinFont;
  in.menus = resources_loaded ? &menus : nullptr;
  in.highscores = highscores ? &highscores->screen : nullptr;
  in.stats = &session.arena.stats;
  in.options = &options;
  in.level = session.arena.level;
  // The pause text stays off the menus: it shows only while they are hidden.
  in.paused = session.paused && !menus.screens_active();
  in.gameOver = !session.demo && !start_menu_mode && session.arena.gameOver &&
                (session.closing || (highscores && highscores->holdingResult()));
  in.extras = options.computerSpeed != 0;
  in.title = &title;
  in.console = &console;
  in.arenaRows = session.arena.rows;
  in.arenaColumns = session.arena.columns;
  _layers = layoutFrame(in);
  titleSlot.shown = _layers.title;
  consoleSlot.shown = _layers.console;
}

// The 2D layer's back: camera overlay, and the title and log behind the start menu's demo.
void WORLD::frame_overlay_2d(const FrameView& view) { stages.draw(DrawStage::Overlay2D, view); }

// The head-up texts over the scene.
void WORLD::frame_hud(const FrameView& view) {
  draw_hud(bigFont, _layers.hud);
  draw_texts(builtinFont, _layers.keys);
  if (_layers.logo) draw_logo(gameTextures().names[kTexLogo]);
  stages.draw(DrawStage::Hud, view);
}

// Pop-ups over the head-up texts, in window pixels: they rise from points of the arena.
void WORLD::frame_popups() {
  // They move in the runner's step; drawing only reads them.
  draw_popups(bigFont, popups);
}

// Panels that take input are drawn last, on top of everything.
void WORLD::frame_panels(const FrameView& view) {
  stages.draw(DrawStage::Panels, view);
  if (resources_loaded && _layers.menus) {
    menus.draw_screens(view.width, view.height);
    menus.draw_tree(builtinFont, view.width, view.height);
  }
  stages.draw(DrawStage::Menus, view);
  if (_layers.statistics)
    draw_statistics_panel(bigFont, builtinFont, runner.session().arena.stats, options, view.width, view.height);
  // The dialogs over everything: they hold the input while open.
  if (resources_loaded) menus.draw_dialogs(builtinFont);
}

// The finished frame, read back by whoever records it.
void WORLD::frame_capture(const FrameView& view) { stages.draw(DrawStage::Capture, view); }
