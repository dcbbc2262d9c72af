#include "app/frame_layout.h"

#include <algorithm>
#include <cmath>

#include "menu/game_menus.h"
#include "menu/glm_painter_gl.h"
#include "menu/highscore_screen.h"
#include "render/camera.h"
#include "render/font.h"
#include "render/log_console.h"
#include "render/title_overlay.h"
#include "stored/options.h"

std::string replayLine(const std::string& name, int score) {
  return "REPLAY - " + (name.empty() ? std::string() : name + " - ") + "score " + std::to_string(score);
}

FrameLayers layoutFrame(const FrameLayoutInput& in) {
  FrameLayers f;
  f.arena = arenaScreenBox(in.arenaRows, in.arenaColumns, in.width, in.height);
  LayoutReport& r = f.shown;
  const bool highscores = in.highscores != nullptr && in.small != nullptr && in.highscores->shown();
  if (in.menus != nullptr && in.small != nullptr) {
    in.menus->arena = f.arena;
    f.menus = !highscores;
    in.menus->lay_out(*in.small, in.width, in.height);
    in.menus->report(r, *in.small, f.menus);
  }
  // The screen's rows and scrolling follow the layer's size also while it is closed (its layout is then empty).
  if (in.highscores != nullptr) in.highscores->setArea(in.width, in.height);
  if (in.highscores != nullptr && in.small != nullptr) in.highscores->layOutHighscoreScreen(GlmGlPainter(*in.small));
  if (highscores) {
    GlmGlPainter metrics(*in.small);
    GlmBoundsPainter table(metrics);
    in.highscores->drawHighscoreScreen(table);
    if (table.bounds.any) r.addPanel("highscore view", "table", table.bounds.box());
  }
  // The back where the front leaves room, each part where the parts before it leave room: the title (the start
  // menu's name), the console, the head-up display, the logo, the statistics panel.
  auto clear = [&r](const LayoutBox& b) { return !r.covers(b); };
  if (in.extras && in.title != nullptr) {
    const TitleOverlay::Layout t = in.title->layout(in.width, in.height);
    f.title = t.scale > 0 && clear(t.label) && clear(t.byline);
    if (f.title) {
      r.addText("title", in.title->label, t.label);
      if (!t.byline.empty()) r.addText("title", in.title->bylineText, t.byline);
    }
  }
  if (in.extras && in.console != nullptr) {
    in.console->lay_out(in.height);
    const LayoutBox b = in.console->box();
    f.console = !b.empty() && clear(b);
    if (f.console) r.addPanel("log console", "lines", b);
  }
  // One line of the small font at the window's right edge at `y` (beside the arena, under the queue), where the front
  // leaves it room.
  const auto note = [&](const std::string& text, float y, const char* owner) {
    if (text.empty() || in.small == nullptr) return;
    const float w = static_cast<float>(in.small->text_width(text));
    const HudText t{std::round(static_cast<float>(in.width) - w - 10), y, text};
    const LayoutBox b{t.x, t.y, w, static_cast<float>(in.small->line_height())};
    if (!clear(b)) return;
    f.notes.push_back(t);
    r.addText(owner, t.text, b);
  };
  if (in.small != nullptr) {
    note(in.hint, 10, "mouse hint");
    note(in.replay, static_cast<float>(10 + (in.hint.empty() ? 0 : in.small->line_height() + 4)), "replay");
  }
  if (in.big != nullptr && in.stats != nullptr) {
    const std::string pauseLine = pauseText(in.options != nullptr ? in.options->pauseKey : InputEvent{});
    std::vector<HudText> hud =
        hud_layout(*in.big, *in.stats, in.level, in.paused, in.width, in.height, in.gameOver, pauseLine, in.over);
    // With the game paused and the menus away, which keys do what, under the pause text.
    if (in.paused && in.small != nullptr && in.options != nullptr && !hud.empty()) {
      HudText& pause = hud.back();
      const float L = static_cast<float>(in.big->line_height());
      if (static_cast<float>(in.big->text_width(pause.text)) > static_cast<float>(in.width) - 20) {
        // Too wide for the window in the big letters: it heads the key reference in the small ones.
        HudText small = pause;
        small.x = std::round((static_cast<float>(in.width) - static_cast<float>(in.small->text_width(small.text))) / 2);
        f.keys.push_back(small);
        hud.pop_back();
      }
      const float top =
          (f.keys.empty() ? pause.y - L / 2 : f.keys.front().y - static_cast<float>(in.small->line_height()));
      for (const HudText& t : key_reference_layout(*in.small, *in.options, in.width, top)) f.keys.push_back(t);
      // The block stays inside the window: it moves up, its heading with it.
      float lowest = top;
      for (const HudText& t : f.keys) lowest = std::min(lowest, t.y);
      if (lowest < 10) {
        const float up = 10 - lowest;
        for (HudText& t : f.keys) t.y += up;
        if (!hud.empty() && hud.back().text.rfind("paused.", 0) == 0) hud.back().y += up;
      }
    }
    for (const HudText& t : hud) {
      const LayoutBox b = hud_text_box(*in.big, t);
      if (!clear(b)) continue;
      f.hud.push_back(t);
      r.addText("head-up display", t.text, b);
    }
    std::vector<HudText> keys;
    for (const HudText& t : f.keys) {
      const LayoutBox b{t.x, t.y, static_cast<float>(in.small->text_width(t.text)),
                        static_cast<float>(in.small->line_height())};
      if (!clear(b)) continue;
      keys.push_back(t);
      r.addText("key reference", t.text, b);
    }
    f.keys = std::move(keys);
  }
  if (in.extras) {
    f.logo = clear(logo_box());
    if (f.logo) r.addPanel("logo", "logo", logo_box());
  }
  if (in.extras && in.big != nullptr && in.small != nullptr) {
    const LayoutBox b = statistics_layout(*in.big, *in.small, in.width, in.height).extent;
    f.statistics = clear(b);
    if (f.statistics) r.addPanel("statistics panel", "statistics", b);
  }
  return f;
}
