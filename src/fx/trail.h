#pragma once

#include <vector>

// The motion-blur trail's timed entries: each says how the previous frame is laid over the next one (still, zoomed,
// zoomed and turned), in which colour and for how long. The game adds them for its flashes; the renderer shows the
// newest one. Plain data, stepped by trail_tick.
struct TrailEntry {
  enum Type { Still = 0, Zoom = 1, ZoomAndTurn = 3 };
  int type = Still;       // 1 zoom, 0 and 2 still, 3 zoom and turn, 4 to 7 nothing, others still
  float zoomRate = 0.0f;  // texture-coordinate shrink per second
  float turnRate = 0.0f;  // degrees per second (type 3)
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float delay = 0.0f;      // seconds before the entry starts
  float fadeRate = 0.0f;   // alpha lost per second
  float duration = -1.0f;  // seconds the entry lasts; -1 means until its alpha is gone
};

struct TrailEntries {
  std::vector<TrailEntry> items;  // oldest first; the newest (last) one is shown
};

// Finished: its duration ran out (a duration of -1 never does) or its alpha is gone.
bool trailFinished(const TrailEntry& e);

// Appends an entry. Entries are dropped only from the newest end, so finished ones can wait under a live one; the
// oldest goes once there are kMaxTrailEntries.
constexpr int kMaxTrailEntries = 16;
void add_trail_entry(TrailEntries& trail, const TrailEntry& entry);

// Once per physics step while the trail is on: finished entries leave from the newest end; then each entry waits
// out its delay, and once started counts down its duration and fades.
void trail_tick(TrailEntries& trail, float dt);

// The entry to show this frame: the newest, once its delay has run out; null otherwise.
const TrailEntry* shownTrailEntry(const TrailEntries& trail);
