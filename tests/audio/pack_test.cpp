// The audio system reading its effects and music from a resource pack, as the game does.
#include <gtest/gtest.h>

#include <sstream>

#include "audio/pack_resources.h"
#include "audio_test_support.h"
#include "res/pack_writer.h"
#include "res/resource_pack.h"

// Builds a resource pack in memory, opens it from a stream and starts an audio system on it, then
// checks the loaded effects, the track list and the first track.
TEST(AudioFromPack, EffectsAndTheTrackListComeFromThePack) {
  std::vector<PackSource> sources;
  for (int id = 0; id < kSoundEffectCount; ++id) {
    if (id == 14) continue;  // a pack without "bleep"
    sources.push_back({std::string("data/") + effectFileName(id), readFileBytes(fixturePath("burst.wav"))});
  }
  const std::string list = "<files><file fname=\"one.ogg\" description=\"low\"/><file fname=\"two.ogg\"/></files>";
  sources.push_back({"music/music.xml", std::vector<std::uint8_t>(list.begin(), list.end())});
  sources.push_back({"music/one.ogg", readFileBytes(fixturePath("track_low.ogg"))});
  sources.push_back({"music/two.ogg", readFileBytes(fixturePath("track_high.ogg"))});
  const std::vector<std::uint8_t> bytes = buildPack(sources, 0);

  ResourcePack pack;
  ASSERT_TRUE(
      pack.openPackStream(std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end())), "test.pak"));
  Options options = testOptions();
  int progress = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    // The inner block destroys the audio system before `pack`, `options` and `progress`, and while
    // the output is still captured.
    AudioSystem audio(options, packAudioResources(pack, [&] { ++progress; }));
    audio.initAudio("default");
    ASSERT_TRUE(audio.ok());
    // 24 equals the number of effect ids, although the pack holds only 23 effects.
    EXPECT_EQ(progress, 24);
    // Holds in both directions: id 14 must have buffer 0, and no other id may.
    for (int id = 0; id < kSoundEffectCount; ++id) EXPECT_EQ(audio.effectBuffers()[id] == 0, id == 14) << id;
    EXPECT_EQ(audio.tracks(), (std::vector<std::string>{"one.ogg", "two.ogg"}));
    EXPECT_TRUE(audio.music().playing());
    EXPECT_EQ(audio.currentTrack(), 1);
  }
  testing::internal::GetCapturedStdout();
  // Empty even though one effect is absent, so a gap in the pack is not reported as an error.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
