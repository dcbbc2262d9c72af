// What the sky, a burst of billboards, the blob and the trail cost to draw at 1280 x 720 on the GL the machine has
// (llvmpipe here): each iteration draws and waits for the frame with glFinish, so both the wall time and the CPU
// time (llvmpipe's threads included) of the drawing are measured. Run with SDL_VIDEODRIVER=offscreen.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "fx/billboards.h"
#include "fx/trail.h"
#include "render/blob.h"
#include "render/effects_draw.h"
#include "render/gl.h"
#include "render/scene.h"
#include "render/sky.h"
#include "render/trail_draw.h"
#include "res/image.h"
#include "res/pack_writer.h"
#include "res/resource_pack.h"
#include "s/random.h"
#include "stored/options.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = 1280, kH = 720;

std::vector<std::uint8_t> readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Holds the hidden window and its GL context for the whole run. A failed step in the constructor
// returns early and leaves context null, which is what NEED_GL tests before a benchmark draws.
struct Gl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Options options = defaultOptions();
  Gl() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    // SDL applies these attributes while it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) return;
    // glewInit looks up the GL functions through the current context, which SDL_GL_CreateContext
    // has just made current; glewExperimental counts only if set before it.
    glewExperimental = GL_TRUE;
    glewInit();
    apply_scene_defaults(options, kW, kH);
  }
  // Starts a frame. Resetting the matrix matters: without it the rotation or scaling a benchmark
  // applies after this call would add up from one iteration to the next.
  void view() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0, 0, -21);
  }
};
// Built on the first call and shared from then on, so all benchmarks draw in one context.
Gl& gl() {
  static Gl g;
  return g;
}

// Loads the sky once, by way of a pack built in memory, because load_sky reads from a
// ResourcePack. Call it only after NEED_GL has passed. The flag is set before the work, so a load
// that fails is not tried again.
SkyBox& sky() {
  static SkyBox s;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    const fs::path root = CUBELUNE_SOURCE_DIR;
    std::vector<PackSource> entries{{"data/sky_bluedream.xml", readFile(root / "data/sky_bluedream.xml")}};
    for (const char* f : {"posx", "negx", "posy", "negy", "posz", "negz"}) {
      const std::string name = std::string("data/sky/") + f + ".jpg";
      entries.push_back({name, readFile(root / name)});
    }
    const std::vector<std::uint8_t> bytes = buildPack(entries, 0);
    ResourcePack pack;
    // The stream holds its own copy of the bytes; pack and stream both end with this block, once
    // the sky is loaded.
    pack.openPackStream(std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end())), "sky");
    s.load_sky(pack, "data/sky_bluedream.xml", true, {});
  }
  return s;
}

// A macro because it has to return from the benchmark itself: SkipWithError only marks the run as
// failed and the code after it would go on to call GL.
#define NEED_GL(state)                                 \
  if (!gl().context) {                                 \
    state.SkipWithError("no GL context (offscreen?)"); \
    return;                                            \
  }

// The baseline: the other benchmarks clear and wait in the same way, so their time less this one
// is roughly what their own drawing costs.
void BM_Clear(benchmark::State& state) {
  NEED_GL(state);
  for (auto _ : state) {
    gl().view();
    glFinish();
  }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Sky(benchmark::State& state) {
  NEED_GL(state);
  // Fetched ahead of the loop so that reading and decoding the faces is not timed.
  SkyBox& s = sky();
  for (auto _ : state) {
    gl().view();
    glRotatef(110, 0, 1, 0);
    s.draw_sky();
    glFinish();
  }
}
BENCHMARK(BM_Sky)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A burst of one cleared row of the Tri-Stackrun arena: 20 blocks with 20 sparks each, spread over the arena.
void BM_Billboards(benchmark::State& state) {
  NEED_GL(state);
  ImageData star;
  decodeTga(readFile(fs::path(CUBELUNE_SOURCE_DIR) / "data/textures/billboard_star_bw.tga"), star);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
  // texture incomplete, so it has to be replaced.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, star.width, star.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, star.pixels.data());
  BillboardList list;
  const float rgb[3] = {1, 0.8f, 0.3f};
  // The argument is the total number of sparks, 20 to a column: 400 gives 20 columns at x = -10 to
  // 9, 1200 gives 60 columns reaching x = 49.
  for (int column = 0; column < static_cast<int>(state.range(0)) / 20; ++column)
    spawn_billboards(list, 0, 20, rgb, Vec3f{column - 10.0f, -5.0f, 0.5f}, 0.0f, 9.81f);
  for (int i = 0; i < 25; ++i) billboards_tick(list, 0.02f);  // half a second into the burst
  // The list is not ticked in here, so each frame draws the same burst.
  for (auto _ : state) {
    gl().view();
    glScalef(0.5f, 0.5f, 0.5f);  // the Tri arena is twice as wide: the view backs off twice as far
    billboards_draw(list, texture);
    glFinish();
  }
  state.counters["billboards"] = static_cast<double>(list.items.size());
  // The context outlives this benchmark, so the texture would stay allocated through the later
  // ones.
  glDeleteTextures(1, &texture);
}
BENCHMARK(BM_Billboards)->Arg(400)->Arg(1200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Blob(benchmark::State& state) {
  NEED_GL(state);
  Blob blob;
  const int reflections = static_cast<int>(state.range(0));
  int triangles = 0;
  for (auto _ : state) {
    gl().view();
    // Advancing the blob is inside the timed loop, so its cost is part of the result along with
    // the drawing.
    blob.advance();
    triangles = blob.draw_blob(reflections, sky().cubeMap());
    glFinish();
  }
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_Blob)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Trail(benchmark::State& state) {
  NEED_GL(state);
  TrailTexture trail;
  trail_resize(trail, kW, kH);
  TrailEntries entries;
  TrailEntry zoom;
  zoom.type = TrailEntry::Zoom;
  zoom.zoomRate = 0.5f;
  zoom.color[3] = 0.6f;
  add_trail_entry(entries, zoom);
  for (auto _ : state) {
    gl().view();
    // Drawn before the capture, so what the trail shows comes from an earlier iteration; the first
    // one has no captured frame yet.
    trail_draw(trail, entries, kW, kH, 0.02f);
    trail_capture(trail, kW, kH);
    glFinish();
  }
  trail_release(trail);
}
BENCHMARK(BM_Trail)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
