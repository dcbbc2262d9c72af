// The effect queue on a device that plays into nothing (OpenAL Soft's null backend), counted in physics steps.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "audio_test_support.h"
#include "fx/physics_dt.h"

namespace {
ALint sourceState(unsigned source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

struct AudioFixture : testing::Test {
  Options options = testOptions();
  FakeAudioFiles files;
  std::unique_ptr<AudioSystem> audio;

  void start(const std::string& device = "default") {
    audio = std::make_unique<AudioSystem>(options, files.resources());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    audio->initAudio(device);
    initOut = testing::internal::GetCapturedStdout();
    initErr = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(audio->ok()) << initErr;
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    audio.reset();
    testing::internal::GetCapturedStdout();
  }
  std::string initOut, initErr;
};
}  // namespace

TEST_F(AudioFixture, DeviceNamesOpenTheDefaultOrFallBackWithOneLine) {
  files.mapAllEffects("burst.wav");
  for (const char* name : {"", "default"}) {
    start(name);
    EXPECT_EQ(initErr, "\nno music found.") << "device '" << name << "'";
  }
  // What a first start asks for; OpenAL Soft knows no such device.
  start("Generic Software");
  EXPECT_EQ(initErr, "\naudio device \"Generic Software\" not found, using the default device\nno music found.");
  EXPECT_FALSE(audio->deviceNames().empty());
  EXPECT_NE(audio->audioDevicesHtml().find("(default)"), std::string::npos);
}

TEST_F(AudioFixture, EveryEffectIsLoadedAndAMissingOneKeepsItsSlot) {
  files.mapAllEffects("burst.wav", {5});
  start();
  for (int id = 0; id < kSoundEffectCount; ++id)
    EXPECT_NE(initOut.find(std::string("\nloading  data/") + effectFileName(id)), std::string::npos) << id;
  const auto& buffers = audio->effectBuffers();
  ASSERT_EQ(buffers.size(), 24u);
  std::set<unsigned> distinct;
  for (int id = 0; id < kSoundEffectCount; ++id) {
    if (id == 5) {
      EXPECT_EQ(buffers[id], 0u);
    } else {
      EXPECT_TRUE(alIsBuffer(buffers[id])) << id;
      distinct.insert(buffers[id]);
    }
  }
  EXPECT_EQ(distinct.size(), 23u);
  // Asking for the missing effect plays nothing; the next id still plays its own sound.
  audio->playSound(SoundEffect::Drop2, 1.0f);
  EXPECT_TRUE(audio->playingSounds().empty());
  audio->playSound(SoundEffect::Drop3, 1.0f);
  ASSERT_EQ(audio->playingSounds().size(), 1u);
  ALint buffer = 0;
  alGetSourcei(audio->playingSounds()[0].source, AL_BUFFER, &buffer);
  EXPECT_EQ(static_cast<unsigned>(buffer), buffers[6]);
}

TEST_F(AudioFixture, ADelayedEffectStartsWhenTheStepsHaveUsedUpItsDelay) {
  files.mapAllEffects("burst.wav");
  start();
  // Step 0 queues both sounds and runs the sound update, as the game step comes before it in one physics step.
  audio->playSound(SoundEffect::Lock, 1.0f);
  audio->playSound(SoundEffect::ColorDel, 1.0f, 0.5f);
  const unsigned now = audio->playingSounds()[0].source;
  const unsigned later = audio->playingSounds()[1].source;
  audio->updateSounds();
  EXPECT_NE(sourceState(now), AL_INITIAL);  // started (a busy machine may even have played it through)
  EXPECT_EQ(sourceState(later), AL_INITIAL);
  for (int step = 1; step <= 24; ++step) {
    audio->updateSounds();
    ASSERT_EQ(sourceState(later), AL_INITIAL) << "step " << step;
  }
  audio->updateSounds();  // step 25: 0.5 s of step time used up
  EXPECT_NE(sourceState(later), AL_INITIAL);
}

TEST_F(AudioFixture, DelayCountsStepTimeNotCalls) {
  files.mapAllEffects("burst.wav");
  start();
  physics_dt = 0.005f;  // a fast machine without the fixed step
  audio->playSound(SoundEffect::Points, 1.0f, 0.1f);
  const unsigned source = audio->playingSounds()[0].source;
  for (int step = 0; step < 20; ++step) audio->updateSounds();
  EXPECT_EQ(sourceState(source), AL_INITIAL);
  audio->updateSounds();
  EXPECT_NE(sourceState(source), AL_INITIAL);
  physics_dt = 0.02f;
}

TEST_F(AudioFixture, RepeatsThreePlaysFourTimesThenFreesTheSource) {
  files.mapAllEffects("burst.wav");  // 0.2 s
  start();
  audio->playSound(SoundEffect::Points, 0.4f, 0.0f, 3);
  const unsigned source = audio->playingSounds()[0].source;
  std::vector<int> repeatsSeen;
  const auto begin = std::chrono::steady_clock::now();
  for (int step = 0; step < 200 && !audio->playingSounds().empty(); ++step) {
    audio->updateSounds();
    if (!audio->playingSounds().empty()) {
      const int r = audio->playingSounds()[0].repeats;
      if (repeatsSeen.empty() || repeatsSeen.back() != r) repeatsSeen.push_back(r);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(repeatsSeen, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(audio->playingSounds().empty());
  EXPECT_FALSE(alIsSource(source));
  EXPECT_GE(seconds, 4 * 0.2 - 0.05);  // four whole plays of the 0.2 s sound
}

TEST_F(AudioFixture, RequestsDoNotPileUpWhileEffectsAreOff) {
  files.mapAllEffects("burst.wav");
  start();
  audio->playSound(SoundEffect::Move, 0.3f, 1.0f);
  audio->playSound(SoundEffect::Rotate, 0.3f, 1.0f);
  const unsigned queued = audio->playingSounds()[0].source;
  options.playSoundEffects = 0;
  audio->updateSounds();  // switched off: what was queued is let go
  EXPECT_TRUE(audio->playingSounds().empty());
  EXPECT_FALSE(alIsSource(queued));
  for (int i = 0; i < 500; ++i) audio->playSound(SoundEffect::Move, 0.3f);
  EXPECT_TRUE(audio->playingSounds().empty());
  options.playSoundEffects = 1;
  audio->updateSounds();
  EXPECT_TRUE(audio->playingSounds().empty());  // nothing bursts out when they come back on
  audio->playSound(SoundEffect::Move, 0.3f);
  EXPECT_EQ(audio->playingSounds().size(), 1u);
}

TEST_F(AudioFixture, ShutdownReleasesEverythingAndInitCanRunAgain) {
  files.mapAllEffects("burst.wav");
  start();
  audio->playSound(SoundEffect::Lock, 1.0f, 2.0f);
  testing::internal::CaptureStdout();
  audio->shutdownAudio();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nAudio cleaned.");
  EXPECT_FALSE(audio->ok());
  EXPECT_TRUE(audio->playingSounds().empty());
  EXPECT_TRUE(audio->effectBuffers().empty());
  audio->playSound(SoundEffect::Lock, 1.0f);  // harmless without a device
  audio->updateSounds();
  audio->updateMusic();
  EXPECT_TRUE(audio->playingSounds().empty());
  testing::internal::CaptureStdout();
  audio->initAudio("default");  // the options dialog switching devices
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(audio->ok());
  EXPECT_EQ(audio->effectBuffers().size(), 24u);
  testing::internal::CaptureStdout();
  audio.reset();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nAudio cleaned.\nseffects free'd.");
}

// Loading spread over the first frames: the same lines in the same order as loading at once, one effect a step,
// and a sound asked for before its effect is loaded plays once it is.
TEST_F(AudioFixture, DeferredLoadingKeepsTheLinesAndPlaysEarlyRequests) {
  files.mapAllEffects("burst.wav");
  start();
  const std::string atOnce = initOut + "|" + initErr;
  audio = std::make_unique<AudioSystem>(options, files.resources());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  audio->initAudioDeferred("default");
  EXPECT_TRUE(audio->loading());
  audio->playSound(SoundEffect::Drop3, 0.5f, 0.0f, 1);  // before the device is open
  EXPECT_TRUE(audio->playingSounds().empty());
  EXPECT_EQ(audio->waitingSounds(), 1u);
  int steps = 0;
  bool playedWhenLoaded = false;
  while (audio->loadNext()) {
    ++steps;
    // The device, then effects 0, 1, ...: Drop3 (id 6) is loaded by the eighth step and not before.
    if (steps == 7) {
      EXPECT_TRUE(audio->playingSounds().empty());
    }
    if (steps == 8) playedWhenLoaded = audio->playingSounds().size() == 1;
  }
  const std::string deferred = testing::internal::GetCapturedStdout() + "|" + testing::internal::GetCapturedStderr();
  EXPECT_EQ(steps + 1, 1 + kSoundEffectCount + 1);  // device, 24 effects, music; the last step returns false
  EXPECT_TRUE(playedWhenLoaded);
  EXPECT_EQ(audio->waitingSounds(), 0u);
  ASSERT_EQ(audio->playingSounds().size(), 1u);
  EXPECT_FLOAT_EQ(audio->playingSounds()[0].gain, 0.5f);
  EXPECT_EQ(audio->playingSounds()[0].repeats, 1);
  EXPECT_EQ(deferred, atOnce);
  EXPECT_FALSE(audio->loadNext());
}
