// The effects, billboards, sky, blob and trail drawn for real into an offscreen GL context, and checked on the
// pixels read back: each test compares a frame with the feature against the same frame without it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../tile/arena_fixture.h"
#include "render/blob.h"
#include "render/blocks.h"
#include "render/camera.h"
#include "render/gl.h"
#include "render/scene.h"
#include "render/shape_cues.h"
#include "render/sky.h"
#include "render/texture.h"
#include "render/trail_draw.h"
#include "res/image.h"
#include "res/pack_writer.h"
#include "res/resource_pack.h"
#include "stored/palettes.h"
#include "tile/generator.h"

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = CUBELUNE_SOURCE_DIR;
constexpr int kW = 320, kH = 240;

std::vector<std::uint8_t> readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Frame {
  std::vector<std::uint8_t> rgb;  // row 0 at the bottom, as GL reads it
  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * kW + x) * 3]; }
};

Frame readFrame() {
  glFinish();
  Frame f;
  f.rgb.resize(static_cast<std::size_t>(kW) * kH * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
  return f;
}

// Sum over the channels of the absolute differences in a square of half-size r around (x, y).
long differenceAround(const Frame& a, const Frame& b, int x, int y, int r) {
  long d = 0;
  for (int j = std::max(0, y - r); j <= std::min(kH - 1, y + r); ++j)
    for (int i = std::max(0, x - r); i <= std::min(kW - 1, x + r); ++i)
      for (int c = 0; c < 3; ++c) d += std::abs(int(a.at(i, j)[c]) - int(b.at(i, j)[c]));
  return d;
}

// Where a point given in the model-view matrix current at the call lands in the window.
void project(float x, float y, float z, int& wx, int& wy) {
  GLdouble mv[16], pr[16], ox, oy, oz;
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  gluProject(x, y, z, mv, pr, vp, &ox, &oy, &oz);
  wx = static_cast<int>(ox);
  wy = static_cast<int>(oy);
}

class Offscreen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No display needed: the offscreen driver gives a GL context through EGL (an explicit choice is kept).
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    _window = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (_window) _context = SDL_GL_CreateContext(_window);
    if (_context) {
      glewExperimental = GL_TRUE;
      glewInit();  // 4 (no GLX display) under the offscreen driver, with the functions loaded all the same
    }
  }
  static void TearDownTestSuite() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    SDL_Quit();
  }

  void SetUp() override {
    if (!_context) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    f.options.textureBlocks = 0;
    f.options.showBackground = 0;
    f.options.showSky = 1;
    f.options.specialEffects = 1;
    f.setSize(20, 10);
    apply_scene_defaults(f.options, kW, kH);
  }

  // One frame as the game draws it: clear, the fixed default view, optionally the sky, then the arena.
  Frame drawFrame(const SkyBox* sky, float skyAngle, const BillboardList* billboards = nullptr) {
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    set_light_position();
    glTranslatef(0, 0, -21);
    if (sky) {
      glPushMatrix();
      glRotatef(skyAngle, 0, 1, 0);
      sky->draw_sky();
      glPopMatrix();
    }
    ArenaView view;
    view.options = &f.options;
    view.skyDrawn = sky != nullptr;
    view.billboards = billboards;
    draw_arena(f.arena, view);
    return readFrame();
  }

  ArenaFixture f;
  static SDL_Window* _window;
  static SDL_GLContext _context;
};
SDL_Window* Offscreen::_window = nullptr;
SDL_GLContext Offscreen::_context = nullptr;

// ---------------------------------------------------------------------------------------------------------------
// The sky: the pixels around the arena are the faces' texels in the direction of their view ray.

const char* const kFaceFiles[6] = {"posx", "negx", "posy", "negy", "posz", "negz"};

// Which face a direction (in the sky cube's own frame) falls on, and where (a, b in [-1, 1]).
void locate(double x, double y, double z, int& face, double& a, double& b) {
  const double ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
  if (ax >= ay && ax >= az) {
    face = x > 0 ? 0 : 1;
    a = x > 0 ? z / ax : -z / ax;
    b = y / ax;
  } else if (ay >= az) {
    face = y > 0 ? 2 : 3;
    a = x / ay;
    b = y > 0 ? z / ay : -z / ay;
  } else {
    face = z > 0 ? 4 : 5;
    a = z > 0 ? -x / az : x / az;
    b = y / az;
  }
}

