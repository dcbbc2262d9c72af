/*
 * Feeds fixture files to the audio code in place of packed resources and measures what a WAV
 * recording of its output holds. The fake's two maps of names are read through the callbacks of
 * resources(), runSteps lets playback advance in real time, and readRecording turns the resulting
 * file into samples for envelope and crossingRate. testOptions also sets the global physics_dt to
 * 0.02, the same 20 ms that runSteps sleeps after each step.
 */
#include "audio_test_support.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "fx/physics_dt.h"

// A file that cannot be opened gives an empty vector, which readRecording then turns down by its
// size check.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FakeAudioFiles::mapAllEffects(const std::string& fixture, const std::vector<int>& missing) {
  for (int id = 0; id < kSoundEffectCount; ++id) {
    bool skip = false;
    for (int m : missing) skip = skip || m == id;
    // A skipped id is left alone, not erased, so a mapping made for it earlier stays.
    if (!skip) entries[std::string("data/") + effectFileName(id)] = fixture;
  }
}

void FakeAudioFiles::addTrack(const std::string& name, const std::string& fixture) {
  trackList.push_back(name);
  entries["music/" + name] = fixture;
}

AudioResources FakeAudioFiles::resources() {
  AudioResources r;
  // Both callbacks hold a pointer to this object, so it must stay alive and in place while they
  // are in use.
  r.readEntry = [this](const std::string& name, std::vector<std::uint8_t>& bytes) {
    // Noted before the lookup, so entries that are not found are on record too.
    reads.push_back(name);
    auto it = entries.find(name);
    if (it == entries.end()) return false;
    bytes = readFileBytes(fixturePath(it->second));
    return true;
  };
  r.readFileList = [this](const std::string& name, std::vector<std::string>& files) {
    if (name != "music/music.xml" || trackList.empty()) return false;
    files.insert(files.end(), trackList.begin(), trackList.end());
    return true;
  };
  return r;
}

Options testOptions() {
  Options o = defaultOptions();
  o.playSoundEffects = 1;
  o.playMusic = 1;
  o.shuffleMusic = 0;
  o.musicVolume = 1.0f;
  physics_dt = 0.02f;
  return o;
}

namespace {
// The top byte is widened first because 128 or more shifted by 24 does not fit an int.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool readRecording(const std::filesystem::path& path, Recording& out) {
  const std::vector<std::uint8_t> b = readFileBytes(path);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  int bits = 0;
  for (std::size_t pos = 12; pos + 8 <= b.size();) {
    const std::uint32_t size = le32(b.data() + pos + 4);
    const std::size_t body = pos + 8;
    const std::size_t end = std::min<std::size_t>(b.size(), body + size);
    if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16) {
      out.channels = le16(b.data() + body + 2);
      out.rate = static_cast<int>(le32(b.data() + body + 4));
      bits = le16(b.data() + body + 14);
    } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
      // bits is still 0 when the data comes before the format chunk, so that order fails here.
      if (bits != 16) return false;
      for (std::size_t i = body; i + 1 < end; i += 2) out.samples.push_back(static_cast<std::int16_t>(le16(&b[i])));
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6 bytes.
    pos = body + size + (size & 1);
  }
  return out.channels > 0 && bits == 16;
}

std::vector<double> Recording::envelope(int ms) const {
  std::vector<double> result;
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  const std::size_t window = static_cast<std::size_t>(rate) * static_cast<std::size_t>(ms) / 1000;
  // Only whole windows count: at 22050 Hz, 20 ms are 441 frames, and a shorter rest at the end is
  // dropped.
  for (std::size_t start = 0; start + window <= frames; start += window) {
    double sum = 0;
    for (std::size_t f = start; f < start + window; ++f) {
      const double v = samples[f * static_cast<std::size_t>(channels)] / 32768.0;
      sum += v * v;
    }
    result.push_back(std::sqrt(sum / static_cast<double>(window)));
  }
  return result;
}

// Zero counts as positive, so silence gives 0. A pure tone crosses twice a period: 440 Hz gives
// about 880. The span is cut to the recording's end and the rate uses the cut length.
double Recording::crossingRate(double from, double to) const {
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  const auto first = static_cast<std::size_t>(from * rate);
  const auto last = std::min(frames, static_cast<std::size_t>(to * rate));
  int crossings = 0;
  for (std::size_t f = first + 1; f < last; ++f) {
    const int a = samples[(f - 1) * static_cast<std::size_t>(channels)];
    const int b = samples[f * static_cast<std::size_t>(channels)];
    if ((a < 0) != (b < 0)) ++crossings;
  }
  return last > first ? crossings / (static_cast<double>(last - first) / rate) : 0.0;
}

void runSteps(AudioSystem& audio, int steps) {
  for (int i = 0; i < steps; ++i) {
    audio.updateMusic();
    audio.updateSounds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
