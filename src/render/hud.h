#pragma once

#include <string>
#include <vector>

#include "render/layout_report.h"
#include "stored/input_event.h"

class glFont;
struct GameStatistics;
struct Options;
struct PopupState;

// Statistics time as minutes and seconds, "MMM:SS" (005:07).
std::string statisticsTime(int seconds);
// The value after "LINES:": the count of cleared rows (other displays of the count show it the same way).
std::string linesText(int lines);

// One text of the head-up display at its place (lower left corner).
struct HudText {
  float x = 0, y = 0;
  std::string text;
};
// "paused. press P again to continue...": the bound pause key's name in capitals; PAUSE (the keyboard's Pause key,
// which always works) when nothing is bound.
std::string pauseText(const InputEvent& pauseKey);
// Score, level, lines and the next-piece caption top left; `pauseLine` centred while paused. What draw_hud
// draws and the layout reports.
// `gameOver`: "GAME OVER" over the arena while the closing explosions of a player's game run.
// `over`: the game has ended: the score is its final one (the shown score climbs only while the arena steps).
std::vector<HudText> hud_layout(const glFont& big, const GameStatistics& stats, int level, bool paused, int width,
                                int height, bool gameOver = false, const std::string& pauseLine = pauseText({}),
                                bool over = false);
LayoutBox hud_text_box(const glFont& big, const HudText& text);
// The key reference under the pause text: per active player a column with the player's name and every action with
// its key, button or axis ("-" when unbound), from the live bindings, centred below `top`.
std::vector<HudText> key_reference_layout(const glFont& small, const Options& options, int width, float top);
void draw_texts(const glFont& font, const std::vector<HudText>& texts);
void draw_hud(const glFont& big, const std::vector<HudText>& texts);
// The statistics panel top right: playing time, rates, squares, the rate graph and the combo bars.
struct StatisticsLayout {
  LayoutBox panel;       // the rounded quad
  float timeY = 0;       // the playing time's line
  float firstLineY = 0;  // the first of the six small lines
  float graphY = 0;      // the rate graph's axis
  float barsY = 0;       // the combo bars' foot
  LayoutBox extent;      // everything it may draw (the bars with their numbers reach below the quad)
};
StatisticsLayout statistics_layout(const glFont& big, const glFont& small, int width, int height);
void draw_statistics_panel(const glFont& big, const glFont& small, const GameStatistics& stats, const Options& options,
                           int width, int height);
// The logo texture as a quad from (10, 10) to (110, 60).
LayoutBox logo_box();
void draw_logo(unsigned int texture);
// Pop-up texts (white, fading when asked) and one-step texts (opaque white) with the big font at their places in
// whole pixels; they move in the game runner's step. Nothing without the big font.
void draw_popups(const glFont& big, const PopupState& popups);
