// Draws fixed ASCII arenas (one of them in front of the sky box), the log console and the head-up display offscreen
// and writes each picture as a PPM, so that two builds can be compared pixel by pixel after a change to the drawing
// code:
//   render_fixture PACKED_EXECUTABLE OUTPUT_DIR
// or draws every arena FRAMES times at 1280 x 720 and prints, per arena, the CPU time (all threads, the GL driver's
// included) and the wall time of one frame, so that two builds can be timed on the very same pictures (CASE: only
// the arena of that name):
//   render_fixture PACKED_EXECUTABLE --time FRAMES [CASE]
// It uses only the drawing calls the game makes (draw_arena, the fonts, the console, draw_hud), with the textures
// from the pack of the given program. Run it under Xvfb or with SDL_VIDEODRIVER=offscreen. The file compiles against
// older builds of the game too (bench/window/fixture_cost.sh builds it there), so it calls nothing newer than they have.
#include <SDL.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arena_fixture.h"
#include "render/blocks.h"
#include "render/camera.h"
#include "render/font.h"
#include "render/gl.h"
#include "render/hud.h"
#include "render/log_console.h"
#include "render/scene.h"
#include "render/texture.h"
#include "res/image.h"
#include "res/resource_pack.h"

// Builds without the sky box (the file still compiles there) draw no "sky" picture.
#if __has_include("render/sky.h")
#include "render/sky.h"
#define FIXTURE_HAS_SKY 1
#else
#define FIXTURE_HAS_SKY 0
#endif

