#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_system.h"
#include "stored/options.h"

// The committed sound fixtures.
inline std::filesystem::path fixturePath(const std::string& file) {
  return std::filesystem::path(CUBELUNE_SOURCE_DIR) / "tests/audio/fixtures" / file;
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);

// A stand-in for the resource pack: entry names mapped to fixture files, a track list, and a record of every
// entry asked for.
struct FakeAudioFiles {
  std::map<std::string, std::string> entries;  // entry name -> fixture file name
  std::vector<std::string> trackList;          // "music/music.xml"; empty: no list
  std::vector<std::string> reads;              // entry names read, in order

  // Every effect mapped to `fixture`, except the ids in `missing`.
  void mapAllEffects(const std::string& fixture, const std::vector<int>& missing = {});
  // Track `name` ("music/" + name in the pack) backed by `fixture`.
  void addTrack(const std::string& name, const std::string& fixture);
  AudioResources resources();
};

// The options of a first start, with sound effects and music on, shuffle off and full music volume unless changed.
Options testOptions();

// Decoded 16-bit recording of the wave writer: interleaved samples.
struct Recording {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> samples;
  // RMS of the first channel in consecutive windows of `ms` milliseconds, scaled to 0..1.
  std::vector<double> envelope(int ms) const;
  // Zero crossings per second of the first channel over [from, to) seconds.
  double crossingRate(double from, double to) const;
  double seconds() const { return channels > 0 && rate > 0 ? double(samples.size()) / channels / rate : 0.0; }
};

// Reads a 16-bit PCM WAV file; false when it is not one.
bool readRecording(const std::filesystem::path& path, Recording& out);

// Runs `steps` physics steps of 20 ms in real time: updateMusic then updateSounds, as the window does.
void runSteps(AudioSystem& audio, int steps);
