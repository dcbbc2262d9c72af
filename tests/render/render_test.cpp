#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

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
