#pragma once

#include <string>

class glFont;
struct GameStatistics;
struct Options;
struct PopupState;

// Statistics time as minutes and seconds, "MMM:SS" (005:07).
std::string statisticsTime(int seconds);
// The value after "LINES:": the count of cleared rows (other displays of the count show it the same way).
std::string linesText(int lines);

// Score, level, lines and the next-piece caption top left; the pause text centred while paused.
void draw_hud(glFont& big, const GameStatistics& stats, int level, bool paused, int width, int height);
// The statistics panel top right: playing time, rates, squares, the rate graph and the combo bars.
void draw_statistics_panel(glFont& big, glFont& small, const GameStatistics& stats, const Options& options,
                           int width, int height);
// The logo texture as a quad from (10, 10) to (110, 60).
void draw_logo(unsigned int texture);
// Pop-up texts (white, fading when asked) and one-step texts (opaque white) with the big font at their places in
// whole pixels; they move in the game runner's step. Nothing without the big font.
void draw_popups(glFont& big, const PopupState& popups);
