// Cost of the audio work done in one physics step. Runs on OpenAL Soft's null backend (set here unless the caller
// chose a backend), which mixes in real time like a sound card, so the music steps are paced at 20 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "audio/audio_system.h"
#include "fx/physics_dt.h"
#include "stored/options.h"

namespace {
std::vector<std::uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(CUBELUNE_SOURCE_DIR) / "tests/audio/fixtures" / name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

AudioResources benchResources() {
  AudioResources r;
  r.readEntry = [](const std::string& name, std::vector<std::uint8_t>& bytes) {
    bytes = fixture(name.rfind("music/", 0) == 0 ? "track_low.ogg" : "burst.wav");
    return !bytes.empty();
  };
  r.readFileList = [](const std::string&, std::vector<std::string>& files) {
    files = {"a.ogg", "b.ogg"};
    return true;
  };
  return r;
}

// Keeps the log of the audio system out of the benchmark's report.
struct QuietLog {
  std::streambuf* out = std::cout.rdbuf(nullptr);
  std::streambuf* err = std::cerr.rdbuf(nullptr);
  ~QuietLog() {
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
  }
};

Options benchOptions() {
  Options o = defaultOptions();
  o.playMusic = 1;
  o.playSoundEffects = 1;
  o.shuffleMusic = 0;
  return o;
}

// Decoding one stream buffer (40960 bytes of 16-bit stereo): the unit of work a step may do at most twice.
void BM_FillBuffer(benchmark::State& state) {
  QuietLog quiet;
  const Options options = benchOptions();
  AudioSystem audio(options, benchResources());
  audio.initAudio("");
  MusicStream stream;
  const std::vector<std::uint8_t> track = fixture("track_low.ogg");
  stream.openStream(track);
  for (auto _ : state) {
    if (!stream.fillBuffer(stream.buffers()[0])) {
      state.PauseTiming();
      stream.openStream(track);
      state.ResumeTiming();
    }
  }
  stream.release();
}
BENCHMARK(BM_FillBuffer);

// updateMusic once per 20 ms step, as the game calls it: most steps only look at the source; every ~0.23 s one
// buffer is decoded, and at a track end the next track is opened.
void BM_UpdateMusicStep(benchmark::State& state) {
  QuietLog quiet;
  const Options options = benchOptions();
  AudioSystem audio(options, benchResources());
  audio.initAudio("");
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto begin = std::chrono::steady_clock::now();
    audio.updateMusic();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
}
BENCHMARK(BM_UpdateMusicStep)->UseManualTime()->Iterations(150)->Unit(benchmark::kMicrosecond);

// updateSounds with 16 queued effects waiting on their delay or playing.
void BM_UpdateSounds16(benchmark::State& state) {
  QuietLog quiet;
  const Options options = benchOptions();
  AudioSystem audio(options, benchResources());
  audio.initAudio("");
  physics_dt = 0.0f;  // delays never run out, so the list stays the same size
  for (int i = 0; i < 16; ++i) audio.playSound(SoundEffect::Points, 0.1f, i % 2 == 0 ? 100.0f : 0.0f, 1000000);
  for (auto _ : state) audio.updateSounds();
  physics_dt = 0.02f;
}
BENCHMARK(BM_UpdateSounds16)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  if (SDL_getenv("ALSOFT_DRIVERS") == nullptr) SDL_setenv("ALSOFT_DRIVERS", "null", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
