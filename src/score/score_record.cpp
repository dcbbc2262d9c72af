/*
 * Reads and writes the fixed-size name field of a score row, and compares rows by plain field
 * equality, against game options or against each other.
 */
#include "score/score_record.h"

#include "stored/options.h"

std::string scoreName(const SCORE& s) { return fieldText(s.name); }

void setScoreName(SCORE& s, const std::string& name) { copyTextField(s.name, name.c_str()); }

bool sameVariant(const SCORE& s, const Options& o) {
  return s.gameStyle == o.gameStyle && s.tileStyle == o.tileStyle && s.gameLength == o.gameLength &&
         s.heightIndex == o.heightIndex && s.widthIndex == o.widthIndex && s.delLines == o.delLines &&
         s.delColors == o.delColors;
}

// Names are compared as text, so bytes after the NUL don't matter. Equal entries also share one
// replay file name.
bool sameEntry(const SCORE& a, const SCORE& b) {
  return scoreName(a) == scoreName(b) && a.score == b.score && a.widthIndex == b.widthIndex &&
         a.heightIndex == b.heightIndex && a.tileStyle == b.tileStyle && a.gameLength == b.gameLength &&
         a.gameStyle == b.gameStyle && a.delColors == b.delColors && a.delLines == b.delLines && a.minute == b.minute &&
         a.hour == b.hour && a.day == b.day && a.month == b.month && a.year == b.year;
}
