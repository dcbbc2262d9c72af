// The music stream on a device that plays into nothing: track order, release of the previous track, formats,
// volume, and damaged or short tracks.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "audio_test_support.h"
#include "s/random.h"

namespace {
// Runs an audio system on in-memory files and checks its music stream through the order of file
// reads, the printed text and the state of the OpenAL source. A test fills `files` and `options`,
// then calls start(), whose initAudio starts the first track. After that startMusic forces a track
// change, while updateMusic does the per-frame work and picks up changes made to `options`.
// capture() collects the text of each step, and trackReads() turns the shared read log into the
// playing order.
struct MusicFixture : testing::Test {
  Options options = testOptions();
  FakeAudioFiles files;
  std::unique_ptr<AudioSystem> audio;
  std::string out, err;

  void SetUp() override { files.mapAllEffects("burst.wav"); }
  // `beforeInit` runs on the new audio system before its device opens (the first track starts there).
  void start(const std::function<void()>& beforeInit = {}) {
    audio = std::make_unique<AudioSystem>(options, files.resources());
    if (beforeInit) beforeInit();
    capture([&] { audio->initAudio(""); });
    // A failed ASSERT leaves only start(), so the test body after the call still runs.
    ASSERT_TRUE(audio->ok());
  }
  template <class F>
  void capture(F f) {
    // Each call overwrites `out` and `err`, so a test that needs the text of several calls must
    // join it itself. GoogleTest allows one capture per stream at a time, so `f` must not call
    // capture() or start().
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
  }
  // The music entries read so far, in order.
  std::vector<std::string> trackReads() const {
    std::vector<std::string> result;
    // The log also holds reads outside the music folder. Only names that begin with "music/" are
    // kept, without those six characters: "music/a.ogg" gives "a.ogg".
    for (const auto& r : files.reads)
      if (r.rfind("music/", 0) == 0) result.push_back(r.substr(6));
    return result;
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    // The audio system goes first, while `options` and `files` are still alive, and the text it
    // prints on shutdown stays out of the test log.
    audio.reset();
    testing::internal::GetCapturedStdout();
  }
};

float sourceGain(unsigned source) {
  // OpenAL gains are not negative, so -1 can only mean that the query wrote nothing.
  float gain = -1;
  alGetSourcef(source, AL_GAIN, &gain);
  return gain;
}
}  // namespace

TEST_F(MusicFixture, WithoutShuffleTracksPlayInTurn) {
  files.addTrack("a.ogg", "track_low.ogg");
  files.addTrack("b.ogg", "track_high.ogg");
  files.addTrack("c.ogg", "track_mono.ogg");
  start();
  EXPECT_TRUE(audio->music().playing());
  // The index already names the track to start next: a.ogg (0) is playing, so it is 1.
  EXPECT_EQ(audio->currentTrack(), 1);
  // With the start made by initAudio this gives five reads, enough to see the list wrap after
  // c.ogg.
  for (int i = 0; i < 4; ++i) capture([&] { audio->startMusic(); });
  EXPECT_EQ(trackReads(), (std::vector<std::string>{"a.ogg", "b.ogg", "c.ogg", "a.ogg", "b.ogg"}));
}

TEST_F(MusicFixture, OneTrackRepeats) {
  files.addTrack("only.ogg", "track_low.ogg");
  start();
  // The next index after the only track wraps from 1 back to 0.
  EXPECT_EQ(audio->currentTrack(), 0);
  capture([&] { audio->startMusic(); });
  EXPECT_EQ(audio->currentTrack(), 0);
  EXPECT_TRUE(audio->music().playing());
  EXPECT_EQ(trackReads(), (std::vector<std::string>{"only.ogg", "only.ogg"}));
}

