/*
 * Creates bursts of star sprites and advances them step by step. spawn_billboards appends them
 * with motion chosen by kind; billboards_tick runs down each delay, then fades and moves the
 * sprite until its alpha drops below zero.
 */
#include "fx/billboards.h"

#include "s/random.h"

void spawn_billboards(BillboardList& list, int kind, int count, const float rgb[3], Vec3f position, float delay,
                      float gravity) {
  for (int i = 0; i < count; ++i) {
    Billboard b;
    b.position = position;
    b.color[0] = rgb[0];
    b.color[1] = rgb[1];
    b.color[2] = rgb[2];
    b.delay = delay;
    if (kind == 1) {
      b.velocity = {0.0f, 2.0f * game_random::uniform(), 0.5f * game_random::uniform()};
      b.gravity = 0.0f;
      // The fade rate rises along the burst, so sprites vanish one after another: a count of 4
      // gives 0.5, 0.625, 0.75 and 0.875.
      b.fadeRate = 0.5f + 0.5f * static_cast<float>(i) / static_cast<float>(count);
    } else if (kind == 2) {
      float vx = 0.5f * game_random::uniform() - 0.25f;
      float vy = 0.5f * game_random::uniform() - 0.25f;
      float vz = 0.5f * game_random::uniform() - 0.25f;
      b.velocity = {vx, vy, vz};
      b.gravity = 0.0f;
      b.fadeRate = 0.6f * game_random::uniform() + 0.6f;
    } else {
      float vx = 10.0f * game_random::uniform() - 5.0f;
      float vy = 10.0f * game_random::uniform() + 10.0f;
      float vz = 5.0f * game_random::uniform();
      b.velocity = {vx, vy, vz};
      b.gravity = gravity;
      b.fadeRate = 0.8f;
    }
    list.items.push_back(b);
  }
}

void billboards_tick(BillboardList& list, float dt) {
  auto& v = list.items;
  for (std::size_t i = 0; i < v.size();) {
    Billboard& b = v[i];
    if (b.delay > 0.0f) {
      // The step that uses up the delay does not move the sprite yet; motion starts with the next
      // one.
      b.delay -= dt;
    } else {
      b.alpha -= b.fadeRate * dt;
      b.velocity.y -= b.gravity * dt;
      b.position.x += b.velocity.x * dt;
      b.position.y += b.velocity.y * dt;
      b.position.z += b.velocity.z * dt;
      if (b.alpha < 0.0f) b.alive = false;
    }
    if (!b.alive) {
      // Swap-remove keeps the tick free of shifting; the moved element is examined in this same slot.
      v[i] = v.back();
      // b may refer to the removed slot from here on, so the loop continues without touching it.
      v.pop_back();
      continue;
    }
    ++i;
  }
}
