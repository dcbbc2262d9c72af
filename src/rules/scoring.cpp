/*
 * Awards points for new pieces and combos, and derives level and fall speed from the game clock.
 * Clears collect in pendingClears until comboCheck finds the arena at rest and passes them to
 * scoreCombo as one combo. Points scale with levelMultiplier, which reads the fall speed that
 * updateLevel sets.
 */
#include "rules/scoring.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rules/flashes.h"
#include "s/random.h"
#include "tile/game_context.h"
#include "tile/mouse_play.h"

int levelMultiplier(const Arena& arena) {
  if (isStyle(arena, enum_game_style::Puzzle) || isStyle(arena, enum_game_style::Grow)) return 10;
  // Limited before the conversion, so that any fall speed gives a defined result.
  float term = std::min(std::floor(-arena.fallSpeed), 30.0f);
  // The negated test also catches NaN, which std::min passes through. At level 5 the speed is
  // about -4.48, so term is 4 and the multiplier 18; the cap of 30 limits it to 70.
  if (!(term >= 0.0f)) term = 0.0f;
  return truncToInt(10.0f + 2.0f * term);
}

void scoreNewPiece(Arena& arena) { arena.stats.score += levelMultiplier(arena); }

void announce(Arena& arena, const std::string& text, Vec3f point, float speed, float time) {
  if (arena.events()) arena.events()->announce(text, point, speed, time);
}

void scoreCombo(Arena& arena, int f) {
  if (f <= 0) return;
  Vec3f& p = arena.lastClearPos;
  // Converts the cell position to arena-centred coordinates in place, so it must run once per
  // recorded clear: with 10 columns, x = 4 becomes -0.5.
  p = Vec3f{p.x + 0.5f - arena.columns * 0.5f, p.y + 0.5f - arena.rows * 0.5f, p.z + 0.5f};
  arena.stats.combos[std::min(f, 10) - 1] += 1;
  static const int kFactor[11] = {0, 1, 2, 4, 6, 10, 14, 16, 18, 19, 20};
  const int m = levelMultiplier(arena);
  const int points = kFactor[std::min(f, 10)] * m;
  arena.stats.score += points;
  const std::string pts = std::to_string(points);
  switch (f) {
    case 1:
      announce(arena, "+" + pts, p, 175.0f, 3.0f);
      break;
    case 2:
      announce(arena, "double combo: +" + pts, p, 175.0f, 3.0f);
      break;
    case 3:
      announce(arena, "triple combo: +" + pts, p, 175.0f, 3.0f);
      playSound(arena, SoundEffect::VoiceWellDone, 1.0f);
      break;
    case 4:
      announce(arena, "quad combo: +" + pts, p, 150.0f, 4.0f);
      playSound(arena, SoundEffect::VoiceImpressive, 1.0f, 0.1f);
      break;
    case 5:
      announce(arena, "five-combo: +" + pts, p, 125.0f, 5.0f);
      playSound(arena, SoundEffect::VoiceExcellent, 1.0f, 0.1f);
      break;
    default:
      announce(arena, std::to_string(f) + "x-combo: +" + pts, p, 100.0f, 6.0f);
      playSound(arena, SoundEffect::VoiceOutstanding, 1.0f, 0.1f);
      break;
  }
  playSound(arena, SoundEffect::Points, 0.4f, 0.0f, f);
  flashCombo(arena, f);
}

void comboCheck(Arena& arena) {
  if (arena.pendingClears == 0 || !arena.arenaAtRest) return;
  // Counts down only in steps at rest with clears pending; from 5, the sixth such step scores.
  if (arena.comboDelay > 0) {
    --arena.comboDelay;
    return;
  }
  if (isStyle(arena, enum_game_style::MouseOMania)) seedPieces(arena, arena.pendingClears + 1, arena.rows, false);
  scoreCombo(arena, arena.pendingClears);
  arena.pendingClears = 0;
  arena.comboDelay = 5;
}

float fallSpeedForLevel(int level) {
  // 1.35^level overflows a float near level 296; beyond that the speed stays at the largest finite value (a
  // piece then falls to its rest within one step either way).
  float v = std::pow(1.35f, static_cast<float>(level));
  if (!std::isfinite(v)) v = FLT_MAX;
  return -v;
}

void updateLevel(Arena& arena, std::int64_t startClockMs) {
  arena.fallSpeed = fallSpeedForLevel(arena.level);
  double t = static_cast<double>(arena.clockMs - startClockMs) / 1000.0;
  if (arena.levelPeriod > 0.0f) {
    // The candidate counts from level 0, not from the start level. With a period of 600 s, a game
    // started at level 3 first rises after about 267 s.
    int candidate = truncToInt(t * 9.0 / static_cast<double>(arena.levelPeriod));
    if (candidate > arena.level) arena.level = candidate;
  }
}