struct SkyFixture {
  ResourcePack pack;
  std::vector<ImageData> faces;
  SkyFixture() {
    std::vector<PackSource> entries{{"data/sky_bluedream.xml", readFile(kRoot / "data/sky_bluedream.xml")}};
    for (const char* name : kFaceFiles) {
      const std::string entry = std::string("data/sky/") + name + ".jpg";
      entries.push_back({entry, readFile(kRoot / entry)});
      faces.emplace_back();
      decodeJpeg(entries.back().data, faces.back());
    }
    const std::vector<std::uint8_t> bytes = buildPack(entries, 0);
    pack.openPackStream(std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end())), "sky");
  }
  // The decoded face colour seen through window pixel (x, y) with the sky turned by `angle` degrees about y.
  const std::uint8_t* expected(int x, int y, float angle) const {
    const double t = std::tan(30.0 * std::numbers::pi / 180.0);
    const double ex = (2.0 * (x + 0.5) / kW - 1) * t * kW / kH, ey = (2.0 * (y + 0.5) / kH - 1) * t, ez = -1;
    // Into the cube's frame: undo the turn.
    const double c = std::cos(-angle * std::numbers::pi / 180.0), s = std::sin(-angle * std::numbers::pi / 180.0);
    const double dx = c * ex + s * ez, dz = -s * ex + c * ez;
    int face;
    double a, b;
    locate(dx, ey, dz, face, a, b);
    const ImageData& img = faces[static_cast<std::size_t>(face)];
    const int px = std::clamp(static_cast<int>((a + 1) / 2 * img.width), 0, img.width - 1);
    const int py = std::clamp(static_cast<int>((b + 1) / 2 * img.height), 0, img.height - 1);
    return &img.pixels[(static_cast<std::size_t>(py) * img.width + px) * 3];
  }
};

// Mean difference per channel over the window's left and right bands (beside the arena and its walls).
double meanDifferenceAroundTheArena(const Frame& frame, const SkyFixture& sky, float angle) {
  double sum = 0;
  long n = 0;
  for (int y = 4; y < kH; y += 7)
    for (int x : {3, 17, 31, 45, kW - 46, kW - 32, kW - 18, kW - 4}) {
      const std::uint8_t* want = sky.expected(x, y, angle);
      for (int c = 0; c < 3; ++c) sum += std::abs(int(frame.at(x, y)[c]) - int(want[c]));
      n += 3;
    }
  return sum / static_cast<double>(n);
}

// Picking and the pop-ups read the view from the camera's state, not from GL: it is the view GL draws with, for the
// fixed view and for a free camera turned and moved.
TEST_F(Offscreen, TheCameraViewIsTheViewGlDrawsWith) {
  Camera_base turned;
  turned.place(1.5f, -2, 30, 8, 12, 3);
  turned.yaw = 0.7f;
  turned.pitch = -0.3f;
  turned.rebuild_orientation();
  for (const Camera_base* camera :
       {static_cast<const Camera_base*>(nullptr), static_cast<const Camera_base*>(&turned)}) {
    glLoadIdentity();
    set_light_position();
    if (camera)
      camera->apply();
    else
      glTranslatef(0, 0, -defaultViewDistance(20, 10));
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    const CameraView v = cameraView(camera, 20, 10, kW, kH);
    for (int k = 0; k < 16; ++k) {
      EXPECT_NEAR(v.modelview[k], mv[k], 1e-5 * (1 + std::fabs(mv[k])))
          << "modelview " << k << (camera ? " camera" : "");
      EXPECT_NEAR(v.projection[k], pr[k], 1e-6 * (1 + std::fabs(pr[k]))) << "projection " << k;
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v.viewport[k], vp[k]) << "viewport " << k;
  }
}

