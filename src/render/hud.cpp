/*
 * Lays out and draws the 2D texts and panels over the game. Layout functions turn the font's
 * measurements and the game's state into texts or boxes, and drawing functions pass these to the
 * font or to OpenGL; the statistics panel and the logo fetch their own layout, while draw_hud
 * expects the finished list. Coordinates are window pixels with y growing upwards, so lines run
 * down by subtracting from y. Drawing sets global GL state such as colour and texturing, so the
 * order of the calls matters.
 */
#include "render/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fx/popups.h"
#include "render/font.h"
#include "stored/game_action.h"
#include "stored/input_event.h"
#include "stored/options.h"
#include "tile/game_statistics.h"

// Negative times count as 0. Minutes are padded to three digits but may take more, so 307 gives
// 005:07 and 60000 gives 1000:00; buf has room for the largest int.
std::string statisticsTime(int seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03d:%02d", seconds / 60, seconds % 60);
  return buf;
}

std::string linesText(int lines) { return std::to_string(lines); }

std::string pauseText(const InputEvent& pauseKey) {
  std::string key = describeInput(pauseKey);
  if (key.empty()) key = "pause";
  // Letters only: the key names are ASCII (Latin-1 names of other keys keep their letters as they are).
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return "paused. press " + key + " again to continue...";
}

std::vector<HudText> hud_layout(const glFont& big, const GameStatistics& stats, int level, bool paused, int width,
                                int height, bool gameOver, const std::string& pauseLine, bool over) {
  const int L = big.line_height();
  const int step = static_cast<int>(static_cast<float>(L) * 1.2f);
  std::vector<HudText> t;
  // Heights run down from the top: with L = 20 and height 600 the first line sits at 570 and the
  // next ones 24 lower each, at 546, 522 and 498.
  float y = static_cast<float>(height - L - 10);
  const int score = over ? stats.score : stats.shownScore;
  for (const std::string& line : {"SCORE:" + std::to_string(score), "LEVEL:" + std::to_string(level),
                                  "LINES:" + linesText(stats.lines), std::string("next piece:")}) {
    t.push_back({10, y, line});
    y -= static_cast<float>(step);
  }
  if (gameOver) {
    const std::string text = "GAME OVER";
    t.push_back({static_cast<float>(static_cast<int>((width - big.text_width(text)) / 2)),
                 static_cast<float>(static_cast<int>((height - L) / 2)), text});
  }
  if (paused) {
    const std::string& text = pauseLine;
    t.push_back({static_cast<float>(static_cast<int>((width - big.text_width(text)) / 2)),
                 static_cast<float>(static_cast<int>((height - L) / 2)), text});
  }
  return t;
}

LayoutBox hud_text_box(const glFont& big, const HudText& t) {
  return LayoutBox{t.x, t.y, static_cast<float>(big.text_width(t.text)), static_cast<float>(big.line_height())};
}

// Works in two passes, because the first column's x depends on the total width: the first pass
// measures each player's column, the second places the texts with the widths found.
std::vector<HudText> key_reference_layout(const glFont& small, const Options& o, int width, float top) {
  const int players = std::clamp(o.players, 1, kMaxPlayers);
  const float L = static_cast<float>(small.line_height());
  constexpr int kHalf = kGameActionCount / 2;  // the moves and the basic turns, then the advanced actions
  auto w = [&small](const std::string& t) { return static_cast<float>(small.text_width(t)); };
  // Per player: a heading over two columns of actions, each an action's label and its binding.
  struct Column {
    std::string heading;
    std::vector<std::string> labels, keys;
    float labelW[2] = {0, 0}, keyW[2] = {0, 0}, width = 0;
  };
  std::vector<Column> columns(static_cast<std::size_t>(players));
  float total = 0;
  const float gap = 3 * L;
  for (int p = 0; p < players; ++p) {
    Column& c = columns[static_cast<std::size_t>(p)];
    const PlayerSettings& s = o.playerSettings[p];
    // The search stops at the array's end, so a name that fills playerName without a terminator is
    // still read within bounds.
    const std::string name(s.playerName, std::find(s.playerName, s.playerName + sizeof s.playerName, '\0'));
    c.heading = "Player " + std::to_string(p + 1) + (name.empty() ? "" : " (" + name + ")") + ":";
    for (int a = 0; a < kGameActionCount; ++a) {
      const std::string key = describeInput(s.bindings[a]);
      c.labels.push_back(gameActionLabel(a));
      c.keys.push_back(key.empty() ? "-" : key);
      const int half = a < kHalf ? 0 : 1;
      c.labelW[half] = std::max(c.labelW[half], w(c.labels.back()));
      c.keyW[half] = std::max(c.keyW[half], w(c.keys.back()));
    }
    // Label and key are L / 2 apart, the two halves 2 * L. With L = 20, labels of 80 and 100 and
    // keys of 30 and 50 this makes 80 + 10 + 30 + 40 + 100 + 10 + 50 = 320, unless the heading is
    // wider.
    c.width = std::max(w(c.heading), c.labelW[0] + L / 2 + c.keyW[0] + 2 * L + c.labelW[1] + L / 2 + c.keyW[1]);
    total += c.width + (p > 0 ? gap : 0);
  }
  std::vector<HudText> t;
  float x = std::round((static_cast<float>(width) - total) / 2);
  for (const Column& c : columns) {
    t.push_back({x, top - L, c.heading});
    // Must repeat the spacing used in c.width, or the second half would run out of the measured
    // column.
    const float second = x + c.labelW[0] + L / 2 + c.keyW[0] + 2 * L;
    for (int a = 0; a < kGameActionCount; ++a) {
      const int half = a < kHalf ? 0 : 1;
      const float cx = half == 0 ? x : second;
      // a % kHalf starts the second half at the first row again, which needs an even
      // kGameActionCount. The first row lies 1.5 lines below the heading.
      const float y = top - L * (2.5f + static_cast<float>(a % kHalf));
      t.push_back({cx, y, c.labels[static_cast<std::size_t>(a)]});
      t.push_back({cx + c.labelW[half] + L / 2, y, c.keys[static_cast<std::size_t>(a)]});
    }
    x += c.width + gap;
  }
  return t;
}

