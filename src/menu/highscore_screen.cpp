/*
 * Shows the highscore table over the game, takes the player's input for it and draws it. Opening
 * prepares the rows and the choice, events move the choice or go to the name field, and both work
 * on the scroll position, focus and shown flag kept in the shared HIGHSCORE object. The layout
 * then turns that state into positions in _placed and _labels. Drawing reads _placed, and mouse
 * clicks are tested against _labels, so a layout has to run after a change and before the next
 * draw. Heights count upwards: a row further down the table has a smaller y.
 */
#include "menu/highscore_screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/hud.h"
#include "stored/options.h"

namespace {
const char* const kWatchLabel = "watch replay";
}  // namespace

const char* const kNamePrompt = "type your name - Return keeps it";

HighscoreScreen::HighscoreScreen(HIGHSCORE& table, const Options& options) : _table(table), _options(options) {
  // The callback keeps a pointer to this object, so the screen must stay at the same address for
  // as long as the field can call it.
  nameInput.callback = [this](const std::string& name) { _table.nameEntered(name); };
  // The record keeps this many characters: the field takes no more while typing.
  nameInput.maxLength = sizeof(SCORE{}.name) - 1;
}

void HighscoreScreen::openNameInput(const std::string& name) {
  nameInput.set_text(name);
  nameInput.show(true);
  _table.nameInputFocused = true;
  // Without a choice the event code leaves out the arrows and the labels, and with no replay flags
  // watchable() is false for any row. This lasts until open() fills both again.
  _chosen = -1;
  _replayOf.clear();
  _table.screenShown = true;
  // The new row may be far down the list: start with it in view, so the player sees what they type.
  if (_lineHeight > 0 && _table.newRank >= 0) {
    const int rows =
        highscoreRowsShown(static_cast<int>(_table.variantScores.size()), _height, static_cast<int>(_lineHeight));
    // Puts the new row near the middle: index 40 with 20 rows shown gives 30. Index 3 would give
    // -7, which is left to clampScroll() below.
    _table.scrollTop = _table.newRank - rows / 2;
  }
  clampScroll();
}

void HighscoreScreen::open() {
  _table.rebuildVariantScores();
  nameInput.show(false);
  _table.nameInputFocused = false;
  _table.scrollTop = 0;
  _table.screenShown = true;
  // One flag per row, by the same index as variantScores, so this has to follow the rebuild above.
  // The answers are kept until the next opening.
  _replayOf.assign(_table.variantScores.size(), false);
  if (hasReplay)
    for (std::size_t i = 0; i < _replayOf.size(); ++i) _replayOf[i] = hasReplay(_table.variantScores[i]);
  _chosen = _table.variantScores.empty() ? -1 : 0;
  _framed = false;
}

void HighscoreScreen::reopen() {
  // open() resets the choice, the scroll position and the frame, so they are saved first and put
  // back afterwards.
  const int chosen = _chosen, top = _table.scrollTop;
  const bool framed = _framed;
  open();
  _framed = framed;
  // The rebuilt list may be shorter than before. If the old row is gone, the choice open() made
  // stays: the first row, or -1 for an empty list.
  if (chosen >= 0 && chosen < static_cast<int>(_table.variantScores.size())) _chosen = chosen;
  _table.scrollTop = top;
  clampScroll();
}

bool HighscoreScreen::watchable(int row) const {
  // The bounds are those of the flags, not of the table: while a name is typed the flags are empty
  // and the answer is false.
  return row >= 0 && row < static_cast<int>(_replayOf.size()) && _replayOf[row];
}

void HighscoreScreen::watch(int row) {
  if (!watchable(row) || !onWatch) return;
  // Stored before the callback runs, so that a click on another row's label moves the choice too
  // and reopen() can return to it.
  _chosen = row;
  onWatch(_table.variantScores[row]);
}

// The arrow keys move the choice; the table scrolls so that the chosen row stays in view.
void HighscoreScreen::choose(int row) {
  const int count = static_cast<int>(_table.variantScores.size());
  if (count == 0) return;
  _chosen = std::clamp(row, 0, count - 1);
  if (_lineHeight > 0) {
    const int rows = highscoreRowsShown(count, _height, static_cast<int>(_lineHeight));
    // Scrolls just as far as needed. With 20 rows shown from row 0, choosing row 20 gives a top of
    // 1, so the chosen row becomes the last one in view.
    if (_chosen < _table.scrollTop) _table.scrollTop = _chosen;
    if (_chosen >= _table.scrollTop + rows) _table.scrollTop = _chosen - rows + 1;
  } else {
    // Nothing has been laid out yet, so the number of rows in view is unknown: the chosen row
    // becomes the top one.
    _table.scrollTop = _chosen;
  }
}

