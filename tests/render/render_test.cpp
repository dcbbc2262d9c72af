#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <algorithm>
#include <string>
#include <vector>

#include "render/builtin_font_data.h"
#include "render/camera.h"
#include "render/font_metrics.h"
#include "render/log_console.h"

namespace {

TEST(Camera, ArenaScaleAndDefaultView) {
  EXPECT_FLOAT_EQ(arenaScale(20, 10), 1.0f);
  EXPECT_FLOAT_EQ(defaultViewDistance(20, 10), 21.0f);
  EXPECT_FLOAT_EQ(defaultViewDistance(20, 20), 42.0f);  // double width backs off twice as far
  EXPECT_FLOAT_EQ(arenaScale(26, 10), 1.3f);
  EXPECT_FLOAT_EQ(arenaScale(20, 6), 1.0f);
  EXPECT_FLOAT_EQ(arenaScale(14, 7), 0.7f);
}

float speed(const Camera_base& c) {
  return std::sqrt(c.velocity[0] * c.velocity[0] + c.velocity[1] * c.velocity[1] + c.velocity[2] * c.velocity[2]);
}

TEST(Camera, ForwardReachesTheSpeedLimitThenDampsAway) {
  Camera_base cam;
  cam.place(0, 0, 21, 8, 12, 3);
  cam.on_key(119, true);  // w
  int steps = 0;
  while (speed(cam) < 8.0f - 1e-4f && steps < 1000) {
    cam.tick(0.02f);
    ++steps;
  }
  EXPECT_NEAR(steps * 0.02f, 8.0f / 12.0f, 0.03f);  // about 0.7 s
  for (int i = 0; i < 50; ++i) cam.tick(0.02f);
  EXPECT_NEAR(speed(cam), 8.0f, 1e-4f);  // never above the limit
  EXPECT_LT(cam.velocity[2], 0);         // forward is -z
  EXPECT_LT(cam.position[2], 21.0f);

  cam.on_key(119, false);
  for (int i = 0; i < 50; ++i) cam.tick(0.02f);  // 1 s
  EXPECT_NEAR(speed(cam), 8.0f * std::pow(1.0f - 3.0f * 0.02f, 50), 1e-3f);
  EXPECT_NEAR(speed(cam), 8.0f * std::exp(-3.0f), 0.08f);
}

TEST(Camera, UpAndDownDoNotStopDamping) {
  Camera_base cam;
  cam.place(0, 0, 22, 8, 12, 3);
  cam.on_key(304, true);  // left shift: up
  for (int i = 0; i < 1000; ++i) cam.tick(0.02f);
  // Acceleration 0.24 per step against damping 6 % per step: settles well below the limit.
  EXPECT_GT(cam.velocity[1], 0);
  EXPECT_NEAR(cam.velocity[1], 0.24f / 0.06f - 0.24f, 0.05f);
  cam.on_key(304, false);
  cam.on_key(306, true);  // left ctrl: down
  for (int i = 0; i < 1000; ++i) cam.tick(0.02f);
  EXPECT_LT(cam.velocity[1], 0);
  // Other keys are ignored; place resets motion.
  cam.on_key(32, true);
  cam.place(1, 2, 3, 8, 12, 3);
  EXPECT_EQ(speed(cam), 0.0f);
  EXPECT_FALSE(cam.moveLeft || cam.moveRight || cam.moveForward || cam.moveBack);
  EXPECT_EQ(cam.position[1], 2.0f);
}

TEST(Camera, OrientationRowsAreTheCameraAxes) {
  Camera_base cam;
  cam.yaw = 3.14159265f / 2;
  cam.pitch = 0;
  cam.rebuild_orientation();
  // Yaw of a quarter turn: row 0 (right) = (c, 0, -s) = (0, 0, -1), row 2 (backward) = (s, 0, c) = (1, 0, 0).
  EXPECT_NEAR(cam.orientation[0 * 4 + 0], 0, 1e-6);
  EXPECT_NEAR(cam.orientation[2 * 4 + 0], -1, 1e-6);
  EXPECT_NEAR(cam.orientation[0 * 4 + 2], 1, 1e-6);
  cam.on_key(119, true);
  cam.tick(0.02f);
  EXPECT_NEAR(cam.velocity[0], -0.24f, 1e-6);  // forward is minus row 2
  EXPECT_NEAR(cam.velocity[2], 0, 1e-6);
  // Pitch of a quarter turn: Rx column 1 = (0, c, -s), so the backward row gets -1 in its y component.
  Camera_base p;
  p.pitch = 3.14159265f / 2;
  p.rebuild_orientation();
  EXPECT_NEAR(p.orientation[1 * 4 + 2], -1, 1e-6);
}

TEST(BuiltinFont, MetricsOfTheCompiledSheet) {
  const BuiltinFontMetrics m = BuiltinFontMetrics::make(false, 256, 256, kBuiltinFontWidths);
  EXPECT_EQ(m.line_height(), 16);
  EXPECT_EQ(m.text_width(""), 0);
  EXPECT_EQ(m.text_width("i"), kBuiltinFontWidths['i']);
  EXPECT_EQ(m.text_width("WiW"), 2 * kBuiltinFontWidths['W'] + kBuiltinFontWidths['i']);
  EXPECT_LT(kBuiltinFontWidths['i'], kBuiltinFontWidths['W']);  // proportional
  EXPECT_GT(kBuiltinFontWidths[' '], 0);
  // Proportional glyphs are cut from the middle of their cell.
  EXPECT_FLOAT_EQ(m.glyph_left('A'), (65 % 16) * 16 + 8 - kBuiltinFontWidths['A'] / 2.0f);

  BuiltinFontMetrics spaced = m;
  spaced.spacing = 2;
  EXPECT_EQ(spaced.text_width("ab"), kBuiltinFontWidths['a'] + kBuiltinFontWidths['b'] + 2);
  EXPECT_EQ(spaced.char_width('a'), kBuiltinFontWidths['a'] + 2);

  BuiltinFontMetrics fixed = BuiltinFontMetrics::make(true, 256, 256, nullptr);
  fixed.spacing = 1;
  EXPECT_EQ(fixed.text_width("abc"), 3 * 17 - 1);

  // Every printable ASCII glyph has ink in its cell.
  for (int c = 33; c < 127; ++c) {
    bool ink = false;
    for (int row = 0; row < 16 && !ink; ++row) {
      const int y = 255 - ((c / 16) * 16 + row);
      for (int x = (c % 16) * 16; x < (c % 16) * 16 + 16; ++x)
        if (kBuiltinFontBits[(y * 256 + x) / 8] & (1 << (x % 8))) ink = true;
    }
    EXPECT_TRUE(ink) << static_cast<char>(c);
  }
}

const char* kFontXml = R"(<?xml version="1.0"?>
<font>
  <info face="Test" size="50"/>
  <common lineHeight="49" base="40" scaleW="512" scaleH="256" pages="1"/>
  <chars count="3">
    <char id="65" x="10" y="20" width="30" height="40" xoffset="1" yoffset="5" xadvance="32" page="0"/>
    <char id="86" x="50" y="20" width="28" height="40" xoffset="0" yoffset="5" xadvance="30" page="0"/>
    <char id="46" x="90" y="50" width="6" height="6" xoffset="2" yoffset="38" xadvance="10" page="0"/>
  </chars>
  <kernings count="2">
    <kerning first="65" second="86" amount="-4"/>
    <kerning first="86" second="65" amount="-3"/>
  </kernings>
</font>)";