TEST_F(Offscreen, TheSkyAroundTheArenaShowsTheFacesTurnedByTheSkyAngle) {
  SkyFixture fixture;
  SkyBox sky;
  testing::internal::CaptureStdout();
  sky.load_sky(fixture.pack, "data/sky_bluedream.xml", false, {});
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.find("\nloading skybox:\nloading texture data/sky/posx.jpg"), 0u) << log;
  ASSERT_TRUE(sky.loaded());
  const Frame withSky = drawFrame(&sky, 110.0f);
  const Frame without = drawFrame(nullptr, 0.0f);
  const double turned = meanDifferenceAroundTheArena(withSky, fixture, 110.0f);
  EXPECT_LT(turned, 6.0) << "the pixels are the faces' texels";
  EXPECT_GT(meanDifferenceAroundTheArena(withSky, fixture, 200.0f), 3 * turned + 6.0)
      << "the faces of another angle do not match";
  EXPECT_GT(meanDifferenceAroundTheArena(without, fixture, 110.0f), 3 * turned + 6.0) << "without the sky: no sky";
  sky.release();
}

TEST_F(Offscreen, AnUnreadableSkyDescriptorLeavesTheSkyUndrawn) {
  ResourcePack empty;
  const std::vector<std::uint8_t> bytes = buildPack({{"data/other.xml", {'<', 'a', '/', '>'}}}, 0);
  empty.openPackStream(std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end())), "empty");
  SkyBox sky;
  testing::internal::CaptureStdout();
  sky.load_sky(empty, "data/sky_bluedream.xml", false, {});
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(sky.loaded());
  const Frame a = drawFrame(&sky, 110.0f), b = drawFrame(nullptr, 0.0f);
  EXPECT_EQ(a.rgb, b.rgb);
  sky.release();
}

// A frame with the sky clears only the depth buffer (clear_frame): the sky must then write every pixel, whatever
// way the view looks (along a face, across its edges, into a corner of the cube). Whatever the window held before
// (two different colours) must be gone.
TEST_F(Offscreen, TheSkyCoversEveryPixelSoItsFramesNeedNoColourClear) {
  SkyFixture fixture;
  SkyBox sky;
  sky.load_sky(fixture.pack, "data/sky_bluedream.xml", false, {});
  ASSERT_TRUE(sky.loaded());
  const auto frameOver = [&sky](float r, float g, float b, float turn, float pitch, bool drawSky = true) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    clear_frame(true);
    glLoadIdentity();
    glRotatef(pitch, 1, 0, 0);
    glRotatef(turn, 0, 1, 0);
    if (drawSky) sky.draw_sky();
    return readFrame();
  };
  // Without the sky the old colours stay: the comparison below can see them.
  EXPECT_NE(frameOver(1, 0, 1, 0, 0, false).rgb, frameOver(0, 1, 0, 0, 0, false).rgb);
  for (const float turn : {0.0f, 45.0f, 110.0f, 200.0f})
    for (const float pitch : {0.0f, 35.0f, -60.0f, 89.0f}) {
      const Frame overMagenta = frameOver(1, 0, 1, turn, pitch), overGreen = frameOver(0, 1, 0, turn, pitch);
      EXPECT_EQ(overMagenta.rgb, overGreen.rgb) << "a pixel kept what was there before, turn " << turn << ", pitch "
                                                << pitch;
    }
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  sky.release();
}

