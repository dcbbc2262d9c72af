/*
 * Decides whether a form that passed its field checks may be stored, by playing its replay, and
 * bounds how many such checks run at once. The gate counts under one mutex: enter() takes a place
 * or waits for one, and the Turn's destructor gives it back through leave().
 */
#include "replay_upload.h"

#include <algorithm>
#include <thread>

ReplayedUpload verifyUpload(const StoredScore& score, const FormFields& fields, const std::string* replay,
                            const ReplayRules& rules) {
  ReplayedUpload out;
  out.score = score;
  if (!replay) {
    if (rules.acceptWithoutReplay) {
      // The status stays 200, so the caller stores the row, marked as not verified.
      out.score.verified = false;
      return out;
    }
    out.status = 422;
    out.reason = "the upload holds no replay of the game; this server takes only scores it can check";
    return out;
  }
  const ReplayVerdict verdict = checkReplay(*replay, fields, rules.maxSteps);
  switch (verdict.status) {
    case ReplayVerdict::Status::Unreadable:
      out.status = 400;
      out.reason = verdict.reason;
      return out;
    case ReplayVerdict::Status::Refused:
      out.status = 422;
      out.reason = verdict.reason;
      return out;
    case ReplayVerdict::Status::Verified:
      break;
  }
  out.score.verified = true;
  out.score.ranked = verdict.ranked;
  out.score.replay = *replay;
  return out;
}

std::string replayPath(std::int64_t id) { return "replay/" + std::to_string(id) + ".clrp"; }

// hardware_concurrency() may return 0 when the count is unknown; max() turns the resulting -1 into
// 1.
int defaultCheckThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1); }

ReplayCheckGate::Turn ReplayCheckGate::enter() {
  std::unique_lock lock(_mutex);
  if (_checking >= _threads) {
    // A full queue gives a Turn without a gate: it tests false and its destructor releases
    // nothing.
    if (_waiting >= _queue) return Turn(nullptr);
    ++_waiting;
    // The condition is tested again on waking, since a newcomer may have taken the freed place
    // first.
    _free.wait(lock, [this] { return _checking < _threads; });
    --_waiting;
  }
  ++_checking;
  return Turn(this);
}

void ReplayCheckGate::leave() {
  {
    std::lock_guard lock(_mutex);
    --_checking;
  }
  _free.notify_one();
}