TEST(BitmapFont, DescriptorGlyphsAndKerning) {
  BmFontMetrics f;
  ASSERT_TRUE(f.parse(kFontXml));
  EXPECT_EQ(f.line_height(), 49);
  EXPECT_TRUE(f.hasKerning);
  const BmGlyph& a = f.glyphs['A'];
  EXPECT_FLOAT_EQ(a.texLeft, 10.0f / 512);
  EXPECT_FLOAT_EQ(a.texLower, 20.0f / 256);
  EXPECT_FLOAT_EQ(a.texRight, 40.0f / 512);
  EXPECT_FLOAT_EQ(a.texUpper, 60.0f / 256);
  EXPECT_FLOAT_EQ(a.quadLeft, 1);
  EXPECT_FLOAT_EQ(a.quadRight, 31);
  EXPECT_FLOAT_EQ(a.quadTop, 44);
  EXPECT_FLOAT_EQ(a.quadBottom, 4);
  EXPECT_EQ(f.char_width('A'), 30);

  // Kerning moves the pen between pairs; the width used for layout ignores it; the last glyph moves by xadvance.
  EXPECT_EQ(f.text_width("AVA."), 32 + 30 + 32 + 10);
  const auto pen = f.pen_positions("AVA.");
  ASSERT_EQ(pen.size(), 5u);
  EXPECT_FLOAT_EQ(pen[1], 32 - 4);
  EXPECT_FLOAT_EQ(pen[2], 28 + 30 - 3);
  EXPECT_FLOAT_EQ(pen[3], 55 + 32);
  EXPECT_FLOAT_EQ(pen[4], 87 + 10);
}