namespace {

constexpr int kWidth = 640, kHeight = 480;        // the pictures
constexpr int kTimedWidth = 1280, kTimedHeight = 720;  // the timed frames

struct Case {
  const char* name;
  int gameStyle;
  int renderMode;
  std::vector<std::string> rows;
  bool sky = false;  // the sky box behind the arena, the arena's background a tint over it
};

// A wide arena stacked high, as a three-player game looks late on: single blocks in all colours with a few holes,
// joined pieces among them, and a falling piece above.
std::vector<std::string> busyRows() {
  constexpr int kColumns = 24, kRows = 20, kStacked = 13;
  static_assert(kStacked <= 26, "a joined pair a row, one letter each");
  std::vector<std::string> rows(kRows, std::string(kColumns, '.'));
  for (int r = 0; r < kStacked; ++r) {
    std::string& row = rows[static_cast<std::size_t>(kRows - 1 - r)];
    for (int c = 0; c < kColumns; ++c) {
      if ((c * 7 + r * 11) % 13 == 0) continue;  // a hole
      row[static_cast<std::size_t>(c)] = static_cast<char>('1' + (c * 5 + r * 3) % 7);
    }
    // One joined pair of blocks a row.
    const auto c = static_cast<std::size_t>((r * 5) % (kColumns - 1));
    row[c] = row[c + 1] = static_cast<char>('A' + r);
  }
  rows[2].replace(10, 3, "aaa");
  rows[3][10] = 'a';
  return rows;
}

// Settled stacks in every colour, joined and single blocks, an unsettled piece that becomes the player's falling
// piece (with its landing marker), and a dying block.
const std::vector<Case> kCases = {
    {"classic",
     0,
     3,
     {"......", "..aa..", "..a...", "......", "......", "......", "B.....", "BB..3.", "CCD.3.", "1CDDEE", "12CEEF"}},
    {"colors",
     4,
     3,
     {"........", "...bb...", "...b....", "........", "........", "A.......", "AA...55.", "GGH..5..", "1GHHII.2",
      "12GIIJJ3"}},
    {"cubes", 1, 2, {"......", ".aa...", "......", "......", "B.....", "BB..3.", "1CDDEE"}},
    {"busy", 0, 3, busyRows()},
#if FIXTURE_HAS_SKY
    {"sky",
     0,
     3,
     {"......", "..aa..", "..a...", "......", "......", "......", "B.....", "BB..3.", "CCD.3.", "1CDDEE", "12CEEF"},
     true},
#endif
};

void writePpm(const std::string& path) {
  std::vector<unsigned char> pixels(kWidth * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
  for (int y = kHeight - 1; y >= 0; --y)
    std::fwrite(&pixels[static_cast<std::size_t>(y) * kWidth * 3], 1, kWidth * 3, f);
  std::fclose(f);
}

#if FIXTURE_HAS_SKY
SkyBox& fixtureSky() {
  static SkyBox sky;
  return sky;
}
#endif

// The console as the game draws it: laid out for the window, then drawn. Older builds lay it out while drawing.
template <typename Console>
void drawConsole(Console& console, int width, int height) {
  if constexpr (requires { console.lay_out(height); }) {
    (void)width;
    console.lay_out(height);
    console.draw();
  } else {
    console.draw(width, height);
  }
}

struct Fixture {
  bool sky = false;
  ArenaFixture fx;
  ArenaView view;
  LogConsole console;
  GameStatistics stats;
};

void prepare(const Case& c, ResourcePack& pack, glFont_Nehe_Builtin& small, Fixture& f) {
  ArenaFixture& fx = f.fx;
  fx.options.gameStyle = c.gameStyle;
  fx.options.blockRenderMode = c.renderMode;
  fx.options.textureBlocks = 1;
  fx.options.showBackground = 1;
  fx.options.showPlayerMarkers = 1;
  fx.load(c.rows);
  // The first unsettled piece becomes the player's, with a dying block in the last settled one.
  for (std::size_t i = 0; i < fx.arena.pieces.size(); ++i) {
    if (fx.arena.pieces[i].landed) continue;
    PlayerPiece player;
    static_cast<Piece&>(player) = fx.arena.pieces[i];
    player.active = 1;
    fx.arena.pieces.erase(fx.arena.pieces.begin() + static_cast<std::ptrdiff_t>(i));
    fx.arena.players.push_back(player);
    break;
  }
  rebuildGrid(fx.arena);
  Piece& last = fx.arena.pieces.back();
  last.blocks[0].dying = 1;
  last.blocks[0].clearTimer = 0.3f;
  for (Piece& p : fx.arena.pieces) p.drawPos = p.pos;
  for (PlayerPiece& p : fx.arena.players) p.drawPos = p.pos;
  if (!gameTextures().loaded) load_textures(pack, fx.options);
#if FIXTURE_HAS_SKY
  f.sky = c.sky;
  f.view.skyDrawn = c.sky;
  if (c.sky && !fixtureSky().loaded()) fixtureSky().load_sky(pack, "data/sky_bluedream.xml", false, {});
#endif
  f.view.options = &fx.options;
  f.view.players = static_cast<int>(fx.arena.players.size());
  f.view.gameStyle = c.gameStyle;
  f.console.setup(20, 40, &small);
  f.console.append("\nloading fonts:\nStatus: Using GLEW 2.2.0", false);
  f.console.append("\nwarning: framerate below 5 fps!", true);
  f.console.append("\nloading  data/wav/move.wav", false);
  f.console.alpha = 0.8f;
  f.stats.score = f.stats.shownScore = 12345;  // the head-up display shows the climbing score
  f.stats.lines = 17;
}

// One frame as the game draws it during play: the arena in 3D, then the console and the head-up texts in 2D.
void drawFrame(Fixture& f, glFont_Angelscript& big, int width, int height) {
  apply_scene_defaults(f.fx.options, width, height);
#ifdef CUBELUNE_HAS_CLEAR_FRAME
  clear_frame(f.sky);
#else
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#endif
  glLoadIdentity();
  set_light_position();
  glTranslatef(0, 0, -defaultViewDistance(f.fx.arena.rows, f.fx.arena.columns));
#if FIXTURE_HAS_SKY
  if (f.sky) {
#ifdef CUBELUNE_HAS_ARENA_OPAQUE_PART
    // As the game draws it: the opaque pieces first, then the sky at the far plane around them.
    f.view.skyAfterOpaque = true;
    draw_arena_opaque(f.fx.arena, f.view);
#endif
    // Turned by its angle at the start.
    glPushMatrix();
    glRotatef(fixtureSky().angle, 0, 1, 0);
    fixtureSky().draw_sky();
    glPopMatrix();
  }
#endif
  draw_arena(f.fx.arena, f.view);
  begin_2d();
  drawConsole(f.console, width, height);
  draw_hud(big, hud_layout(big, f.stats, 3, false, width, height));
  end_2d();
}

void drawCase(const Case& c, ResourcePack& pack, glFont_Nehe_Builtin& small, glFont_Angelscript& big,
              const std::string& out) {
  Fixture f;
  prepare(c, pack, small, f);
  // Twice: the second frame draws what the first one kept.
  for (int frame = 0; frame < 2; ++frame) drawFrame(f, big, kWidth, kHeight);
  glFinish();
  writePpm(out + "/" + c.name + ".ppm");
}

double msOf(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Draws the case `frames` times, each frame finished before the next (the game's swap waits for it the same way),
// after a few frames that are not counted (the driver compiles its shaders on first use).
void timeCase(const Case& c, ResourcePack& pack, glFont_Nehe_Builtin& small, glFont_Angelscript& big, int frames) {
  Fixture f;
  prepare(c, pack, small, f);
  for (int i = 0; i < 5; ++i) drawFrame(f, big, kTimedWidth, kTimedHeight);
  glFinish();
  const double cpu0 = msOf(CLOCK_PROCESS_CPUTIME_ID), wall0 = msOf(CLOCK_MONOTONIC);
  for (int i = 0; i < frames; ++i) {
    drawFrame(f, big, kTimedWidth, kTimedHeight);
    glFinish();
  }
  const double cpu = msOf(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wall = msOf(CLOCK_MONOTONIC) - wall0;
  std::printf("\ntimed %s cpu_ms_per_frame=%.3f wall_ms_per_frame=%.3f\n", c.name, cpu / frames, wall / frames);
}

}  // namespace

int main(int argc, char** argv) {
  const bool timed = (argc == 4 || argc == 5) && std::strcmp(argv[2], "--time") == 0;
  const int frames = timed ? std::atoi(argv[3]) : 0;
  const char* only = timed && argc == 5 ? argv[4] : nullptr;
  if (!(argc == 3 || (timed && frames > 0))) {
    std::fprintf(stderr, "usage: render_fixture PACKED_EXECUTABLE OUTPUT_DIR\n"
                         "       render_fixture PACKED_EXECUTABLE --time FRAMES [CASE]\n");
    return 2;
  }
  const int width = timed ? kTimedWidth : kWidth, height = timed ? kTimedHeight : kHeight;
  ResourcePack pack;
  if (!pack.openPack(argv[1])) return 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // The game's own framebuffer: double-buffered with a 24-bit depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("fixture", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) return 1;
  glViewport(0, 0, width, height);
  glFont_Nehe_Builtin small;
  build_builtin(small);
  glFont_Angelscript big;
  {
    const std::string name = "data/font/verdana_50pt_bold_32bit.tga";
    std::string descriptor;
    ImageData image;
    if (pack.readEntryText(name + ".xml", descriptor) && loadImageEntry(pack, name, image))
      big.load(descriptor, image.pixels.data(), image.width, image.height, image.bytesPerPixel);
    build_builtin(big);
  }
  int drawn = 0;
  for (const Case& c : kCases) {
    if (only != nullptr && std::strcmp(only, c.name) != 0) continue;
    if (timed)
      timeCase(c, pack, small, big, frames);
    else
      drawCase(c, pack, small, big, argv[2]);
    ++drawn;
  }
#if FIXTURE_HAS_SKY
  fixtureSky().release();
#endif
  free_textures();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (drawn == 0) {
    std::fprintf(stderr, "render_fixture: no arena named %s\n", only);
    return 2;
  }
  return 0;
}
