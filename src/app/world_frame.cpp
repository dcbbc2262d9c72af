// WORLD::draw_frame: the set-up of a frame, then the draw stages, in order. Drawing reads the game: mouse play gets
// its input in the runner's step, with the cell under the pointer found from the view this frame keeps.
#include <cmath>
#include <iterator>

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
#include "tile/generator.h"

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

namespace {
// Where a draw stage draws: in the 3D scene; in the 2D layer, in its own units (ui_size: window pixels up to 720
// lines, a 720-line layout scaled to the window above) or in window pixels; or on the finished frame.
enum class StageSpace { Scene, Ui, Pixels, Frame };
struct StageInFrame {
  DrawStage stage;
  StageSpace space;
};
// The draw stages in the order drawn: the pop-up texts rise from arena points in window pixels; the panels that take
// input come last in the 2D layer, on top of everything; the finished frame is read back by whoever records it.
constexpr StageInFrame kFrameOrder[] = {
    {DrawStage::OpaqueArena, StageSpace::Scene}, {DrawStage::Sky, StageSpace::Scene},
    {DrawStage::MousePlay, StageSpace::Scene},   {DrawStage::BeforeArena, StageSpace::Scene},
    {DrawStage::Arena, StageSpace::Scene},       {DrawStage::AfterArena, StageSpace::Scene},
    {DrawStage::Blob, StageSpace::Scene},        {DrawStage::Overlay2D, StageSpace::Ui},
    {DrawStage::Hud, StageSpace::Ui},            {DrawStage::Popups, StageSpace::Pixels},
    {DrawStage::Menus, StageSpace::Ui},          {DrawStage::HighscoreView, StageSpace::Ui},
    {DrawStage::Panels, StageSpace::Ui},         {DrawStage::Dialogs, StageSpace::Ui},
    {DrawStage::Capture, StageSpace::Frame}};
static_assert(std::size(kFrameOrder) == static_cast<std::size_t>(DrawStage::Count));
bool inLayer2d(StageSpace space) { return space == StageSpace::Ui || space == StageSpace::Pixels; }
}  // namespace

void WORLD::draw_frame() {
  FrameView view;
  view.width = width;
  view.height = height;
  const UiSize ui = ui_size();
  FrameView uiView = view;
  uiView.width = ui.width;
  uiView.height = ui.height;
  const auto viewIn = [&](StageSpace space) { return space == StageSpace::Ui ? uiView : view; };
  // What moves per drawn frame moves before anything is drawn; the draws only read.
  for (const StageInFrame& s : kFrameOrder) _stages.frame_start(s.stage, viewIn(s.space));
  frame_clear();
  frame_view();
  bool in2d = false;
  for (const StageInFrame& s : kFrameOrder) {
    if (inLayer2d(s.space) != in2d) {
      in2d = !in2d;
      if (in2d)
        begin_2d();
      else
        end_2d();
    }
    if (s.space == StageSpace::Ui)
      in_ui_units(ui, [&] { _stages.draw(s.stage, uiView); });
    else
      _stages.draw(s.stage, view);
  }
  if (in2d) end_2d();
  // What the drawing handed on (the recorder's read-back) is dealt with after the frame.
  for (const StageInFrame& s : kFrameOrder) _stages.frame_end(s.stage, viewIn(s.space));
}