TEST(BitmapFont, RejectsNonFontsAndHandlesMissingKerning) {
  BmFontMetrics f;
  EXPECT_FALSE(f.parse("not xml"));
  EXPECT_FALSE(f.parse("<files><file fname='a'/></files>"));
  EXPECT_FALSE(f.parse("<font><common lineHeight='10' scaleW='0' scaleH='0'/></font>"));
  ASSERT_TRUE(f.parse("<font><common lineHeight='10' scaleW='64' scaleH='64'/>"
                      "<char id='300' x='0'/><char id='66' x='1' width='5' xadvance='6'/></font>"));
  EXPECT_FALSE(f.hasKerning);
  EXPECT_EQ(f.text_width("BB"), 12);
  EXPECT_EQ(f.kern('B', 'B'), 0);
}

TEST(LogConsole, LinesWrapsLimitAndColours) {
  LogConsole c;
  c.append("\nhello", false);
  c.append("\nbad", true);
  c.append(" more", true);
  ASSERT_EQ(c.lines().size(), 2u);
  EXPECT_EQ(c.lines()[0].text, "hello");
  EXPECT_FALSE(c.lines()[0].error);
  EXPECT_EQ(c.lines()[1].text, "bad more");
  EXPECT_TRUE(c.lines()[1].error);

  LogConsole w;
  w.append("\n" + std::string(600, 'x'), false);
  ASSERT_EQ(w.lines().size(), 3u);
  EXPECT_EQ(w.lines()[0].text.size(), 255u);
  EXPECT_EQ(w.lines()[1].text.size(), 255u);
  EXPECT_EQ(w.lines()[2].text.size(), 90u);

  LogConsole many;
  for (int i = 0; i < 300; ++i) many.append("\nline " + std::to_string(i), false);
  ASSERT_EQ(many.lines().size(), 256u);
  EXPECT_EQ(many.lines().front().text, "line 44");
  EXPECT_EQ(many.lines().back().text, "line 299");
}

TEST(LogConsole, FadesAfterThirtySecondsAndComesBack) {
  LogConsole c;
  c.append("\nmessage", false);
  for (int i = 0; i < 29 * 50; ++i) c.fade(0.02f);
  EXPECT_TRUE(c.visible());
  for (int i = 0; i < 2 * 50; ++i) c.fade(0.02f);
  EXPECT_NEAR(c.alpha, 0.05f, 0.006f);
  EXPECT_FALSE(c.visible());
  c.append("\nagain", true);
  EXPECT_EQ(c.alpha, 1.0f);
  EXPECT_TRUE(c.visible());
}

