/*
 * Turns a sound id into a file name by indexing a constant table after a range check.
 */
#include "fx/sound_effect.h"

#include "s/log.h"

namespace {
// The order must follow the SoundEffect values, since the id is the index: 4 (Drop1) gives
// "wav/drop1.wav". A new effect needs its entry at the same position.
const char* const kFiles[kSoundEffectCount] = {
    "wav/move.wav",
    "wav/cantmove.wav",
    "wav/lock.wav",
    "wav/rotate.wav",
    "wav/drop1.wav",
    "wav/drop2.wav",
    "wav/drop3.wav",
    "wav/lines1.wav",
    "wav/lines2.wav",
    "wav/lines3.wav",
    "wav/lines4.wav",
    "wav/colordel.wav",
    "wav/points.wav",
    "wav/flashbulb.wav",
    "wav/bleep.wav",
    "wav/game_over_pacman.wav",
    "wav/gameover_voice1.wav",
    "wav/voice_well_done.wav",
    "wav/voice_impressive.wav",
    "wav/voice_excellent.wav",
    "wav/voice_outstanding.wav",
    "wav/menu_mouseover.wav",
    "wav/menu_enter.wav",
    "wav/menu_keypress.wav",
};
}  // namespace

const char* effectFileName(int id) {
  if (id < 0 || id >= kSoundEffectCount) {
    logError("\n undefined enum value");
    return nullptr;
  }
  return kFiles[id];
}
