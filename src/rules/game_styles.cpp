/*
 * Maps stored parameter values to arena sizes and display names, and writes a style's preset into
 * an Options record. applyGameStyle sets a shared base and then lets one switch case override what
 * differs, so the fields it sets keep nothing from the style played before. The name tables are
 * indexed by the raw parameter value, so reordering entries would relabel existing values.
 */
#include "rules/game_styles.h"

#include <algorithm>

const char* const kWidthNames[kWidthCount] = {"small", "medium wide", "wide", "extra wide", "", "tiny"};
const char* const kHeightNames[kHeightCount] = {"low", "medium high", "high", "extra high"};
const char* const kGameLengthNames[3] = {"short", "medium long", "long"};
const char* const kTileStyleNames[6] = {"classic", "pentomino", "", "", "growing", ""};
const char* const kStyleNames[12] = {"classic stackrun",
                                     "color stackrun",
                                     "coloris",
                                     "puzzle stackrun",
                                     "",
                                     "",
                                     "grow-stackrun",
                                     "bi-stackrun  (2player coop)",
                                     "tri-stackrun (3player coop)",
                                     "",
                                     "",
                                     ""};

// An index of 9 is clamped to 5 and gives 6 columns, the narrowest arena, because the width table
// is not sorted by size.
int arenaColumns(const Options& o) { return kWidthTable[std::clamp(o.widthIndex, 0, kWidthCount - 1)]; }
int arenaRows(const Options& o) { return kHeightTable[std::clamp(o.heightIndex, 0, kHeightCount - 1)]; }

bool applyGameStyle(Options& o, int style, int level) {
  // Checked before the first write, so a refused style leaves even startLevel untouched.
  if (style < 0 || style >= kGameStyleCount) return false;
  o.startLevel = level;
  o.gameStyle = style;
  // The preset base shared by every style.
  o.players = 1;
  o.gameLength = 1;
  o.tileStyle = 0;
  o.colorLineLength = 5;
  o.colors = 4;
  o.squareClearArea = 0;
  o.delLines = 1;
  o.delColors = 1;
  o.fuse = 0;
  o.pushDepth = 2;
  o.widthIndex = 1;
  o.heightIndex = 1;
  switch (static_cast<enum_game_style>(style)) {
    case enum_game_style::Classic:
      o.delColors = 0;
      break;
    case enum_game_style::Color:
      o.pushDepth = 1;
      break;
    case enum_game_style::Coloris:
      o.colorLineLength = 3;
      o.delLines = 0;
      o.squareClearArea = 8;
      break;
    case enum_game_style::Puzzle:
      o.tileStyle = 2;
      o.heightIndex = 2;
      o.colors = 5;
      break;
    case enum_game_style::Extreme:
      o.tileStyle = 1;
      o.colors = 5;
      break;
    case enum_game_style::Maniac:
      o.tileStyle = 1;
      // Index 5 is the 6-column arena, against 10 columns in the base.
      o.widthIndex = 5;
      break;
    case enum_game_style::Grow:
      o.tileStyle = 4;
      o.colorLineLength = 4;
      break;
    case enum_game_style::Bi:
      o.players = 2;
      o.widthIndex = 2;
      break;
    case enum_game_style::Tri:
      o.players = 3;
      // Index 4 is the 20-column arena; its entry in kWidthNames is empty, so texts built from
      // that table show no width for it.
      o.widthIndex = 4;
      break;
    case enum_game_style::Fuse:
      o.colors = 7;
      o.delColors = 0;
      o.delLines = 0;
      o.fuse = 1;
      o.squareClearArea = 16;
      break;
    case enum_game_style::MouseOMania:
      o.pushDepth = 10;
      break;
    case enum_game_style::RepeatLast:
      break;
  }
  return true;
}