// A fresh GL context (the first, or a new window size) needs its defaults, and the first one the one-time loads.
// Run after the events, before anything is drawn with it.
void WORLD::ready_context() {
  if (gl_ready || window == nullptr) return;
  apply_scene_defaults(_options, width, height);
  // Only a size the next start can open with is remembered (a window stretched past the desktop is not), and only
  // the window's: fullscreen keeps the windowed size.
  if (!fullscreen && storableWindowSize(width, height, desktopWidth, desktopHeight)) {
    _options.windowWidth = width;
    _options.windowHeight = height;
  }
  if (!_resourcesLoaded) {
    load_resources();
    apply_scene_defaults(_options, width, height);
  }
  _trail.new_context(width, height);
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
void WORLD::frame_clear() const {
  clear_frame(_sky.shown());
  glLoadIdentity();
  set_light_position();
}

// The view, as lay_out computed it for picking and for projecting pop-up texts (cameraView).
void WORLD::frame_view() const {
  const Arena& arena = _runner.session().arena;
  if (_camera)
    _camera->apply();
  else
    glTranslatef(0, 0, -defaultViewDistance(arena.rows, arena.columns));
}

// The outline of the cell under the pointer, as mouse play last saw it.
void WORLD::frame_mouse_play() const {
  if (!mouse_plays()) return;
  const Arena& arena = _runner.session().arena;
  const MouseHighlight light = mouseHighlight(_runner.mouseState(), arena);
  drawClusterLight(light.cluster, arena.columns, arena.rows);
  drawPieceBorder(light.piece, arena.columns, arena.rows);
  const MouseOutline outline = mouseOutline(_runner.mouseState(), arena);
  if (outline.show)
    drawCellOutline(outline.cell.column, outline.cell.row, arena.columns, arena.rows, _options.showSky != 0,
                    outline.wide, outline.red);
}

// Before the sky: the arena's opaque pieces, so that the sky at the far plane fills only what they leave uncovered.
void WORLD::frame_arena_opaque() const {
  const GameSession& session = _runner.session();
  draw_arena_opaque(session.arena, arenaViewOf(_options, session, _sky.shown(), _billboards));
}

// The rest of the pieces, billboards and markers, between the trail of earlier frames and the trail's capture of
// this one.
void WORLD::frame_arena() const {
  const GameSession& session = _runner.session();
  draw_arena(session.arena, arenaViewOf(_options, session, _sky.shown(), _billboards));
}

// Where the 2D layer draws what the next frame: the menus in front, of the rest only what they leave clear (the
// widgets, the highscore screen and the console lay themselves out in layoutFrame); and the scene's view. Laid out
// after the events and after each step, so that drawing only reads it.
void WORLD::lay_out() {
  const GameSession& session = _runner.session();
  const UiSize ui = ui_size();
  // The menus' area follows the layer's size (a resize, or the option switched in the dialog).
  if (_resourcesLoaded && (ui.width != _menuWidth || ui.height != _menuHeight)) {
    _menus.resize(ui.width, ui.height);
    _menuWidth = ui.width;
    _menuHeight = ui.height;
  }
  FrameLayoutInput in;
  in.width = ui.width;
  in.height = ui.height;
  in.big = &_bigFont;
  in.small = &_builtinFont;
  in.menus = _resourcesLoaded ? &_menus : nullptr;
  in.highscores = _highscores ? &_highscores->screen : nullptr;
  in.stats = &session.arena.stats;
  in.options = &_options;
  in.level = session.arena.level;
  // The pause text stays off the menus: it shows only while they are hidden.
  in.paused = session.paused && !_menus.screens_active();
  in.gameOver = !session.demo && !_startMenuMode && session.arena.gameOver &&
                (session.closing || (_highscores && _highscores->holdingResult()));
  in.over = session.arena.gameOver;
  if (_highscores && _highscores->watching()) in.replay = _highscores->watchedLine();
  if (mouse_plays()) in.hint = mouseHint(_runner.mouseState(), session.arena);
  in.extras = _options.computerSpeed != 0;
  in.title = &_title;
  in.console = &_console;
  in.arenaRows = session.arena.rows;
  in.arenaColumns = session.arena.columns;
  _layers = layoutFrame(in);
  _titleParticipant.shown = _layers.title;
  _consoleParticipant.shown = _layers.console;
  _arenaInLayout = !session.paused && session.arena.rows > 0;
  _view = cameraView(_camera.get(), session.arena.rows, session.arena.columns, width, height);
}

void WORLD::frame_shown() {
  _arenaDrawn = _arenaDrawn || _arenaInLayout;
  _shownPrint = _nextPrint;
  _nextPrint = FramePrint{};  // a frame drawn without asking is compared with nothing
  _eventSinceShown = false;
}


bool WORLD::frame_needed() {
  Fingerprint f;
  // What every stage reads beside its own part: the window, the options, the layout's choices.
  const UiSize ui = ui_size();
  f.add(width).add(height).add(fullscreen).add(ui.width).add(ui.height).add(ui.scale).add(gl_ready);
  f.bytes(&_options, sizeof _options);
  f.add(_startMenuMode).add(_resourcesLoaded).add(_layers.menus).add(_layers.logo).add(_layers.statistics);
  f.add(_layers.title).add(_layers.console);
  FrameView view;
  view.width = width;
  view.height = height;
  FrameView uiView = view;
  uiView.width = ui.width;
  uiView.height = ui.height;
  bool known = true;
  for (const StageInFrame& s : kFrameOrder)
    if (!_stages.fingerprint(s.stage, s.space == StageSpace::Ui ? uiView : view, f)) {
      known = false;
      break;
    }
  _nextPrint = FramePrint{known, f.value()};
  return _eventSinceShown || !known || !_shownPrint.known || _shownPrint.value != _nextPrint.value;
}

bool WORLD::mouse_plays() const {
  const GameSession& session = _runner.session();
  return !_startMenuMode && !session.paused && !session.arena.gameOver;
}

bool WORLD::arena_still() const {
  const GameSession& s = _runner.session();
  if (_startMenuMode || s.demo || !_billboards.items.empty() || !s.arena.effects.empty()) return false;
  if (_highscores && _highscores->watching() && !s.paused) return false;
  return s.paused || gameFinished(s);
}

// The pieces as drawn (their blocks, eased positions and turns) besides the game's state: a second guard behind
// arena_still.
bool WORLD::fingerprint_arena(Fingerprint& f) const {
  if (!arena_still()) return false;
  const GameSession& s = _runner.session();
  const Arena& a = s.arena;
  f.add(s.paused).add(s.running).add(s.closing).add(a.gameOver).add(a.rows).add(a.columns).add(a.level);
  f.add(_sky.shown()).add(a.pieces.size()).add(a.players.size());
  const auto addPiece = [&f](const Piece& p) {
    f.add(p.color).add(p.alpha).add(p.drawPos).add(p.pos).add(p.pivot).add(p.spin).add(p.active).add(p.blocks.size());
    for (const Block& b : p.blocks)
      f.add(b.alive).add(b.dying).add(b.flags).add(b.color).add(b.offset).add(b.alpha).add(b.clearTimer);
  };
  for (const Piece& p : a.pieces) addPiece(p);
  for (const PlayerPiece& p : a.players) {
    addPiece(p);
    f.add(p.grabbed);
  }
  // The players' queues beside the arena, and the single player's preview.
  f.add(a.generators.size());
  for (const PieceGenerator& g : a.generators) {
    f.add(g.scrollOffset).add(g.previewWidth).add(g.previewHeight).add(g.previewSpin).add(g.queue.size());
    for (const PlayerPiece& q : g.queue) addPiece(q);
  }
  return true;
}

// The head-up texts over the scene.
void WORLD::frame_hud() const {
  draw_hud(_bigFont, _layers.hud);
  draw_texts(_builtinFont, _layers.keys);
  draw_texts(_builtinFont, _layers.notes);
  if (_layers.logo) draw_logo(gameTextures().names[kTexLogo]);
}

// The start screens and the menu tree, where the layout leaves them room.
void WORLD::frame_menus(const FrameView& view) const {
  if (!menus_drawn()) return;
  _menus.draw_screens(view.width, view.height);
  _menus.draw_tree(_builtinFont, view.width, view.height);
}

void WORLD::frame_panels(const FrameView& view) const {
  if (_layers.statistics)
    draw_statistics_panel(_bigFont, _builtinFont, _runner.session().arena.stats, _options, view.width, view.height);
}