// The sky at the far plane after the opaque pieces: the same picture as the sky first, for arenas where pieces may
// and may not go before it (a see-through piece must keep hiding an opaque one drawn after it; a piece turned
// behind the background must stay shaded by it).
TEST_F(Offscreen, TheSkyAfterTheOpaquePiecesGivesTheSamePicture) {
  SkyFixture fixture;
  SkyBox sky;
  sky.load_sky(fixture.pack, "data/sky_bluedream.xml", false, {});
  ASSERT_TRUE(sky.loaded());
  f.options.showBackground = 1;
  bool behind = false;  // the view from behind the background (a free camera, back faces not culled)
  auto frame = [&](bool skyAfterOpaque, bool opaqueOnly) {
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    set_light_position();
    glTranslatef(0, 0, -21);
    if (behind) glRotatef(160.0f, 0, 1, 0);
    ArenaView view;
    view.options = &f.options;
    view.skyDrawn = true;
    view.skyAfterOpaque = skyAfterOpaque;
    if (skyAfterOpaque) draw_arena_opaque(f.arena, view);
    if (opaqueOnly) return readFrame();
    glPushMatrix();
    glRotatef(110.0f, 0, 1, 0);
    sky.draw_sky();
    glPopMatrix();
    draw_arena(f.arena, view);
    return readFrame();
  };
  const Frame cleared = [] {
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return readFrame();
  }();
  struct Case {
    const char* name;
    std::vector<std::string> rows;  // the bottom rows of the 20 x 10 arena
    int dying;                      // index of a piece whose blocks are dying (-1: none)
    int turned;                     // index of a piece turned out of the arena's plane (-1: none)
    bool opaqueFirst;               // the opaque part draws pieces
    bool behind = false;
  };
  const std::vector<Case> cases = {
      {"opaque pieces", {"..AA...BB.", "CCAA..DBB.", "CCCDDDDEEE"}, -1, -1, true},
      {"a see-through piece first", {"..AA...BB.", "CCAA..DBB.", "CCCDDDDEEE"}, 0, -1, false},
      // B hides the left side of C (to the right of the middle, where the view sees left sides).
      {"a see-through piece between", {"AA.....BBC", "AA.....BBC", "DDDDDDDDDD"}, 1, -1, true},
      {"a piece turned behind the background", {"..AA...BB.", "CCAA..DBB.", "CCCDDDDEEE"}, 1, 0, false},
      {"seen from behind the background", {"..AA...BB.", "CCAA..DBB.", "CCCDDDDEEE"}, -1, -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.arena.pieces.clear();
    f.setSize(20, 10);
    f.load(c.rows);
    if (c.dying >= 0)
      for (Block& b : f.arena.pieces[static_cast<std::size_t>(c.dying)].blocks) {
        b.dying = 1;
        b.clearTimer = 0.3f;
      }
    if (c.turned >= 0) f.arena.pieces[static_cast<std::size_t>(c.turned)].spin.y = -70.0f;
    behind = c.behind;
    f.options.backfaceCulling = c.behind ? 0 : 1;
    apply_scene_defaults(f.options, kW, kH);
    EXPECT_EQ(frame(true, false).rgb, frame(false, false).rgb) << "the picture changed";
    EXPECT_EQ(frame(true, true).rgb != cleared.rgb, c.opaqueFirst) << "what the opaque part drew";
  }
  f.options.backfaceCulling = 1;
  apply_scene_defaults(f.options, kW, kH);
  sky.release();
}

// ---------------------------------------------------------------------------------------------------------------
// Block effects and billboards, through draw_arena.

TEST_F(Offscreen, AnActiveEffectChangesPixelsAtItsPlaceAndAFadedOrWaitingOneDoesNot) {
  const Frame empty = drawFrame(nullptr, 0.0f);
  // One class-2 effect (no motion, only shrinking) with a block in the middle of the arena.
  auto effect = std::make_shared<SPECIAL_EFFECT2>(0.0f);
  effect->add_particle(3, Vec3f{4, 9, 0});
  f.arena.effects.push_back(effect);
  const Frame active = drawFrame(nullptr, 0.0f);
  glLoadIdentity();
  glTranslatef(0, 0, -21);
  int x, y;
  project(4.5f - 5.0f, 9.5f - 10.0f, 0.5f, x, y);
  EXPECT_GT(differenceAround(active, empty, x, y, 2), 5 * 25 * 3) << "the block shows at its place";

  effect->delay = 0.5f;
  EXPECT_EQ(drawFrame(nullptr, 0.0f).rgb, empty.rgb) << "a waiting effect is not drawn";
  effect->delay = 0.0f;
  while (!effect->particles.empty()) effect->tick(0.02f, 9.81f);
  EXPECT_EQ(drawFrame(nullptr, 0.0f).rgb, empty.rgb) << "a faded effect leaves no trace";
}

TEST_F(Offscreen, EveryEffectClassDrawsItsBlocks) {
  const Frame empty = drawFrame(nullptr, 0.0f);
  for (int kind = 1; kind <= 3; ++kind) {
    SCOPED_TRACE(kind);
    f.arena.effects.clear();
    std::shared_ptr<SPECIAL_EFFECT_BASE> e;
    if (kind == 1) e = std::make_shared<SPECIAL_EFFECT1>(0.0f);
    if (kind == 2) e = std::make_shared<SPECIAL_EFFECT2>(0.0f);
    if (kind == 3) e = std::make_shared<SPECIAL_EFFECT3>(0.0f);
    e->add_particle(2, Vec3f{2, 3, 0});
    e->particles[0].velocity = {};  // class 3 gives a random velocity; only the drawing is checked here
    e->particles[0].rotation = {30, 40, 0};
    f.arena.effects.push_back(e);
    const Frame drawn = drawFrame(nullptr, 0.0f);
    glLoadIdentity();
    glTranslatef(0, 0, -21);
    int x, y;
    project(2.5f - 5.0f, 3.5f - 10.0f, 0.5f, x, y);
    EXPECT_GT(differenceAround(drawn, empty, x, y, 2), 5 * 25 * 3);
  }
}

// A pure blue star over a mid grey: added light raises blue and leaves red and green as they were (blending it
// over the grey would darken them).
TEST_F(Offscreen, BillboardsAddLightWhereTheyAre) {
  ImageData star;
  ASSERT_TRUE(decodeTga(readFile(kRoot / "data/textures/billboard_star_bw.tga"), star));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  uploadImage(star, GL_TEXTURE_2D, false);
  gameTextures().names[kTexStar] = texture;

  BillboardList list;
  const Frame none = drawFrame(nullptr, 0.0f, &list);
  Billboard b;
  b.position = {7.5f, 15.5f, 1.0f};
  b.color[0] = 0;
  b.color[1] = 0;
  b.color[2] = 1;
  list.items.push_back(b);
  const Frame lit = drawFrame(nullptr, 0.0f, &list);
  glLoadIdentity();
  glTranslatef(0, 0, -21);
  int x, y;
  project(7.5f - 5.0f, 15.5f - 10.0f, 1.0f, x, y);
  EXPECT_GE(lit.at(x, y)[2], none.at(x, y)[2] + 100) << "blue added at the centre";
  for (int c = 0; c < 2; ++c) EXPECT_NEAR(lit.at(x, y)[c], none.at(x, y)[c], 1) << "channel " << c;
  EXPECT_EQ(differenceAround(lit, none, x + 40, y, 3), 0) << "nothing beyond the sprite";

  list.items[0].delay = 0.1f;
  EXPECT_EQ(drawFrame(nullptr, 0.0f, &list).rgb, none.rgb) << "a delayed billboard is not shown";
  list.items[0].delay = 0.0f;
  f.options.specialEffects = 0;
  EXPECT_EQ(drawFrame(nullptr, 0.0f, &list).rgb, none.rgb) << "visual fx off: not drawn";
  gameTextures().names[kTexStar] = 0;
  glDeleteTextures(1, &texture);
}

// ---------------------------------------------------------------------------------------------------------------
// Palettes and shape cues.

// A small arena seen from close up: single blocks of all twelve piece colours, a piece of two joined blocks, the
// player's falling piece with its landing marker and one piece in the queue.
class CueFrames : public Offscreen {
 protected:
  void SetUp() override {
    Offscreen::SetUp();
    if (IsSkipped()) return;
    f.options.showSinglePlayerExtras = 0;  // the turning preview would hide part of the arena from this close
    f.setSize(10, 6);
    f.load({"..a...", "......", "......", "......", "......", "......", "......", "....GG", "123456", "789123"});
    // The second row's last three blocks take colours 10 to 12.
    for (std::size_t i = 9; i < 12; ++i) f.arena.pieces[i].color = f.arena.pieces[i].blocks[0].color = int(i) + 1;
    // The falling piece becomes the player's.
    const auto falling =
        std::find_if(f.arena.pieces.begin(), f.arena.pieces.end(), [](const Piece& p) { return !p.landed; });
    PlayerPiece player;
    static_cast<Piece&>(player) = *falling;
    player.active = 1;
    f.arena.pieces.erase(falling);
    f.arena.players.push_back(player);
    rebuildGrid(f.arena);
    PieceGenerator g;
    PlayerPiece next;
    static_cast<Piece&>(next) = ArenaFixture::makePiece({{0, 0}, {1, 0}}, 5, 0, false);
    g.queue.push_back(next);
    g.previewWidth = 2;
    g.previewHeight = 2;
    f.arena.generators.push_back(g);
  }
  Frame frame(int mode) {
    f.options.blockRenderMode = mode;
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    set_light_position();
    glTranslatef(0, 0, -kDistance);
    ArenaView view;
    view.options = &f.options;
    draw_arena(f.arena, view);
    return readFrame();
  }
  // Window points of the centres of every drawn block's front face, with what it is.
  std::vector<std::tuple<std::string, int, int>> faceCentres() {
    glLoadIdentity();
    glTranslatef(0, 0, -kDistance);
    glTranslatef(-3, -5, 0);  // the arena's centring
    std::vector<std::tuple<std::string, int, int>> out;
    auto add = [&](const std::string& what, float x, float y) {
      int wx, wy;
      project(x + 0.5f, y + 0.5f, 1.0f, wx, wy);
      out.emplace_back(what, wx, wy);
    };
    for (const Piece& p : f.arena.pieces)
      for (std::uint32_t i = 0; i < p.blocks.size(); ++i)
        add("colour " + std::to_string(p.blocks[i].color), p.pos.x + static_cast<float>(p.blocks[i].offset.x),
            p.pos.y + static_cast<float>(p.blocks[i].offset.y));
    const PlayerPiece& player = f.arena.players[0];
    add("falling piece", player.pos.x, player.pos.y);
    add("landing marker", player.pos.x, 2.0f);  // lands on the joined pair
    // The queue's column: right of the arena, its first piece one row up from the column's foot.
    for (float x : {0.0f, 1.0f}) add("queue", 1 + 6 + 2 + x, 10 - 2 + 1);
    return out;
  }
  static constexpr float kDistance = 12.0f;
};

TEST_F(CueFrames, CuesMarkEveryBlockFaceAndLeaveTheRestAlone) {
  for (int mode : {3, 2}) {
    SCOPED_TRACE("render mode " + std::to_string(mode));
    f.options.shapeCues = 0;
    const Frame plain = frame(mode);
    f.options.shapeCues = 1;
    const Frame cued = frame(mode);
    const auto faces = faceCentres();
    ASSERT_EQ(faces.size(), 18u);
    for (const auto& [what, x, y] : faces) {
      // A symbol covers the middle half of a face (17 pixels a block here): part of it lies within 4 pixels of the
      // centre, also of the hollow ones (ring, frame, dots).
      EXPECT_GT(differenceAround(cued, plain, x, y, 4), 3 * 25 * 12) << what << " at " << x << "," << y;
    }
    // Every changed pixel lies on one of those faces.
    long stray = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (differenceAround(cued, plain, x, y, 0) == 0) continue;
        bool onFace = false;
        for (const auto& [what, fx, fy] : faces) onFace = onFace || (std::abs(x - fx) <= 9 && std::abs(y - fy) <= 9);
        stray += !onFace;
      }
    EXPECT_EQ(stray, 0) << "pixels changed off the block faces";
    f.options.shapeCues = 0;
    EXPECT_EQ(frame(mode).rgb, plain.rgb) << "cues off: the same picture again";
  }
}