void HighscoreScreen::setArea(int width, int height) {
  _width = width;
  _height = height;
}

void HighscoreScreen::clampScroll() {
  // The line height is 0 until the first layout; until then the scroll position stays as it was
  // set.
  if (_lineHeight > 0) clampHighscoreScroll(_table, _height, static_cast<int>(_lineHeight));
}

bool HighscoreScreen::highscoreScreenEvent(MediaEvent& e) {
  if (!_table.screenShown) return false;
  // Without a name being typed, the arrows choose a row and Return (or a click on its label) watches its replay.
  if (!_table.nameInputFocused && _chosen >= 0) {
    if (e.type == media_event::KeyDown) {
      const std::uint32_t key = e.key.keysym.sym;
      // The result is the number of rows to move. Zero means the event is no arrow and goes on to
      // the tests below.
      if (const int arrow = highscoreScreenArrow(e, _options)) {
        choose(_chosen + arrow);
        _framed = true;
        clampScroll();
        return true;
      }
      // Return on a row without a replay is not taken here: it falls through to the table's own
      // input below.
      if ((key == keys::Return || key == keys::KpEnter) && watchable(_chosen)) {
        watch(_chosen);
        return true;
      }
    } else if (e.type == media_event::MouseButtonDown && e.button.button == media_event::ButtonLeft) {
      const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
      // The right and upper edges are left out, so a click on the line shared by two stacked
      // labels belongs to one of them.
      for (const Label& l : _labels)
        if (x >= l.x0 && x < l.x1 && y >= l.y0 && y < l.y1) {
          watch(l.row);
          return true;
        }
    }
  }
  // The name input first: Return hands the name over (and the table saves), then closes the screen below.
  nameInput.on_event(e);
  // The field may have hidden itself on this event, so the focus is read back from it before the
  // table handles the same event.
  _table.nameInputFocused = nameInput.visible != 0;
  highscoreScreenInput(_table, e, _options);
  // The table's input may just have closed the screen; the field must not stay visible behind it.
  if (!_table.screenShown) nameInput.show(false);
  clampScroll();
  return true;
}

void HighscoreScreen::step(float dt) {
  if (!_table.screenShown) return;
  nameInput.tick();
  stepHighscoreScreen(_table, dt);
}

std::string ordinal(int n) {
  // The last two digits decide first: 112 gives 12 and so "112th", while 121 gives 21, falls
  // through to its last digit and becomes "121st".
  const int tens = n % 100, ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : ones == 1                ? "st"
                       : ones == 2                ? "nd"
                       : ones == 3                ? "rd"
                                                  : "th";
  return std::to_string(n) + suffix;
}

std::vector<std::string> HighscoreScreen::resultLines() const {
  const SCORE& s = _table.newScore;
  int best = 0;  // clears of the best combo
  // Slot k counts combos of k + 1 clears and the last slot in use wins: entries in slots 2 and 4
  // give 5. Slot 9 is printed as "10+", and no entry at all as "-".
  for (int k = 0; k < 10; ++k)
    if (s.combos[k] > 0) best = k + 1;
  std::vector<std::string> out = {
      "YOUR GAME",
      "score: " + std::to_string(s.score),
      "lines: " + std::to_string(s.lines),
      "level reached: " + std::to_string(s.endlevel),
      "time: " + statisticsTime(_table.newPlaySeconds),
      "pieces: " + std::to_string(s.pieces),
      "squares 4x4: " + std::to_string(s.silverSquares),
      "squares 4x8: " + std::to_string(s.goldSquares),
      "squares 8x8: " + std::to_string(s.bigGoldSquares),
      "best combo: " + (best > 0 ? std::to_string(best) + (best == 10 ? "+" : "") : std::string("-")),
  };
  // The rank counts from 0, so 2 reads "3rd". A negative rank means the game has no row, and the
  // line is left out.
  if (_table.newRank >= 0)
    out.push_back("rank: " + ordinal(_table.newRank + 1) + " of " + std::to_string(_table.variantScores.size()));
  return out;
}

