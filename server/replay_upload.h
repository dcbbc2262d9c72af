#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "score/online.h"
#include "score/replay_check.h"
#include "score_form.h"

// The default number of checking threads: one less than the machine's cores, at least one.
int defaultCheckThreads();

// What the server asks of an upload's replay (flags --accept-without-replay and --max-replay-steps).
struct ReplayRules {
  bool acceptWithoutReplay = false;  // a form without a replay is stored, shown "not verified"
  std::uint32_t maxSteps = kDefaultMaxReplaySteps;
  int checkThreads = defaultCheckThreads();  // --check-threads
  int checkQueue = 32;                       // --check-queue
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

// The checking pool's bounds: at most `threads` replays are played at once (the game's process-wide state makes
// them take turns inside checkReplay, so more would only wait there), up to `queue` more uploads wait for their
// turn, and beyond that an upload is answered at once (503 with Retry-After) instead of holding a worker that page
// views need.
class ReplayCheckGate {
 public:
  ReplayCheckGate(int threads, int queue) : _threads(threads), _queue(queue) {}
  // A turn to check, or none (queue full). The turn ends with the object.
  class Turn {
   public:
    explicit Turn(ReplayCheckGate* gate) : _gate(gate) {}
    Turn(Turn&& other) noexcept : _gate(other._gate) { other._gate = nullptr; }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (_gate) _gate->leave();
    }
    explicit operator bool() const { return _gate != nullptr; }

   private:
    ReplayCheckGate* _gate;
  };
  Turn enter();
  // Uploads waiting for a turn now.
  int waiting() {
    std::lock_guard lock(_mutex);
    return _waiting;
  }

 private:
  void leave();
  int _threads, _queue;
  int _checking = 0, _waiting = 0;
  std::mutex _mutex;
  std::condition_variable _free;
};
// The path of a row's replay below the home page: "replay/<id>.clrp".
std::string replayPath(std::int64_t id);
