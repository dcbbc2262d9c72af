#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score/online.h"
#include "score/score_record.h"

// One upload as the server keeps it: the record (name, counters, variant, end time) and the form's texts that
// the record has no place for. The square and combo counters stay in the form's compact text: that form drops
// digits of large counts, so it cannot be turned back into numbers.
struct StoredScore {
  SCORE record{};
  std::string email;   // kept, never published
  std::string avatar;  // an http(s) URL or empty
  std::string link;    // an http(s) URL or empty
  std::string version;
  std::string squares;  // 9 characters
  std::string combos;   // 30 characters
  // Whether the server played the upload's replay and it gave every figure of the form; rows taken without a
  // replay (and every row stored before replays were checked) are not verified.
  bool verified = false;
  bool ranked = true;  // false: the game's options made it easier than the style's defaults
  std::string replay;  // the replay's bytes, when it is stored with the row (only when adding)
  // As read back: the row's number and whether its replay is kept.
  std::int64_t id = 0;
  bool hasReplay = false;
};

// The verdict on one posted form: the record when every field is right, otherwise the first reason it is not.
struct FormCheck {
  bool ok = false;
  std::string reason;
  StoredScore score;
};

// The form's fields as the HTTP library hands them over (name, content), in any order. Every one of the 27 keys
// must be there exactly once, and nothing else; `now` is the server's clock (the record's date is the player's
// local time and may be up to 14 hours off it); the check value is recomputed with `config`'s constants.
FormCheck checkScoreForm(const std::vector<std::pair<std::string, std::string>>& fields, std::time_t now,
                         const OnlineConfig& config);

// An http:// or https:// URL with a host and no spaces or control characters: a link or picture the pages may
// show. Anything else (javascript:, data:, relative paths) is not kept.
bool isWebUrl(std::string_view text);