void HighscoreScreen::layOutHighscoreScreen(const GlmMetrics& p) {
  Table& t = _placed;
  t.shown = _table.screenShown;
  _labels.clear();
  if (!t.shown) return;
  const float L = p.lineHeight();
  // Kept for the scrolling code, which needs the row height between layouts.
  _lineHeight = L;
  t.L = L;
  const std::vector<SCORE>& records = _table.variantScores;
  const int count = static_cast<int>(records.size());
  t.rows = highscoreRowsShown(count, _height, static_cast<int>(L));
  // Limits a copy for this layout and leaves the table's own scroll position alone.
  t.top = std::clamp(_table.scrollTop, 0, std::max(0, count - t.rows));
  t.input = _table.nameInputFocused && nameInput.visible;

  t.gap = p.textWidth(" ");
  // Sample texts fix these columns, so that they do not shift while the table scrolls. The name
  // column is measured from the rows in view.
  t.placeW = p.textWidth("000.");
  t.scoreW = p.textWidth("00000");
  t.dateW = p.textWidth("09.03.2005 22:52");
  for (int i = t.top; i < t.top + t.rows; ++i) {
    // The new row is measured by the text typed so far, so that the column widens along with it.
    const std::string name = t.input && i == _table.newRank ? nameInput.text : scoreName(records[i]);
    _nameColumnWidth = std::max(_nameColumnWidth, p.textWidth(name));
  }
  t.nameW = _nameColumnWidth;
  const bool anyReplay = std::find(_replayOf.begin(), _replayOf.end(), true) != _replayOf.end();
  // A replay anywhere in the list reserves the space, even out of view, so that scrolling does not
  // change the table's width.
  const float watchW = anyReplay ? 2 * t.gap + p.textWidth(kWatchLabel) : 0;
  // While the name is typed, a line under the rows says what to do.
  t.promptW = t.input ? p.textWidth(kNamePrompt) : 0;
  // The five gaps are the left margin, the three between the columns and one after the date, which
  // ends up as the right margin. The prompt needs a gap on either side.
  t.width = std::max(5 * t.gap + t.placeW + t.nameW + t.scoreW + t.dateW + watchW, t.promptW + 2 * t.gap);
  // Ten rows at least (empty ones numbered), so that the table reads as a table even with few games.
  t.shownRows = std::max(t.rows, std::min(10, highscoreRowsShown(10, _height, static_cast<int>(L))));
  // One line more for the title and one for the prompt: ten rows with the name input make twelve
  // lines.
  t.height = static_cast<float>(t.shownRows + 1 + (t.input ? 1 : 0)) * L;
  // After a game, the game's results stand beside the table.
  t.results = t.input ? resultLines() : std::vector<std::string>{};
  t.resultsW = 0;
  for (const std::string& line : t.results) t.resultsW = std::max(t.resultsW, p.textWidth(line));
  t.resultsGap = t.results.empty() ? 0 : 2 * L;
  // Table and results are centred as one block, on whole pixels. Vertically, a table 240 high in a
  // window of 600 gets its top at 420 and its bottom at 180.
  t.x0 = std::round((static_cast<float>(_width) - t.width - t.resultsGap - t.resultsW) / 2);
  t.yTop = std::round((static_cast<float>(_height) + t.height) / 2);

  // The draw adds up the same columns again. A change to one has to be made in the other, or
  // clicks and the name field miss what is seen.
  const float nameX = t.x0 + t.gap + t.placeW + t.gap;
  const float dateX = nameX + t.nameW + t.gap + t.scoreW + t.gap;
  for (int r = 0; r < t.rows; ++r) {
    const int i = t.top + r;
    // This is the row's lower edge, below the title line: with the top at 420 and lines of 20, the
    // title starts at 400 and the first row at 380.
    const float y = t.yTop - static_cast<float>(r + 2) * L;
    if (t.input && i == _table.newRank) {
      nameInput.x = nameX;
      nameInput.y = y;
      nameInput.w = t.nameW;
      nameInput.h = L;
      nameInput.layout(p);
    } else if (watchable(i) && !t.input) {
      const float lx = dateX + t.dateW + 2 * t.gap;
      _labels.push_back({i, lx, y, lx + p.textWidth(kWatchLabel), y + L});
    }
  }
}

