#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fx/vec3.h"

// The colour and opacity a particle takes over from the removed block it was made of. Kept separate from the
// arena's Block so that this module stays below the playfield; the renderer draws a particle as a block of this
// colour number.
struct ParticleBlock {
  int color = 0;
  float alpha = 1.0f;
};

// One removed block flying off: position in cells, velocity, rotation angles (degrees) and their speed.
struct EffectParticle {
  ParticleBlock block;
  Vec3f position;
  Vec3f velocity;
  Vec3f rotation;
  Vec3f angularVelocity;
};

// A block effect: the blocks of one clear, animated as a group. The three classes differ in their tick (and in how
// the renderer draws them, which it tells by kind()). Held by shared pointers in the arena's effect list.
class SPECIAL_EFFECT_BASE {
 public:
  explicit SPECIAL_EFFECT_BASE(float initialDelay) : delay(initialDelay) {}
  virtual ~SPECIAL_EFFECT_BASE() = default;

  // Advance every particle by dt; drop the ones that have faded out. `gravity` is the gravity option.
  virtual void tick(float dt, float gravity) = 0;
  virtual bool is_faded() const = 0;
  virtual void add_particle(int color, Vec3f position);
  virtual int kind() const = 0;  // 1, 2 or 3: the class

  std::vector<EffectParticle> particles;
  float delay = 0.0f;  // seconds; while positive the effect is neither ticked nor drawn
};

// Blocks come towards the viewer, then recede while fading.
class SPECIAL_EFFECT1 : public SPECIAL_EFFECT_BASE {
 public:
  using SPECIAL_EFFECT_BASE::SPECIAL_EFFECT_BASE;
  void tick(float dt, float gravity) override;
  bool is_faded() const override;
  int kind() const override { return 1; }
};

// Blocks shrink together while fading.
class SPECIAL_EFFECT2 : public SPECIAL_EFFECT_BASE {
 public:
  using SPECIAL_EFFECT_BASE::SPECIAL_EFFECT_BASE;
  void tick(float dt, float gravity) override;
  bool is_faded() const override;
  int kind() const override { return 2; }
  float scale = 1.0f;
};

// Blocks burst apart, tumbling and falling.
class SPECIAL_EFFECT3 : public SPECIAL_EFFECT_BASE {
 public:
  using SPECIAL_EFFECT_BASE::SPECIAL_EFFECT_BASE;
  void tick(float dt, float gravity) override;
  bool is_faded() const override;
  void add_particle(int color, Vec3f position) override;
  int kind() const override { return 3; }
};

using EffectList = std::vector<std::shared_ptr<SPECIAL_EFFECT_BASE>>;

// A new effect of a class drawn at random (1 with 1/4, 2 with 1/2, 3 with 1/4), with the given delay.
std::shared_ptr<SPECIAL_EFFECT_BASE> make_effect(float delay = 0.0f);

// Once per arena step: an effect without particles is removed, one with a positive delay waits, the rest tick.
void advance_effects(EffectList& effects, float dt, float gravity);