// A track ends at a moment set by real time, so the shuffle has its own generator: the game's source is left
// exactly where it was, and a replayed game draws the same numbers as the played one.
TEST_F(MusicFixture, ShufflePicksWithItsOwnRandomSourceAndLeavesTheGamesAlone) {
  for (const char* name : {"t0.ogg", "t1.ogg", "t2.ogg", "t3.ogg", "t4.ogg"}) files.addTrack(name, "track_low.ogg");
  options.shuffleMusic = 1;
  RandomSource mirror(12345);
  std::vector<std::string> expected;
  // Repeats the shuffle's own calculation: a draw is scaled to 0..1, multiplied by the five tracks
  // and cut to a whole number. A draw of 20000 gives 20000 / 32768 * 5 = 3.05, so t3.ogg. The
  // draws must be taken in the same order as the starts.
  for (int i = 0; i < 6; ++i) expected.push_back("t" + std::to_string(int(mirror.draw() / 32768.0 * 5)) + ".ogg");
  // Set before start(), so that the pick made during initAudio is covered by the check too.
  game_random::setState(777);
  start([&] { audio->seedShuffle(12345); });
  // Five more starts after the one in initAudio make the six picks in `expected`.
  for (int i = 0; i < 5; ++i) capture([&] { audio->startMusic(); });
  EXPECT_EQ(trackReads(), expected);
  EXPECT_EQ(game_random::state(), 777u);
}

TEST_F(MusicFixture, StartingATrackReleasesThePreviousOne) {
  files.addTrack("a.ogg", "track_low.ogg");
  files.addTrack("b.ogg", "track_high.ogg");
  start();
  for (int round = 0; round < 3; ++round) {
    const unsigned oldSource = audio->music().source();
    // A copy, since the old names must still be there to compare after the stream has taken new
    // buffers.
    const auto oldBuffers = audio->music().buffers();
    capture([&] { audio->startMusic(); });
    const unsigned newSource = audio->music().source();
    const auto newBuffers = audio->music().buffers();
    // Names may be reused once freed; an old name still alive next to new ones means a leak.
    EXPECT_TRUE(oldSource == newSource || !alIsSource(oldSource));
    for (unsigned b : oldBuffers) {
      const bool reused = std::find(newBuffers.begin(), newBuffers.end(), b) != newBuffers.end();
      EXPECT_TRUE(reused || !alIsBuffer(b)) << "round " << round;
    }
    EXPECT_TRUE(audio->music().playing());
  }
  // After shutdown nothing of the stream is left.
  const unsigned source = audio->music().source();
  capture([&] { audio->shutdownAudio(); });
  EXPECT_FALSE(audio->music().active());
  EXPECT_EQ(audio->music().source(), 0u);
  (void)source;
}

TEST_F(MusicFixture, AMonoTrackStreamsAsMonoAtItsOwnRate) {
  files.addTrack("m.ogg", "track_mono.ogg");
  start();
  EXPECT_EQ(audio->music().alFormat(), AL_FORMAT_MONO16);
  EXPECT_EQ(audio->music().rate(), 22050);
  ALint frequency = 0;
  ALint queued = 0;
  alGetSourcei(audio->music().source(), AL_BUFFERS_QUEUED, &queued);
  alGetBufferi(audio->music().buffers()[0], AL_FREQUENCY, &frequency);
  EXPECT_EQ(frequency, 22050);
  // Two also means that one buffer is too small for the track, so this covers a queue with more
  // than one buffer.
  EXPECT_EQ(queued, 2);  // the whole 1.2 s track fits into two buffers
  EXPECT_NE(out.find("\nchannels        1\nrate (hz)       22050\n"), std::string::npos) << out;
}

TEST_F(MusicFixture, TheMusicVolumeSetsTheSourceGain) {
  files.addTrack("a.ogg", "track_low.ogg");
  options.musicVolume = 0.3f;
  start();
  EXPECT_FLOAT_EQ(sourceGain(audio->music().source()), 0.3f);
  options.musicVolume = 0.6f;
  // The new volume reaches the source through this call, without restarting the track.
  audio->updateMusic();
  EXPECT_FLOAT_EQ(sourceGain(audio->music().source()), 0.6f);
  options.musicVolume = 7.0f;  // from a damaged options file
  audio->updateMusic();
  // The gain is limited to 1.0, so 7.0 plays at full volume.
  EXPECT_FLOAT_EQ(sourceGain(audio->music().source()), 1.0f);
}

TEST_F(MusicFixture, MusicThatIsOffStartsWhenSwitchedOn) {
  files.addTrack("a.ogg", "track_low.ogg");
  options.playMusic = 0;
  start();
  EXPECT_FALSE(audio->music().active());
  // An update while music is off must not open a track.
  audio->updateMusic();
  EXPECT_FALSE(audio->music().active());
  options.playMusic = 1;
  capture([&] { audio->updateMusic(); });
  EXPECT_TRUE(audio->music().playing());
}

