// What the audio system plays, recorded by OpenAL Soft's wave backend into a WAV file and measured. OpenAL Soft
// reads its configuration once per process, at the first call, so the configuration is written and named in the
// environment before that; the recording is complete once the device is closed (shutdownAudio).
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "audio_test_support.h"

namespace {
// The recording of this process, in a folder of its own so that test programs running side by side never share it.
struct WaveFolder {
  std::filesystem::path dir;
  ~WaveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

std::filesystem::path waveOut() {
  static WaveFolder folder;
  static const std::filesystem::path out = [] {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto dir = std::filesystem::temp_directory_path() / ("cubelune_audio_wave_" + std::to_string(stamp));
    std::filesystem::create_directories(dir);
    folder.dir = dir;
    std::ofstream conf(dir / "alsoft.conf");
    conf << "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
         << "[wave]\nfile = " << (dir / "out.wav").string() << "\n";
    SDL_setenv("ALSOFT_CONF", (dir / "alsoft.conf").string().c_str(), 1);
    SDL_setenv("ALSOFT_DRIVERS", "wave", 1);
    return dir / "out.wav";
  }();
  return out;
}

// Plays `run` on a fresh audio system and returns the recording.
template <class Run>
Recording record(FakeAudioFiles& files, Options& options, Run run) {
  const auto path = waveOut();
  std::filesystem::remove(path);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    AudioSystem audio(options, files.resources());
    audio.initAudio("default");
    EXPECT_TRUE(audio.ok());
    run(audio);
    audio.shutdownAudio();
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  Recording rec;
  EXPECT_TRUE(readRecording(path, rec)) << path;
  return rec;
}

// Runs of at least `minMs` loud 10 ms windows, separated by at least `gapMs` of quiet.
int countBursts(const std::vector<double>& envelope, double threshold) {
  int bursts = 0;
  bool loud = false;
  int quiet = 0;
  for (double v : envelope) {
    if (v > threshold) {
      if (!loud && (bursts == 0 || quiet >= 3)) ++bursts;
      loud = true;
      quiet = 0;
    } else {
      loud = false;
      ++quiet;
    }
  }
  return bursts;
}
}  // namespace

TEST(Recording, RepeatsThreeGivesFourBursts) {
  Options options = testOptions();
  FakeAudioFiles files;
  files.mapAllEffects("burst.wav");  // 80 ms of tone, 120 ms of silence
  const Recording rec = record(files, options, [](AudioSystem& audio) {
    audio.playSound(SoundEffect::Points, 1.0f, 0.0f, 3);
    runSteps(audio, 60);
  });
  ASSERT_GT(rec.seconds(), 0.8);
  const std::vector<double> env = rec.envelope(10);
  EXPECT_EQ(countBursts(env, 0.05), 4);
  // The tone is the fixture's 1 kHz.
  std::size_t loudest = 0;
  for (std::size_t i = 0; i < env.size(); ++i)
    if (env[i] > env[loudest]) loudest = i;
  EXPECT_NEAR(rec.crossingRate(loudest * 0.01, loudest * 0.01 + 0.01) / 2, 1000.0, 150.0);
}

TEST(Recording, MusicStreamsIntoTheNextTrackAndIsHeard) {
  Options options = testOptions();
  FakeAudioFiles files;
  files.mapAllEffects("burst.wav");
  files.addTrack("low.ogg", "track_low.ogg");    // 0.7 s of 440 Hz
  files.addTrack("high.ogg", "track_high.ogg");  // 0.7 s of 1760 Hz
  const Recording rec = record(files, options, [](AudioSystem& audio) { runSteps(audio, 125); });
  ASSERT_GT(rec.seconds(), 2.4);
  // Non-silent: the music starts soon after the device opens (loading takes a moment, so find its onset; before it
  // the output holds only dither noise, whose sign changes say nothing about pitch).
  const std::vector<double> env = rec.envelope(50);
  std::size_t onsetWindow = 0;
  while (onsetWindow < env.size() && env[onsetWindow] < 0.1) ++onsetWindow;
  ASSERT_LT(onsetWindow, env.size()) << "the recording is silent";
  const double onset = onsetWindow * 0.05;
  ASSERT_LT(onset + 1.0, rec.seconds()) << "the music started too late to hear both tracks";
  // First the low track, then the high one, about when the low one ends.
  EXPECT_NEAR(rec.crossingRate(onset + 0.05, onset + 0.45) / 2, 440.0, 40.0);
  double highStart = -1;
  for (double t = onset + 0.45; t + 0.1 < rec.seconds(); t += 0.05) {
    if (rec.crossingRate(t, t + 0.1) / 2 > 1500.0 && env[static_cast<std::size_t>(t / 0.05) + 1] > 0.1) {
      highStart = t;
      break;
    }
  }
  // The low track lasts 0.7 s; the next starts at the first step after it ran out.
  EXPECT_GT(highStart - onset, 0.6) << "the second track did not follow the first";
  EXPECT_LT(highStart - onset, 0.95) << "the second track did not follow the first";
  std::vector<std::string> music;
  for (const auto& r : files.reads)
    if (r.rfind("music/", 0) == 0) music.push_back(r);
  ASSERT_GE(music.size(), 2u);
  EXPECT_EQ(music[0], "music/low.ogg");
  EXPECT_EQ(music[1], "music/high.ogg");
}