TEST_F(CueFrames, APaletteRecoloursThePiecesButNotTheWalls) {
  const Frame standard = frame(3);
  f.options.colorPalette = static_cast<std::uint8_t>(Palette::Deuteranopia);
  const Frame palette = frame(3);
  const auto faces = faceCentres();
  const auto& [what, x, y] = faces[0];  // colour 1: red, vermillion in the palette
  EXPECT_GT(differenceAround(palette, standard, x, y, 1), 9 * 30) << what;
  glLoadIdentity();
  glTranslatef(0, 0, -kDistance);
  int wx, wy;
  project(-3.5f, -4.5f, 1.0f, wx, wy);  // the left wall
  EXPECT_EQ(differenceAround(palette, standard, wx, wy, 1), 0) << "the walls keep their colour";
}

// ---------------------------------------------------------------------------------------------------------------
// The blob and the trail.

TEST_F(Offscreen, TheBlobShowsUpperLeftAndMirrorsTheSkyWithReflectionsTwo) {
  SkyFixture fixture;
  SkyBox sky;
  testing::internal::CaptureStdout();
  sky.load_sky(fixture.pack, "data/sky_bluedream.xml", true, {});
  testing::internal::GetCapturedStdout();
  ASSERT_NE(sky.cubeMap(), 0u);
  auto frameWithBlob = [&](int reflections) {
    drawFrame(nullptr, 0.0f);
    Blob blob;
    blob.advance();
    EXPECT_GT(blob.draw_blob(reflections, sky.cubeMap()), 50);
    return readFrame();
  };
  const Frame none = drawFrame(nullptr, 0.0f);
  const Frame plain = frameWithBlob(1), mirror = frameWithBlob(2);
  long plainChange = 0, mirrorChange = 0, leftHalf = 0, rightHalf = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const long d = differenceAround(plain, none, x, y, 0);
      plainChange += d;
      (x < kW / 2 ? leftHalf : rightHalf) += d;
      mirrorChange += differenceAround(mirror, plain, x, y, 0);
    }
  EXPECT_GT(plainChange, 1000 * 3 * 20) << "the blob covers a good part of the window";
  EXPECT_GT(leftHalf, 4 * rightHalf) << "it floats to the left of the arena";
  EXPECT_GT(mirrorChange, 1000 * 3 * 10) << "with reflections 2 the sky shows on it";
  sky.release();
}

