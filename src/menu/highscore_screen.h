#pragma once

#include <functional>
#include <string>
#include <vector>

#include "menu/glm_input.h"
#include "menu/glm_painter.h"
#include "score/highscore.h"
#include "stored/media_event.h"

struct Options;

// The highscore screen over the arena: the records of the current variant in a table with a title row, the new
// record's row pulsing with the name input in it after a game. While it shows it takes every event (only an open
// message box comes before it).
// The line under the table while the name is typed.
extern const char* const kNamePrompt;

// 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, 21st.
std::string ordinal(int n);

class HighscoreScreen {
 public:
  HighscoreScreen(HIGHSCORE& table, const Options& options);

  // After a game: the name input holds `name` with the cursor at its end, and the new row is scrolled into view.
  void openNameInput(const std::string& name);
  // The menu's "highscores": the records of the current parameters, no name input, the first row chosen.
  void open();
  // Back after a replay was watched: the same rows, the same row chosen, scrolled as before.
  void reopen();
  bool shown() const { return _table.screenShown; }

  // Every event while the screen shows goes here first (y counted upwards). True when taken: always while shown.
  bool highscoreScreenEvent(MediaEvent& event);
  // One physics step while shown: the name input's cursor and the new row's pulse.
  void step(float dt);
  // The window size, for the rows that fit and the scrolling limit.
  void setArea(int width, int height);
  // Lays out the table centred in the window with the font's metrics: its rows, columns (the name column only
  // grows), the "watch replay" labels clicks find and the name input's field. Before each draw.
  void layOutHighscoreScreen(const GlmMetrics& metrics);
  // Draws the table as last laid out.
  void drawHighscoreScreen(GlmPainter& painter) const;

  Glm_Widget_Input nameInput;
  // Whether a row has a replay to watch (asked when the screen opens); unset: none has.
  std::function<bool(const SCORE&)> hasReplay;
  // "watch replay" chosen for a row: Return on the chosen row, or a click on its label.
  std::function<void(const SCORE&)> onWatch;
  // The row the arrow keys chose (-1: none, while the name is typed).
  int chosenRow() const { return _chosen; }
  // The results panel beside the table after a game: score, lines, level reached, time, pieces, squares by size,
  // best combo and the rank in the variant ("rank: 3rd of 27").
  std::vector<std::string> resultLines() const;

 private:
  void clampScroll();
  void choose(int row);
  bool watchable(int row) const;
  void watch(int row);

  HIGHSCORE& _table;
  const Options& _options;
  int _width = 0, _height = 0;
  float _lineHeight = 0;       // of the last layout
  float _nameColumnWidth = 0;  // the widest name laid out so far: the column only grows
  int _chosen = -1;
  bool _framed = false;  // the arrows moved the choice: a frame shows it
  std::vector<bool> _replayOf;  // per variant row, when the screen opened
  struct Label {
    int row;
    float x0, y0, x1, y1;
  };
  std::vector<Label> _labels;  // where the last layout put the "watch replay" labels, for clicks
  // The table as last laid out (layOutHighscoreScreen), which the draw reads.
  struct Table {
    bool shown = false;
    float L = 0, gap = 0, placeW = 0, scoreW = 0, dateW = 0, nameW = 0;
    int rows = 0, top = 0, shownRows = 0;
    bool input = false;  // the name input stands in the new row
    float width = 0, height = 0, x0 = 0, yTop = 0;
    std::vector<std::string> results;
    float resultsW = 0, resultsGap = 0;
    float promptW = 0;  // the line under the rows while the name is typed
  };
  Table _placed;
};