void HighscoreScreen::drawHighscoreScreen(GlmPainter& p) const {
  const Table& t = _placed;
  if (!t.shown) return;
  const float L = t.L, gap = t.gap, placeW = t.placeW, scoreW = t.scoreW, dateW = t.dateW, nameW = t.nameW;
  const float width = t.width, height = t.height, x0 = t.x0, yTop = t.yTop;
  const int rows = t.rows, top = t.top, shownRows = t.shownRows;
  const bool input = t.input;
  const std::vector<std::string>& results = t.results;
  const float resultsW = t.resultsW, resultsGap = t.resultsGap;
  // The records are read live while the row numbers come from the last layout, so the list must
  // not shrink between the two.
  const std::vector<SCORE>& records = _table.variantScores;

  // The dark panel behind the table, a little larger than it.
  const float m = std::ceil(L / 4);
  p.polygon({{x0 - m, yTop - height - m},
             {x0 + width + m, yTop - height - m},
             {x0 + width + m, yTop + m},
             {x0 - m, yTop + m}},
            GlmColor{0, 0, 0, 0.4f});
  const std::string title = "HIGHSCORES";
  p.text(std::round(x0 + (width - p.textWidth(title)) / 2), yTop - L, title, GlmColor{1, 1, 1, 1});

  const float placeRight = x0 + gap + placeW;
  const float nameX = placeRight + gap;
  const float scoreRight = nameX + nameW + gap + scoreW;
  const float dateX = scoreRight + gap;
  const GlmColor black{0, 0, 0, 1};
  if (!results.empty()) {
    const float rx = x0 + width + resultsGap;
    p.polygon({{rx - m, yTop - height - m},
               {rx + resultsW + m, yTop - height - m},
               {rx + resultsW + m, yTop + m},
               {rx - m, yTop + m}},
              GlmColor{0, 0, 0, 0.6f});
    float y = yTop - L;
    for (const std::string& line : results) {
      p.text(rx, y, line, GlmColor{1, 1, 1, 1});
      y -= L;
    }
  }
  // The prompt fills the last line of the height, which the layout added for it.
  if (input) p.text(std::round(x0 + (width - t.promptW) / 2), yTop - height, kNamePrompt, GlmColor{1, 1, 1, 1});
  // Empty rows carry the numbering on: three records are followed by 4. to 10. where ten rows are
  // shown.
  for (int r = rows; r < shownRows; ++r) {
    const float y = yTop - static_cast<float>(r + 2) * L;
    p.polygon({{x0, y}, {x0 + width, y}, {x0 + width, y + L}, {x0, y + L}}, GlmColor{0.8f, 0.8f, 0.8f, 0.5f});
    const std::string place = std::to_string(top + r + 1) + ".";
    p.text(placeRight - p.textWidth(place), y, place, GlmColor{0, 0, 0, 1});
  }
  for (int r = 0; r < rows; ++r) {
    const int i = top + r;
    const SCORE& s = records[i];
    const float y = yTop - static_cast<float>(r + 2) * L;
    const RowColour c = highscoreRowColour(_table, i);
    p.polygon({{x0, y}, {x0 + width, y}, {x0 + width, y + L}, {x0, y + L}}, GlmColor{c.r, c.g, c.b, c.a});
    const std::string place = std::to_string(i + 1) + ".";
    p.text(placeRight - p.textWidth(place), y, place, black);
    if (input && i == _table.newRank) {
      // The field draws itself where the layout put it for this same row.
      nameInput.draw(p, 1);
    } else {
      p.text(nameX, y, scoreName(s), black);
    }
    const std::string score = std::to_string(s.score);
    p.text(scoreRight - p.textWidth(score), y, score, black);
    p.text(dateX, y, dateText(s), black);
    // The same condition and position as for the click boxes in the layout, so that a click meets
    // the label it seems to hit.
    if (watchable(i) && !input) {
      const float lx = dateX + dateW + 2 * gap;
      p.text(lx, y, kWatchLabel, i == _chosen ? GlmColor{0, 0, 0.6f, 1} : GlmColor{0.25f, 0.25f, 0.25f, 1});
    }
  }
  // The chosen row framed once the arrows have moved the choice (its label is lit from the start), after the rows
  // so that their fills stay first.
  if (!input && _framed && _chosen >= top && _chosen < top + rows) {
    const float y = yTop - static_cast<float>(_chosen - top + 2) * L;
    // An eighth of the line, but at least one pixel: a line of 24 gets a frame 3 thick. The four
    // strips lie inside the row, so they do not cover its neighbours.
    const float t = std::max(1.0f, std::round(L / 8));
    const GlmColor frame{0, 0, 0.6f, 1};
    p.polygon({{x0, y}, {x0 + width, y}, {x0 + width, y + t}, {x0, y + t}}, frame);
    p.polygon({{x0, y + L - t}, {x0 + width, y + L - t}, {x0 + width, y + L}, {x0, y + L}}, frame);
    p.polygon({{x0, y}, {x0 + t, y}, {x0 + t, y + L}, {x0, y + L}}, frame);
    p.polygon({{x0 + width - t, y}, {x0 + width, y}, {x0 + width, y + L}, {x0 + width - t, y + L}}, frame);
  }
}