void draw_texts(const glFont& font, const std::vector<HudText>& texts) { draw_hud(font, texts); }

void draw_hud(const glFont& big, const std::vector<HudText>& texts) {
  if (texts.empty()) return;
  begin_text(big);
  glColor4f(1, 1, 1, 1);
  for (const HudText& t : texts) big.draw_text(t.x, t.y, t.text);
  end_text(big);
}

StatisticsLayout statistics_layout(const glFont& big, const glFont& small, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float L = static_cast<float>(big.line_height()), sl = static_cast<float>(small.line_height());
  StatisticsLayout s;
  s.panel = LayoutBox{w - 230, h - 185, 220, 175};
  s.timeY = h - L - 11;
  s.firstLineY = h - L - sl - 13;
  // With height 600, big lines of 20 and small ones of 12, firstLineY is 555, graphY is 555 - 78 -
  // 50 = 427 and barsY 397. The 6 is the number of small lines; the 50 holds the graph's height of
  // 45 and a gap of 5.
  s.graphY = s.firstLineY - 6 * (sl + 1) - 50;
  s.barsY = s.graphY - 30;
  // The tallest bar (40 counts of 4 pixels) with its count above, the slot numbers below.
  LayoutBounds b;
  b.add(s.panel);
  // Reaches one small line below barsY and 161 pixels plus one small line above it, which matches
  // the cap of 40 in draw_statistics_panel; change both together.
  b.add(LayoutBox{w - 220, s.barsY - sl, 200, 40 * 4 + 1 + sl + sl});
  s.extent = b.box();
  return s;
}

LayoutBox logo_box() { return LayoutBox{10, 10, 100, 50}; }

namespace {
void roundedRect(float x0, float y0, float x1, float y1, float r) {
  glBegin(GL_POLYGON);
  // The corner centres go counter-clockwise from the top right, matching the angle ranges 0 to 90,
  // 90 to 180 and so on. Another order would cross the outline, and GL_POLYGON needs a convex one.
  const float cx[4] = {x1 - r, x0 + r, x0 + r, x1 - r};
  const float cy[4] = {y1 - r, y1 - r, y0 + r, y0 + r};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= 6; ++i) {
      const float a = (static_cast<float>(c) * 90.0f + static_cast<float>(i) * 15.0f) * 3.14159265f / 180.0f;
      glVertex2f(cx[c] + r * std::cos(a), cy[c] + r * std::sin(a));
    }
  glEnd();
}
}  // namespace

