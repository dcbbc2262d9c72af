#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PCM samples ready for an OpenAL buffer: 8-bit unsigned or 16-bit signed native-endian, mono or stereo.
struct PcmSound {
  int channels = 0;  // 1 or 2
  int bits = 0;      // 8 or 16
  int frequency = 0;
  std::vector<std::uint8_t> samples;
};

// Decodes a WAV image held in memory. Layouts OpenAL cannot take directly (float, 32-bit, big-endian, more than two
// channels) are converted to 16-bit with at most two channels. On failure returns false and leaves the decoder's
// reason in `error`.
bool decodeWav(const std::vector<std::uint8_t>& image, PcmSound& out, std::string& error);
