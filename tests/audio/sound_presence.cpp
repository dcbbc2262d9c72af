// Finds sounds in a recording: for each given WAV (an effect, or the start of a music track) the normalised
// cross-correlation with a 22050 Hz mono mix of the recording, at every lag. Prints, per sound, the peak value and
// its time, how many separate places pass the threshold, and the 99.9th percentile of |correlation| over all
// lags as the background the peak stands out from. Used by game_sound_check.sh on what the running game played.
//
// With --music TRACK.wav the music is found first (where its first three seconds match best), scaled by the
// least-squares gain and subtracted, so that the effects are measured against what is left rather than under the
// music. It prints where the music starts, its gain and how much of the recording's energy it explains from there.
//
//   audio_sound_presence recording.wav [--music track.wav] [--threshold 0.6] sound.wav...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/wav_decode.h"

namespace {
constexpr int kRate = 22050;

std::vector<std::uint8_t> readBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Mono float samples at kRate (channels averaged, linear resampling).
bool loadMono(const char* path, std::vector<float>& out) {
  PcmSound pcm;
  std::string error;
  if (!decodeWav(readBytes(path), pcm, error)) {
    std::fprintf(stderr, "%s: %s\n", path, error.c_str());
    return false;
  }
  const std::size_t bytesPerSample = static_cast<std::size_t>(pcm.bits / 8);
  const std::size_t frames = pcm.samples.size() / bytesPerSample / static_cast<std::size_t>(pcm.channels);
  std::vector<float> mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < pcm.channels; ++c) {
      const std::size_t i = (f * static_cast<std::size_t>(pcm.channels) + static_cast<std::size_t>(c)) * bytesPerSample;
      if (pcm.bits == 8) {
        sum += (pcm.samples[i] - 128) / 128.0f;
      } else {
        std::int16_t v;
        std::memcpy(&v, &pcm.samples[i], 2);
        sum += v / 32768.0f;
      }
    }
    mono[f] = sum / static_cast<float>(pcm.channels);
  }
  const double step = static_cast<double>(pcm.frequency) / kRate;
  const std::size_t outFrames = static_cast<std::size_t>(static_cast<double>(frames) / step);
  out.resize(outFrames);
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double pos = static_cast<double>(i) * step;
    const std::size_t a = static_cast<std::size_t>(pos);
    const std::size_t b = std::min(a + 1, frames - 1);
    const float t = static_cast<float>(pos - static_cast<double>(a));
    out[i] = mono[a] * (1 - t) + mono[b] * t;
  }
  return true;
}
double dot(const float* a, const float* b, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(a[i]) * b[i];
  return sum;
}

// Finds the music in the first ten seconds of the recording and subtracts it, scaled, from there on.
void subtractMusic(std::vector<float>& rec, const std::vector<float>& music) {
  const std::size_t n = std::min<std::size_t>(music.size(), 3 * kRate);
  const std::size_t searchEnd = std::min(rec.size() > n ? rec.size() - n : 0, static_cast<std::size_t>(10 * kRate));
  const double musicNorm = std::sqrt(std::max(dot(music.data(), music.data(), n), 1e-12));
  std::size_t start = 0;
  double best = -2;
  for (std::size_t t = 0; t < searchEnd; ++t) {
    const double e = dot(rec.data() + t, rec.data() + t, n);
    const double c = dot(rec.data() + t, music.data(), n) / (std::sqrt(std::max(e, 1e-12)) * musicNorm);
    if (c > best) {
      best = c;
      start = t;
    }
  }
  const std::size_t overlap = std::min(music.size(), rec.size() - start);
  const double mm = dot(music.data(), music.data(), overlap);
  const double gain = mm > 0 ? dot(rec.data() + start, music.data(), overlap) / mm : 0.0;
  const double before = dot(rec.data() + start, rec.data() + start, overlap);
  for (std::size_t i = 0; i < overlap; ++i) rec[start + i] -= static_cast<float>(gain) * music[i];
  const double after = dot(rec.data() + start, rec.data() + start, overlap);
  std::printf("music starts at %.2f s (correlation %.3f), gain %.3f, explains %.1f %% of the energy over %.1f s\n",
              static_cast<double>(start) / kRate, best, gain, before > 0 ? 100.0 * (1.0 - after / before) : 0.0,
              static_cast<double>(overlap) / kRate);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s recording.wav [--threshold T] sound.wav...\n", argv[0]);
    return 2;
  }
  std::vector<float> rec;
  if (!loadMono(argv[1], rec)) return 2;
  double threshold = 0.6;
  std::printf("recording %.2f s\n", static_cast<double>(rec.size()) / kRate);
  std::printf("%-28s %6s %8s %6s %8s\n", "sound", "peak", "at (s)", "hits", "p99.9");
  for (int a = 2; a < argc; ++a) {
    if (std::strcmp(argv[a], "--threshold") == 0 && a + 1 < argc) {
      threshold = std::atof(argv[++a]);
      continue;
    }
    if (std::strcmp(argv[a], "--music") == 0 && a + 1 < argc) {
      std::vector<float> music;
      if (!loadMono(argv[++a], music)) return 2;
      subtractMusic(rec, music);
      continue;
    }
    std::vector<float> h;
    if (!loadMono(argv[a], h) || h.empty() || h.size() >= rec.size()) return 2;
    double hNorm = 0;
    for (float v : h) hNorm += static_cast<double>(v) * v;
    hNorm = std::sqrt(hNorm);
    const std::size_t n = h.size();
    const std::size_t lags = rec.size() - n;
    std::vector<float> ncc(lags);
    double energy = 0;
    for (std::size_t i = 0; i < n; ++i) energy += static_cast<double>(rec[i]) * rec[i];
    for (std::size_t t = 0; t < lags; ++t) {
      float dot = 0;
      const float* x = rec.data() + t;
      for (std::size_t i = 0; i < n; ++i) dot += x[i] * h[i];
      const double norm = std::sqrt(std::max(energy, 1e-12)) * hNorm;
      ncc[t] = static_cast<float>(dot / norm);
      energy += static_cast<double>(rec[t + n]) * rec[t + n] - static_cast<double>(rec[t]) * rec[t];
    }
    std::size_t best = 0;
    for (std::size_t t = 0; t < lags; ++t)
      if (ncc[t] > ncc[best]) best = t;
    // Places above the threshold, counted once per template length.
    int hits = 0;
    for (std::size_t t = 0; t < lags;) {
      if (ncc[t] >= threshold) {
        ++hits;
        t += n;
      } else {
        ++t;
      }
    }
    std::vector<float> magnitudes(lags);
    for (std::size_t t = 0; t < lags; ++t) magnitudes[t] = std::fabs(ncc[t]);
    const std::size_t k = static_cast<std::size_t>(static_cast<double>(lags) * 0.999);
    std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<long>(k), magnitudes.end());
    const char* name = std::strrchr(argv[a], '/');
    std::printf("%-28s %6.3f %8.2f %6d %8.3f\n", name != nullptr ? name + 1 : argv[a], ncc[best],
                static_cast<double>(best) / kRate, hits, magnitudes[k]);
  }
  return 0;
}
