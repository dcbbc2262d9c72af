#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "score/online.h"
#include "score/score_record.h"
#include "tile/game_statistics.h"

struct Options;

// An uploaded score with its replay: the server plays the replay with the game's own runner and believes the form
// only when the replay gives every figure it states. What that proves: the replay is a legal sequence of inputs of
// this game that ends at the stated score, not that a person pressed them.

// The personal fields a replay's copy of the options record must not carry to a server: every player's e-mail,
// picture, website and greets, and the audio device name. The first one set in `options` ("player 1 e-mail"), or
// "" when all are empty.
std::string personalFieldIn(const Options& options);
// `options` with those fields emptied.
void blankPersonalFields(Options& options);

// The replay `bytes` with the personal fields of its options (the header's and every change recorded during the
// game) blanked and its check value computed anew; the game itself is unchanged. Empty when `bytes` is not a
// replay that can be played, with the reason in `problem`.
std::string blankedReplay(std::string_view bytes, std::string* problem = nullptr);

// The largest upload a score server takes (the form and its replay), and the largest replay the game sends with
// it (the form's fields take less than 16 KiB).
constexpr std::size_t kMaxUploadBytes = 1u << 20;
constexpr std::size_t kMaxUploadReplayBytes = kMaxUploadBytes - (16u << 10);

// The longest replay a server plays by default: two hours at 50 steps a second.
constexpr std::uint32_t kDefaultMaxReplaySteps = 360'000;

struct ReplayVerdict {
  enum class Status {
    Verified,    // the replay gives every figure of the form
    Unreadable,  // not a replay that can be read (damaged, cut short, foreign): the client sent a bad request
    Refused,     // a readable replay that does not support the form, or that the server does not play
  };
  Status status = Status::Unreadable;
  std::string reason;  // why not, in words ("the replay ends at score 700; the form says 770")
  bool ranked = true;  // false: its options make the game easier than the style's defaults
  // When the replay was played to its game's end: what it gave, and the row the game makes of it (no name, no
  // date).
  bool played = false;
  GameStatistics stats;
  SCORE record{};
};

// Checks `replay` against the form's fields (as uploadFields names them; only the variant and the figures are
// compared): the header (rules version, at most `maxSteps` steps, options in their ranges and without personal
// fields), the stated duration against the time the recorded steps' clocks cover (a cheap check before anything
// is played), then the whole game played with GameRunner. Runs one replay at a time in a process (the game's step
// length, random source and shape tables are process-wide); safe to call from several threads.
ReplayVerdict checkReplay(std::string_view replay, const FormFields& form,
                          std::uint32_t maxSteps = kDefaultMaxReplaySteps);

// Whether `options` make the game easier than the style's defaults: a lower gravity, a longer clear time or lock
// delay (of an active player), a slower animation, or a key delay below the fastest preset's 80 ms.
bool easierThanDefaults(const Options& options);
