#include "menu/key_gate.h"

void KeyGate::observe(const MediaEvent& e, float now) {
  // Text without a key of its own (key number 0: an input method, a compose sequence) has no release: it is never
  // held.
  if ((e.type == media_event::KeyDown || e.type == media_event::KeyUp) && e.key.keysym.sym == keys::Unknown) return;
  if (e.type == media_event::KeyDown) {
    const std::uint32_t k = e.key.keysym.sym;
    if (_held.find(k) == _held.end()) _held[k] = now;  // a repeat of a held key is no new press
    _lastPressed[k] = now;
  } else if (e.type == media_event::KeyUp) {
    const std::uint32_t k = e.key.keysym.sym;
    _held.erase(k);
    // Released after the field opened: a later press of it is the player's new intention.
    if (_openedAt >= 0 && now >= _openedAt) _refused.erase(k);
  }
}

void KeyGate::open(float now) {
  _openedAt = now;
  _refused.clear();
  for (const auto& [k, t] : _held) _refused[k] = true;
  for (const auto& [k, t] : _lastPressed)
    if (now - t <= kLastGameSeconds) _refused[k] = true;
  _gameKeys = _refused;
}

bool KeyGate::admits(const MediaEvent& e, float now) const {
  if (e.type != media_event::KeyDown && e.type != media_event::KeyUp) return true;
  // Nothing while a key of the game is still down (keys pressed since, such as Shift for a capital, do not count).
  for (const auto& [k, refused] : _refused)
    if (_held.count(k) != 0) return false;
  if (e.type == media_event::KeyDown && _refused.count(e.key.keysym.sym) != 0) return false;
  if (e.type == media_event::KeyDown && _gameKeys.count(e.key.keysym.sym) != 0 && now - _openedAt < kSettleSeconds)
    return false;
  return true;
}
