/*
 * Animates groups of block particles. make_effect picks one of three classes, add_particle fills
 * its list, and advance_effects then drives each effect per step: it counts down the delay, calls
 * tick, and erases an effect found without particles. Each tick moves or shrinks its group, lowers
 * the alphas and drops spent particles. Particles must be added before the first advance_effects
 * call, because even a delayed effect is erased while its list is empty.
 */
#include "fx/effects.h"

#include "s/random.h"

void SPECIAL_EFFECT_BASE::add_particle(int color, Vec3f position) {
  EffectParticle p;
  p.block.color = color;
  p.block.alpha = 1.0f;
  p.position = position;
  particles.push_back(p);
}

namespace {
// Shared by classes 1 and 3: fast fade to half, then a slow one; returns whether the particle is still above half.
bool fadeTwoRates(float& alpha, float dt) {
  // Read before any subtraction, so the step that crosses 0.5 still counts as high. With dt 0.02 a
  // step above half costs 0.044 (both rates apply) and a later one 0.004: from 1.0, twelve steps
  // reach 0.472.
  bool high = alpha > 0.5f;
  if (high) alpha -= 2.0f * dt;
  if (alpha > 0.0f) alpha -= 0.2f * dt;
  return high;
}

template <class Pred>
void dropIf(std::vector<EffectParticle>& v, Pred dead) {
  std::erase_if(v, dead);
}
}  // namespace

void SPECIAL_EFFECT1::tick(float dt, float) {
  for (auto& p : particles) {
    if (fadeTwoRates(p.block.alpha, dt))
      p.position.z += 8.0f * dt;
    else
      p.position.z -= 16.0f * dt;
  }
  // fadeTwoRates leaves an alpha of exactly 0 alone, so 0 must count as dead here or the particle
  // would stay.
  dropIf(particles, [](const EffectParticle& p) { return p.block.alpha <= 0.0f; });
}

// Looks at the last particle only, which stands for the group when all were added together. The
// empty test must come first, as back() needs an element.
bool SPECIAL_EFFECT1::is_faded() const { return particles.empty() || particles.back().block.alpha < 0.7f; }

void SPECIAL_EFFECT2::tick(float dt, float) {
  scale -= 0.8f * dt;
  if (scale < 0.0f) scale = 0.0f;
  for (auto& p : particles) p.block.alpha -= 0.8f * dt;
  dropIf(particles, [](const EffectParticle& p) { return p.block.alpha < 0.0f; });
}

bool SPECIAL_EFFECT2::is_faded() const { return particles.empty() || particles.back().block.alpha < 0.8f; }

void SPECIAL_EFFECT3::add_particle(int color, Vec3f position) {
  // The base call comes first so that back() is the new particle.
  SPECIAL_EFFECT_BASE::add_particle(color, position);
  EffectParticle& p = particles.back();
  // Sideways speeds spread over -8 to 8, while y runs from 0 to 16, so no block starts downwards.
  p.velocity.x = 16.0f * game_random::uniform() - 8.0f;
  p.velocity.y = 16.0f * game_random::uniform();
  p.velocity.z = 16.0f * game_random::uniform() - 8.0f;
  p.angularVelocity.x = 450.0f * game_random::uniform();
  p.angularVelocity.y = 450.0f * game_random::uniform();
  p.angularVelocity.z = 450.0f * game_random::uniform();
}

void SPECIAL_EFFECT3::tick(float dt, float gravity) {
  for (auto& p : particles) {
    // Gravity changes the speed before the position uses it.
    p.velocity.y -= gravity * dt;
    p.position.x += p.velocity.x * dt;
    p.position.y += p.velocity.y * dt;
    p.position.z += p.velocity.z * dt;
    p.rotation.x += p.angularVelocity.x * dt;
    p.rotation.y += p.angularVelocity.y * dt;
    p.rotation.z += p.angularVelocity.z * dt;
    fadeTwoRates(p.block.alpha, dt);
  }
  dropIf(particles, [](const EffectParticle& p) { return p.block.alpha < 0.0f; });
}

bool SPECIAL_EFFECT3::is_faded() const { return particles.empty() || particles.back().block.alpha < 0.8f; }

std::shared_ptr<SPECIAL_EFFECT_BASE> make_effect(float delay) {
  // Rounding 0 to 2 gives the middle value twice the share: 0.3 becomes 0.6 and rounds to 1, while
  // 0.2 becomes 0.4 and rounds to 0.
  int k = nearestInt(2.0 * game_random::uniform());
  if (k == 0) return std::make_shared<SPECIAL_EFFECT1>(delay);
  if (k == 1) return std::make_shared<SPECIAL_EFFECT2>(delay);
  return std::make_shared<SPECIAL_EFFECT3>(delay);
}

void advance_effects(EffectList& effects, float dt, float gravity) {
  for (std::size_t i = 0; i < effects.size();) {
    SPECIAL_EFFECT_BASE& e = *effects[i];
    if (e.particles.empty()) {
      // The next effect slides into slot i, so i is not advanced.
      effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The step that uses up the delay does not tick; the animation starts with the next call.
    if (e.delay > 0.0f)
      e.delay -= dt;
    else
      e.tick(dt, gravity);
    ++i;
  }
}