TEST(LogConsole, RepeatedLinesCollapseWithACount) {
  LogConsole c;
  for (int i = 0; i < 3; ++i) c.append("\nwarning: framerate below 5 fps!", true);
  c.append("\nlines deleted:1", false);
  c.append("\nlines deleted:1", false);
  c.append("\nlines deleted:12", false);
  ASSERT_EQ(c.lines().size(), 3u);
  EXPECT_EQ(c.lines()[0].shown(), "warning: framerate below 5 fps!  (x3)");
  EXPECT_EQ(c.lines()[1].shown(), "lines deleted:1  (x2)");
  EXPECT_EQ(c.lines()[2].shown(), "lines deleted:12");
  // The same text in the other colour is another line.
  c.append("\nlines deleted:12", true);
  EXPECT_EQ(c.lines().size(), 4u);
}

// "While loading": everything shows until a game has run 3 s, then the console goes within a second; afterwards
// only an error other than the frame-rate warning brings it back, for a few seconds.
TEST(LogConsole, WhileLoadingHidesOnceTheFirstGameRan) {
  LogConsole c;
  auto run = [&c](float seconds, bool game) {
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) c.step(0.02f, game);
  };
  c.append("\nloading fonts:", false);
  run(20, false);  // menus only: the loading text stays
  EXPECT_TRUE(c.visible());
  run(2.9f, true);
  EXPECT_FALSE(c.settled());
  c.append("\nlines deleted:1", false);  // still settling: news shows
  run(0.2f, true);
  EXPECT_TRUE(c.settled());
  run(1.0f, false);
  EXPECT_FALSE(c.visible());
  c.append("\nlines deleted:2", false);
  c.append("\nwarning: framerate below 5 fps!\nwarning: framerate below 5 fps!", true);
  run(0.1f, true);
  EXPECT_FALSE(c.visible());
  c.append("\ncould not open the sound device", true);
  run(3.0f, true);
  EXPECT_TRUE(c.visible());
  run(2.0f, true);
  EXPECT_FALSE(c.visible());
}

TEST(LogConsole, AlwaysAndOff) {
  LogConsole always;
  always.mode = LogConsole::Mode::Always;
  always.append("\nloading", false);
  for (int i = 0; i < 500; ++i) always.step(0.02f, true);
  EXPECT_TRUE(always.visible());  // fades over half a minute, as before
  always.alpha = 0;
  always.append("\nlines deleted:1", false);
  EXPECT_TRUE(always.visible());

  LogConsole off;
  off.mode = LogConsole::Mode::Off;
  off.append("\nerror", true);
  EXPECT_FALSE(off.visible());
}

TEST(LogConsole, CaptureForwardsToTheRealStreamsIncludingAtTheEnd) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    LogConsole c;
    c.startCapture();
    std::cout << "\nloading fonts:";
    std::cerr << "\nmissing thing";
    c.forward();
    ASSERT_EQ(c.lines().size(), 2u);
    EXPECT_EQ(c.lines()[1].text, "missing thing");
    EXPECT_TRUE(c.lines()[1].error);
    std::cout << "\nworld free'd";  // written after the last draw: must still arrive
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nloading fonts:\nworld free'd");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nmissing thing");
}

}  // namespace

#include "render/bevel.h"