TEST_F(Offscreen, TheTrailLaysTheCapturedFrameOverTheNextOne) {
  TrailTexture trail;
  testing::internal::CaptureStdout();
  trail_resize(trail, kW, kH);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nblurtexture:" + std::to_string(trail.name));
  EXPECT_EQ(trail.size, 512);
  // A red frame is captured, then a black one gets the still trail at full strength and half strength.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  trail_capture(trail, kW, kH);
  TrailEntries entries;
  TrailEntry still;
  still.color[3] = 1.0f;
  add_trail_entry(entries, still);
  for (float alpha : {1.0f, 0.5f}) {
    entries.items[0].color[3] = alpha;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    trail_draw(trail, entries, kW, kH, 0.02f);
    const Frame frame = readFrame();
    EXPECT_NEAR(frame.at(kW / 2, kH / 2)[0], 255 * alpha, 2);
    EXPECT_NEAR(frame.at(3, 3)[0], 255 * alpha, 2) << "the capture lies over the whole window";
    EXPECT_EQ(frame.at(kW / 2, kH / 2)[1], 0);
  }
  // A zooming entry spreads what was in the middle outwards: a red dot grows.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(kW / 2 - 10, kH / 2 - 10, 20, 20);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  trail_capture(trail, kW, kH);
  entries.items[0].type = TrailEntry::Zoom;
  entries.items[0].zoomRate = 10.0f;  // a fifth of the texture off each side in a 0.02 s frame: 5/3 as big
  entries.items[0].color[3] = 1.0f;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  trail_draw(trail, entries, kW, kH, 0.02f);
  const Frame zoomed = readFrame();
  EXPECT_GT(zoomed.at(kW / 2 + 14, kH / 2)[0], 128) << "the dot is drawn bigger";
  entries.items.clear();
  glClear(GL_COLOR_BUFFER_BIT);
  trail_draw(trail, entries, kW, kH, 0.02f);
  EXPECT_EQ(readFrame().at(kW / 2, kH / 2)[0], 0) << "no entry, no overlay";
  trail_release(trail);
}

}  // namespace
