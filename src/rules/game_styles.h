#pragma once

#include "stored/game_style.h"
#include "stored/options.h"

// Size and name tables of the game parameters (index = parameter value).
constexpr int kWidthCount = 6;
constexpr int kHeightCount = 4;
constexpr int kWidthTable[kWidthCount] = {7, 10, 13, 16, 20, 6};
constexpr int kHeightTable[kHeightCount] = {14, 20, 26, 32};
extern const char* const kWidthNames[kWidthCount];
extern const char* const kHeightNames[kHeightCount];
extern const char* const kGameLengthNames[3];
extern const char* const kTileStyleNames[6];
// Short names of the styles 0 .. 11 (the start menu's repeat entry, the highscore pages); empty where unnamed.
extern const char* const kStyleNames[12];

// Arena size of the parameters in `o`; indices outside the tables take the nearest entry.
int arenaColumns(const Options& o);
int arenaRows(const Options& o);

// The parameter part of start_game: with a style 0 .. 10, sets startLevel and gameStyle and every other game
// parameter to the preset base plus the style's changes, and returns true. RepeatLast (11), and any other value,
// leave every parameter as it is and return false.
bool applyGameStyle(Options& o, int style, int level);