TEST_F(MusicFixture, NoTrackListMeansNoMusic) {
  start();
  // The whole text is compared, so init may write nothing else to stderr.
  EXPECT_EQ(err, "\nno music found.");
  EXPECT_FALSE(audio->music().active());
  audio->updateMusic();
  EXPECT_TRUE(trackReads().empty());
}

TEST_F(MusicFixture, BrokenOrMissingTracksAreSkipped) {
  files.addTrack("gone.ogg", "no_such_file.ogg");
  // The track list still names gone.ogg, but there are no bytes behind it, so reading it fails.
  files.entries.erase("music/gone.ogg");
  files.addTrack("bad.ogg", "burst.wav");  // not Ogg at all
  files.addTrack("good.ogg", "track_low.ogg");
  start();
  EXPECT_NE(err.find("\nCould not read Ogg file from memory"), std::string::npos);
  EXPECT_TRUE(audio->music().playing());
  // A failed read is logged as well, which shows that one start tried all three in list order.
  EXPECT_EQ(trackReads(), (std::vector<std::string>{"gone.ogg", "bad.ogg", "good.ogg"}));
}

TEST_F(MusicFixture, WhenNoTrackPlaysTheMusicStaysQuietWithoutRepeatingItself) {
  files.addTrack("bad.ogg", "burst.wav");
  start();
  EXPECT_FALSE(audio->music().active());
  capture([&] {
    for (int i = 0; i < 50; ++i) audio->updateMusic();
  });
  // `err` covers all 50 updates. Together with the single read made by start(), it shows that they
  // did not try the bad track again.
  EXPECT_EQ(err, "");
  EXPECT_EQ(trackReads().size(), 1u);
}

TEST_F(MusicFixture, ATrackShorterThanOneBufferPlaysThenTheNextStarts) {
  files.addTrack("short.ogg", "track_short.ogg");  // 0.1 s
  files.addTrack("next.ogg", "track_low.ogg");
  start();
  EXPECT_TRUE(audio->music().playing());
  std::string errors;
  for (int step = 0; step < 50 && trackReads().size() < 2; ++step) {
    capture([&] { audio->updateMusic(); });
    // Added up here because the next capture() replaces `err`; the comparison below then proves
    // that the message came exactly once.
    errors += err;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(trackReads(), (std::vector<std::string>{"short.ogg", "next.ogg"}));
  EXPECT_EQ(errors, "\nmusic stream abruptly stopped.");
  EXPECT_TRUE(audio->music().playing());
}

TEST_F(MusicFixture, ASourceThatRanDryResumesItsTrack) {
  files.addTrack("long.ogg", "track_long.ogg");  // 3 s
  files.addTrack("other.ogg", "track_low.ogg");
  start();
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // one very slow frame: every buffer played
  EXPECT_FALSE(audio->music().playing());
  capture([&] { audio->updateMusic(); });
  EXPECT_EQ(out, "\nmusic stream was interrupted.");
  EXPECT_TRUE(audio->music().playing());
  // One read means the stream went on from where it was, without opening the file again or moving
  // to other.ogg.
  EXPECT_EQ(trackReads(), (std::vector<std::string>{"long.ogg"}));
}

TEST_F(MusicFixture, MusicSwitchedOffAndOnMovesToTheNextTrack) {
  files.addTrack("long.ogg", "track_long.ogg");
  files.addTrack("other.ogg", "track_low.ogg");
  start();
  options.playMusic = 0;
  audio->updateMusic();
  // As in the test above the source runs dry, but here an update has seen the music switched off,
  // and the next track follows instead of the rest of this one.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_FALSE(audio->music().playing());
  options.playMusic = 1;
  capture([&] { audio->updateMusic(); });
  // Only the beginning is compared, because starting other.ogg prints more text after it.
  EXPECT_EQ(out.rfind("\nmusic stream was interrupted.", 0), 0u) << out;
  EXPECT_TRUE(audio->music().playing());
  EXPECT_EQ(trackReads(), (std::vector<std::string>{"long.ogg", "other.ogg"}));
}
