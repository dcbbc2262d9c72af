#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Options;

// One finished game as the highscore file stores it: a 136-byte little-endian image, written byte for byte.
struct SCORE {
  char name[16];  // NUL-terminated, at most 15 characters
  std::int32_t startlevel;
  std::int32_t endlevel;
  std::int32_t score;
  std::int32_t lines;
  std::int32_t pieces;
  std::int32_t duration;  // seconds
  std::int32_t combos[10];
  std::int32_t silverSquares;
  std::int32_t goldSquares;
  std::int32_t bigGoldSquares;
  // The game variant: the parameters a record is ranked against.
  std::int32_t widthIndex;
  std::int32_t heightIndex;
  std::int32_t tileStyle;
  std::int32_t gameLength;
  std::int32_t gameStyle;
  std::uint8_t delLines;
  std::uint8_t delColors;
  std::uint8_t pad114[2];  // written as zeros, ignored when read
  // Local time when the game ended.
  std::int32_t minute;
  std::int32_t hour;
  std::int32_t day;
  std::int32_t month;  // 1..12
  std::int32_t year;   // four digits
};

static_assert(sizeof(SCORE) == 136);
static_assert(offsetof(SCORE, name) == 0);
static_assert(offsetof(SCORE, startlevel) == 16);
static_assert(offsetof(SCORE, endlevel) == 20);
static_assert(offsetof(SCORE, score) == 24);
static_assert(offsetof(SCORE, lines) == 28);
static_assert(offsetof(SCORE, pieces) == 32);
static_assert(offsetof(SCORE, duration) == 36);
static_assert(offsetof(SCORE, combos) == 40);
static_assert(offsetof(SCORE, silverSquares) == 80);
static_assert(offsetof(SCORE, goldSquares) == 84);
static_assert(offsetof(SCORE, bigGoldSquares) == 88);
static_assert(offsetof(SCORE, widthIndex) == 92);
static_assert(offsetof(SCORE, heightIndex) == 96);
static_assert(offsetof(SCORE, tileStyle) == 100);
static_assert(offsetof(SCORE, gameLength) == 104);
static_assert(offsetof(SCORE, gameStyle) == 108);
static_assert(offsetof(SCORE, delLines) == 112);
static_assert(offsetof(SCORE, delColors) == 113);
static_assert(offsetof(SCORE, pad114) == 114);
static_assert(offsetof(SCORE, minute) == 116);
static_assert(offsetof(SCORE, hour) == 120);
static_assert(offsetof(SCORE, day) == 124);
static_assert(offsetof(SCORE, month) == 128);
static_assert(offsetof(SCORE, year) == 132);

// A moment of the local calendar, as the platform gives it (the table itself never reads the clock).
struct LocalTime {
  int minute = 0;
  int hour = 0;
  int day = 1;
  int month = 1;  // 1..12
  int year = 2000;
};

// The record's name up to its NUL (a damaged file may hold none: the 16 bytes then end it).
std::string scoreName(const SCORE& s);
// Stores `name` cut to 15 characters.
void setScoreName(SCORE& s, const std::string& name);

// The record belongs to the variant of these game parameters (style, tile style, length, size, clearing flags).
bool sameVariant(const SCORE& s, const Options& parameters);
// Two records are the same entry: equal names, scores, variants and end times (other statistics not compared).
bool sameEntry(const SCORE& a, const SCORE& b);