void draw_statistics_panel(const glFont& big, const glFont& small, const GameStatistics& s, const Options& o, int width,
                           int height) {
  const float w = static_cast<float>(width);
  const StatisticsLayout layout = statistics_layout(big, small, width, height);
  const LayoutBox& box = layout.panel;
  glDisable(GL_TEXTURE_2D);
  glColor4f(0, 0, 0, 0.3f);
  roundedRect(box.x, box.y, box.x + box.w, box.y + box.h, 10);

  begin_text(big);
  glColor4f(1, 1, 1, 1);
  big.draw_text(w - 205, layout.timeY, statisticsTime(s.playSeconds));
  end_text(big);

  const int sl = small.line_height();
  float y = layout.firstLineY;
  const float labelX = w - 200, valueX = w - 114;
  // The 0.01 avoids a division by zero before the first second has passed; 30 pieces in 60 seconds
  // give 1800 / 60.01, cut to 29.
  const int avg = static_cast<int>(static_cast<float>(s.pieces) * 60.0f / (static_cast<float>(s.playSeconds) + 0.01f));
  begin_text(small);
  glColor4f(1, 1, 1, 1);
  auto line = [&](const std::string& label, const std::string& value) {
    small.draw_text(labelX, y, label);
    small.draw_text(valueX, y, value);
    y -= static_cast<float>(sl + 1);
  };
  // No rate until the first pieces have fallen.
  line("cur. bpm:", s.currentRate < 0 ? std::string("-") : std::to_string(static_cast<int>(s.currentRate)));
  line("avg. bpm:", std::to_string(avg));
  line("squares:", "");
  line("4x4: ", std::to_string(s.silverSquares));
  line("4x8: ", std::to_string(s.goldSquares));
  line("8x8: ", std::to_string(s.bigGoldSquares));
  end_text(small);

  // Rate graph: axes, the history as a green line (one pixel per entry), the average as a red line.
  const float gx = w - 220, gy = layout.graphY, gh = 45;
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 0.6f);
  glBegin(GL_LINES);
  glVertex2f(gx, gy);
  glVertex2f(gx + 200, gy);
  glVertex2f(gx, gy);
  glVertex2f(gx, gy + gh);
  glEnd();
  // Starting at 1 avoids a division by zero while the history holds only zeros, and taking avg in
  // as well keeps the red line within the graph.
  int maxRate = 1;
  for (int r : s.rateHistory) maxRate = std::max(maxRate, r);
  maxRate = std::max(maxRate, avg);
  glColor4f(0, 1, 0, 0.9f);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < 200; ++i) {
    // The history is a ring read from rateIndex on: with rateIndex 150, i = 49 reads entry 199 and
    // i = 50 wraps to entry 0.
    const int v = s.rateHistory[(s.rateIndex + i) % 200];
    glVertex2f(gx + static_cast<float>(i), gy + gh * static_cast<float>(v) / static_cast<float>(maxRate));
  }
  glEnd();
  // The average is an upright line whose distance along the axis is its share of maxRate: 30 of 60
  // lies at gx + 100.
  const float ax = gx + std::min(199.0f, 200.0f * static_cast<float>(avg) / static_cast<float>(maxRate));
  glColor4f(1, 0, 0, 0.9f);
  glBegin(GL_LINES);
  glVertex2f(ax, gy);
  glVertex2f(ax, gy + gh);
  glEnd();

  // Combo bars for slots 1 to 9 (combos of 2 to 10 clears), 18 wide, 4 pixels per count, 20 apart.
  const float by = layout.barsY;
  for (int i = 1; i <= 9; ++i) {
    const int count = s.combos[i];
    if (count == 0) continue;
    const float bx = w - 219 + static_cast<float>(i - 1) * 20;
    const float* c = o.blockColors[i % 7];
    glDisable(GL_TEXTURE_2D);
    glColor4f(c[0], c[1], c[2], 0.6f);
    // The bar stops growing at 160 pixels, though the number above it still shows the full count.
    const float top = by + static_cast<float>(std::min(count, 40) * 4);
    glBegin(GL_QUADS);
    glVertex2f(bx, by);
    glVertex2f(bx + 18, by);
    glVertex2f(bx + 18, top);
    glVertex2f(bx, top);
    glEnd();
    begin_text(small);
    glColor4f(1, 1, 1, 1);
    const std::string n = std::to_string(i + 1), k = std::to_string(count);
    small.draw_text(bx + 9 - static_cast<float>(small.text_width(n)) / 2, by - static_cast<float>(sl), n);
    small.draw_text(bx + 9 - static_cast<float>(small.text_width(k)) / 2, top + 1, k);
    end_text(small);
  }
}

void draw_logo(unsigned int texture) {
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4f(1, 1, 1, 1);
  const LayoutBox b = logo_box();
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(b.x, b.y);
  glTexCoord2f(1, 0);
  glVertex2f(b.x + b.w, b.y);
  glTexCoord2f(1, 1);
  glVertex2f(b.x + b.w, b.y + b.h);
  glTexCoord2f(0, 1);
  glVertex2f(b.x, b.y + b.h);
  glEnd();
}

void draw_popups(const glFont& big, const PopupState& popups) {
  if (!big.built()) return;
  begin_text(big);
  for (const PopupText& p : popups.timed) {
    if (p.remaining < 0.0f) continue;  // leaves in this frame's motion, unseen
    glColor4f(1, 1, 1, popupAlpha(p));
    big.draw_text(std::trunc(p.x), std::trunc(p.y), p.text);
  }
  // Without this reset the one-frame texts would take over the alpha of the last faded popup.
  glColor4f(1, 1, 1, 1);
  for (const OneFrameText& t : popups.oneFrame) big.draw_text(std::trunc(t.x), std::trunc(t.y), t.text);
  end_text(big);
}
