/*
 * Turns a WAV image into PCM through SDL. Samples already in a usable layout are copied out as
 * loaded; others pass through SDL's converter in a work buffer.
 */
#include "audio/wav_decode.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>

bool decodeWav(const std::vector<std::uint8_t>& image, PcmSound& out, std::string& error) {
  out = PcmSound{};
  if (image.empty() || image.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "empty or oversized WAV image";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
  if (rw == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close rw itself, on failure too, so no path here frees it.
  if (SDL_LoadWAV_RW(rw, 1, &spec, &data, &length) == nullptr) {
    error = SDL_GetError();
    return false;
  }

  const bool direct =
      (spec.format == AUDIO_U8 || spec.format == AUDIO_S16SYS) && (spec.channels == 1 || spec.channels == 2);
  if (direct) {
    out.channels = spec.channels;
    out.bits = spec.format == AUDIO_U8 ? 8 : 16;
    out.frequency = spec.freq;
    out.samples.assign(data, data + length);
    SDL_FreeWAV(data);
    return true;
  }

  const Uint8 channels = static_cast<Uint8>(std::min<int>(spec.channels, 2));
  SDL_AudioCVT cvt;
  // Source and target frequency are the same, so only the format and channel count change.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, spec.freq) < 0) {
    error = SDL_GetError();
    SDL_FreeWAV(data);
    return false;
  }
  // SDL converts in place and needs room for the largest stage: 1000 bytes with len_mult 2 get
  // 2000.
  std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), data, length);
  SDL_FreeWAV(data);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) < 0) {
    error = SDL_GetError();
    return false;
  }
  out.channels = channels;
  out.bits = 16;
  out.frequency = spec.freq;
  // The converted length can be smaller than the work buffer, so the unused tail is cut off.
  out.samples.assign(work.begin(), work.begin() + (cvt.needed != 0 ? cvt.len_cvt : cvt.len));
  return true;
}