namespace {

struct CollectSink : BevelSink {
  std::vector<BevelVertex> v;
  void triangle(const BevelVertex& a, const BevelVertex& b, const BevelVertex& c) override {
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
  }
  std::size_t triangles() const { return v.size() / 3; }
};

const float kRed[4] = {1, 0, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};

BevelBlock block(float x, float y, bool l, bool r, bool t, bool b, int style = 1) {
  BevelBlock blk;
  blk.x = x;
  blk.y = y;
  blk.left = l;
  blk.right = r;
  blk.top = t;
  blk.bottom = b;
  blk.color = kRed;
  blk.rightColor = kBlue;
  blk.topColor = kBlue;
  blk.alpha = 0.5f;
  blk.bevel = 0.15f;
  blk.blendJoins = style != 0;
  return blk;
}

TEST(BevelledBlock, LoneCubeIsClosedAndWoundOutwards) {
  CollectSink s;
  emitBevelledBlock(s, block(0, 0, false, false, false, false));
  EXPECT_EQ(s.triangles(), 6u * 2 + 12u * 2 + 8u);
  for (std::size_t i = 0; i < s.v.size(); i += 3) {
    const BevelVertex &a = s.v[i], &b = s.v[i + 1], &c = s.v[i + 2];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    EXPECT_GT(n[0] * a.nx + n[1] * a.ny + n[2] * a.nz, 0) << "triangle " << i / 3 << " faces inwards";
    for (const BevelVertex* p : {&a, &b, &c}) {
      EXPECT_GE(p->x, 0);
      EXPECT_LE(p->x, 1);
      EXPECT_EQ(p->a, 0.5f);
    }
  }
}

TEST(BevelledBlock, TwoBlockBarHasNoInnerFacesAndJoinsSmoothly) {
  CollectSink s;
  emitBevelledBlock(s, block(0, 0, false, true, false, false));
  emitBevelledBlock(s, block(1, 0, true, false, false, false));
  for (std::size_t i = 0; i < s.v.size(); i += 3) {
    const BevelVertex* t[3] = {&s.v[i], &s.v[i + 1], &s.v[i + 2]};
    // Nothing faces along x inside the bar, and nothing lies in the plane between the blocks.
    const bool inner = t[0]->x > 0.5f && t[0]->x < 1.5f && t[0]->nx != 0;
    EXPECT_FALSE(inner) << "inner face or bevel at triangle " << i / 3;
    EXPECT_FALSE(t[0]->x == 1 && t[1]->x == 1 && t[2]->x == 1);
  }
  // The front surface is continuous from the first block's inset to the second's, with the colour blended.
  CollectSink first;
  emitBevelledBlock(first, block(0, 0, false, true, false, false));
  bool joinFront = false;
  for (const BevelVertex& p : first.v) {
    if (p.nz == 1 && p.x == 1.15f && p.z == 1) {
      joinFront = true;
      EXPECT_EQ(p.b, 1.0f);  // the neighbour's colour (blue) on its side
    }
  }
  EXPECT_TRUE(joinFront);
}

TEST(BevelledBlock, ClassicKeepsOwnColourAcrossJoins) {
  CollectSink s;
  emitBevelledBlock(s, block(0, 0, false, true, true, false, 0));
  for (const BevelVertex& p : s.v) {
    EXPECT_EQ(p.r, 1.0f);
    EXPECT_EQ(p.b, 0.0f);
  }
}

TEST(BevelledBlock, ZeroAndHalfBevel) {
  CollectSink plain;
  BevelBlock b0 = block(0, 0, false, false, false, false);
  b0.bevel = 0;
  emitBevelledBlock(plain, b0);
  EXPECT_EQ(plain.triangles(), 6u * 2 + 12u * 2 + 8u);  // a plain cube, the strips have zero width
  CollectSink half;
  BevelBlock b5 = b0;
  b5.bevel = 0.5f;
  emitBevelledBlock(half, b5);
  EXPECT_EQ(half.triangles(), 12u * 2 + 8u);  // the face squares are empty and left out
}

TEST(BlockAlpha, MarkerAndBlink) {
  EXPECT_FLOAT_EQ(markerAlpha(11.0f, 10, 20), 0.7f / 20 + 0.2f);  // one row above its landing place
  EXPECT_FLOAT_EQ(markerAlpha(10.0f, 10, 20), 0.2f);
  EXPECT_FLOAT_EQ(markerAlpha(19.5f, 0, 20), 19.5f * 0.7f / 20 + 0.2f);
  EXPECT_EQ(blockAlpha(false, 0.8f, 0.3f), 0.8f);
  EXPECT_NEAR(blockAlpha(true, 1.0f, 0.0f), 0.5f, 1e-6);
  float lo = 1, hi = 0;
  for (int i = 0; i < 100; ++i) {
    const float a = blockAlpha(true, 1.0f, static_cast<float>(i) * 0.005f);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_LT(lo, 0.01f);  // flickers nearly off and fully on
  EXPECT_GT(hi, 0.99f);
}

}  // namespace

#include "render/font.h"
#include "render/hud.h"
#include "tile/game_statistics.h"

namespace {

TEST(Hud, StatisticsTimeAndLines) {
  EXPECT_EQ(statisticsTime(5 * 60 + 7), "005:07");
  EXPECT_EQ(statisticsTime(0), "000:00");
  EXPECT_EQ(statisticsTime(59), "000:59");
  EXPECT_EQ(statisticsTime(1000 * 60 + 1), "1000:01");
  EXPECT_EQ(linesText(3), "3");  // the count of cleared rows, never negated
}

// The pause text names the bound pause key; the keyboard's Pause key when nothing is bound.
TEST(Hud, PauseTextNamesTheBoundKey) {
  EXPECT_EQ(pauseText(keyBinding('p')), "paused. press P again to continue...");
  EXPECT_EQ(pauseText(keyBinding(' ')), "paused. press SPACE again to continue...");
  EXPECT_EQ(pauseText(InputEvent{}), "paused. press PAUSE again to continue...");
}

// The head-up score climbs in arena steps while the game runs, and is the final score once the game has ended.
TEST(Hud, ScoreIsTheFinalOneAfterTheGame) {
  glFont_Nehe_Builtin font;
  font.metrics = BuiltinFontMetrics::make(false, 256, 256, kBuiltinFontWidths);
  GameStatistics stats;
  stats.score = 770;
  stats.shownScore = 390;
  EXPECT_EQ(hud_layout(font, stats, 1, false, 800, 600).front().text, "SCORE:390");
  EXPECT_EQ(hud_layout(font, stats, 1, false, 800, 600, true, pauseText({}), true).front().text, "SCORE:770");
  const std::vector<HudText> paused = hud_layout(font, stats, 1, true, 800, 600, false, pauseText(keyBinding('p')));
  EXPECT_EQ(paused.back().text, "paused. press P again to continue...");
}

}  // namespace

#include "render/title_overlay.h"

namespace {

TEST(TitleOverlay, StrokeFontAndAnimation) {
  for (char c : std::string("CUBELUNE3DSTACKRUN")) EXPECT_TRUE(strokeHasGlyph(c)) << c;
  EXPECT_FLOAT_EQ(strokeTextWidth("L"), 0.7f);
  EXPECT_FLOAT_EQ(strokeTextWidth("L L"), 0.7f + 0.5f + 0.7f);  // unknown characters advance as a blank

  TitleOverlay t;
  for (int i = 0; i < 250; ++i) t.step(0.02f);  // 5 s: fully faded in
  EXPECT_FLOAT_EQ(t.alpha, 1.0f);
  EXPECT_FLOAT_EQ(t.size, 1.0f);
  for (int i = 0; i < 100; ++i) t.step(0.02f);  // then it shrinks to 0.3 of the window width
  EXPECT_NEAR(t.size, 0.3f, 0.03f);
  for (int i = 0; i < 60; ++i) t.step(0.02f);  // and moves up while the byline appears
  EXPECT_FLOAT_EQ(t.size, 0.3f);
  EXPECT_FLOAT_EQ(t.height, 0.5f);
  EXPECT_FLOAT_EQ(t.byline, 1.0f);
  t.fadeOut = true;
  for (int i = 0; i < 50; ++i) t.step(0.02f);
  EXPECT_NEAR(t.alpha, 0.6f, 1e-4f);
}

}  // namespace
