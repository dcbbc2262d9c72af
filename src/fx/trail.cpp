/*
 * Keeps a bounded list of timed entries and shows the last: adding evicts the front at the limit,
 * and trail_tick pops finished entries off the back before it ages the rest.
 */
#include "fx/trail.h"

bool trailFinished(const TrailEntry& e) { return (e.duration <= 0.0f && e.duration != -1.0f) || e.color[3] <= 0.0f; }

void add_trail_entry(TrailEntries& trail, const TrailEntry& entry) {
  if (static_cast<int>(trail.items.size()) >= kMaxTrailEntries) trail.items.erase(trail.items.begin());
  trail.items.push_back(entry);
}

void trail_tick(TrailEntries& trail, float dt) {
  auto& v = trail.items;
  while (!v.empty() && trailFinished(v.back())) v.pop_back();
  for (TrailEntry& e : v) {
    if (e.delay > 0.0f) {
      e.delay -= dt;
      continue;
    }
    // Only positive durations count down, which keeps the -1 marker intact.
    if (e.duration > 0.0f) e.duration -= dt;
    e.color[3] -= e.fadeRate * dt;
  }
}

const TrailEntry* shownTrailEntry(const TrailEntries& trail) {
  if (trail.items.empty() || trail.items.back().delay > 0.0f) return nullptr;
  return &trail.items.back();
}
