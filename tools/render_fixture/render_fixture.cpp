// Draws fixed ASCII arenas, the log console and the head-up display offscreen and writes each picture as a PPM, so
// that two builds can be compared pixel by pixel after a change to the drawing code:
//   render_fixture PACKED_EXECUTABLE OUTPUT_DIR
// It uses only the drawing calls the game makes (draw_arena, the fonts, the console, draw_hud), with the textures
// from the pack of the given program. Run it under Xvfb or with SDL_VIDEODRIVER=offscreen.
#include <SDL.h>

#include <cstdio>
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

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Case {
  const char* name;
  int gameStyle;
  int renderMode;
  std::vector<std::string> rows;
};

// Settled stacks in every colour, joined and single blocks, an unsettled piece that becomes the player's falling
// piece (with its landing marker), and a dying block.
const Case kCases[] = {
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

void drawCase(const Case& c, ResourcePack& pack, glFont_Nehe_Builtin& small, glFont_Angelscript& big,
              const std::string& out) {
  ArenaFixture fx;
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

  apply_scene_defaults(fx.options, kWidth, kHeight);
  if (!gameTextures().loaded) load_textures(pack, fx.options);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  set_light_position();
  glTranslatef(0, 0, -defaultViewDistance(fx.arena.rows, fx.arena.columns));
  ArenaView view;
  view.options = &fx.options;
  view.players = static_cast<int>(fx.arena.players.size());
  view.gameStyle = c.gameStyle;
  // Twice: the second frame draws what the first one kept.
  for (int frame = 0; frame < 2; ++frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_arena(fx.arena, view);
  }
  LogConsole console;
  console.setup(20, 40, &small);
  console.append("\nloading fonts:\nStatus: Using GLEW 2.2.0", false);
  console.append("\nwarning: framerate below 5 fps!", true);
  console.append("\nloading  data/wav/move.wav", false);
  console.alpha = 0.8f;
  begin_2d();
  console.draw(kWidth, kHeight);
  GameStatistics stats;
  stats.score = 12345;
  stats.lines = 17;
  draw_hud(big, stats, 3, false, kWidth, kHeight);
  end_2d();
  glFinish();
  writePpm(out + "/" + c.name + ".ppm");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_fixture PACKED_EXECUTABLE OUTPUT_DIR\n");
    return 2;
  }
  ResourcePack pack;
  if (!pack.openPack(argv[1])) return 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("fixture", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) return 1;
  glViewport(0, 0, kWidth, kHeight);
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
  for (const Case& c : kCases) drawCase(c, pack, small, big, argv[2]);
  free_textures();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
