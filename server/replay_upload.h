#pragma once

#include <cstdint>
#include <string>

#include "score/online.h"
#include "score/replay_check.h"
#include "score_form.h"

// What the server asks of an upload's replay (flags --accept-without-replay and --max-replay-steps).
struct ReplayRules {
  bool acceptWithoutReplay = false;  // a form without a replay is stored, shown "not verified"
  std::uint32_t maxSteps = kDefaultMaxReplaySteps;
};

// The verdict on a form that passed checkScoreForm, with its replay (null when the upload had none): the HTTP
// status (200 to store `score`, 400 for a replay that cannot be read, 422 for one that does not support the form or
// is refused) and the reason in words.
struct ReplayedUpload {
  int status = 200;
  std::string reason;
  StoredScore score;
};
ReplayedUpload verifyUpload(const StoredScore& score, const FormFields& fields, const std::string* replay,
                            const ReplayRules& rules);

// The path of a row's replay below the home page: "replay/<id>.clrp".
std::string replayPath(std::int64_t id);
