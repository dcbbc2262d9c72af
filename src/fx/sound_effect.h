#pragma once

// The 24 sound effects the game asks for, by id; the audio module loads "data/" + effectFileName(id).
enum class SoundEffect : int {
  Move = 0,
  CantMove = 1,
  Lock = 2,
  Rotate = 3,
  Drop1 = 4,
  Drop2 = 5,
  Drop3 = 6,
  Lines1 = 7,
  Lines2 = 8,
  Lines3 = 9,
  Lines4 = 10,
  ColorDel = 11,
  Points = 12,
  Flashbulb = 13,
  Bleep = 14,
  GameOverPacman = 15,
  GameOverVoice1 = 16,
  VoiceWellDone = 17,
  VoiceImpressive = 18,
  VoiceExcellent = 19,
  VoiceOutstanding = 20,
  MenuMouseover = 21,
  MenuEnter = 22,
  MenuKeypress = 23,
};

constexpr int kSoundEffectCount = 24;

// The file name of an effect ("wav/move.wav" ...), or nullptr after logging "\n undefined enum value" to the
// error log for an id outside 0 .. 23.
const char* effectFileName(int id);
