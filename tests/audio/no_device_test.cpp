// A machine where OpenAL finds no usable device: the game runs silent and says so once.
#include <gtest/gtest.h>

#include "audio_test_support.h"

// Initialises audio where no device opens, then makes the calls a running game would make and
// checks that they leave one error line, no sounds, no music and no file reads.
TEST(NoDevice, AudioReportsOnceAndEveryCallIsHarmless) {
  Options options = testOptions();
  FakeAudioFiles files;
  files.mapAllEffects("burst.wav");
  files.addTrack("a.ogg", "track_low.ogg");
  AudioSystem audio(options, files.resources());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  audio.initAudio(options.audioDevice);  // the first-start name
  audio.playSound(SoundEffect::MenuEnter, 1.0f, 0.0f, 2);
  for (int step = 0; step < 10; ++step) {
    audio.updateMusic();
    audio.updateSounds();
  }
  audio.startMusic();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(audio.ok());
  // Only the start of the line is fixed; the reason given after "system default: " is left open.
  EXPECT_EQ(err.rfind("\nopenAl error: no audio device could be opened (the chosen device \"Generic Software\", "
                      "then the system default: ",
                      0),
            0u)
      << err;
  EXPECT_EQ(err.find("Out of Memory"), std::string::npos) << err;
  // The search begins at 1 to pass over the newline that opens the message.
  EXPECT_EQ(err.find('\n', 1), std::string::npos) << "one line only: " << err;
  EXPECT_EQ(out, "");
  EXPECT_TRUE(audio.playingSounds().empty());
  EXPECT_FALSE(audio.music().active());
  // Neither effects nor tracks are read unless a device has opened.
  EXPECT_TRUE(files.reads.empty());
}
