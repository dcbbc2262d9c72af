#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/music_stream.h"
#include "fx/sound_effect.h"
#include "s/random.h"

struct Options;

// Where the audio system gets its files: in the game, the resource pack (see packAudioResources); in tests, a folder.
struct AudioResources {
  // The whole entry `name` ("data/wav/move.wav", "music/track.ogg"); false when it is missing.
  std::function<bool(const std::string& name, std::vector<std::uint8_t>& bytes)> readEntry;
  // The "fname" values of a "files"/"file" list descriptor; false when it is missing, malformed or empty.
  std::function<bool(const std::string& name, std::vector<std::string>& fileNames)> readFileList;
  // Called after each "loading" line so the window can redraw its loading screen; may be empty.
  std::function<void()> showProgress;
};

// One queued or playing effect.
struct PlayingSound {
  unsigned source = 0;
  float gain = 1.0f;
  float delay = 0.0f;  // physics seconds still to wait
  int repeats = 0;     // plays left after the current one
};

// Sound effects and music for one WORLD. The window creates it with the options (read live: the menus may flip
// playSoundEffects, playMusic or the music volume at any time), calls initAudio(audioDevice), then in every physics
// step updateMusic() and updateSounds(), and plays what the game asks for with playSound. Every call is harmless
// when no device could be opened: the game then runs silent.
class AudioSystem {
 public:
  AudioSystem(const Options& options, AudioResources resources);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Opens the device ("" or "default": the system default; a named device that cannot be opened falls back to the
  // default with one log line), loads the 24 effects and starts the music. Safe to call again to switch devices.
  void initAudio(const std::string& deviceName);
  // The same spread over loadNext calls, so that the window can show its first frames meanwhile: opening the
  // device, then one effect a call, then the music, with the same log lines in the same order. A sound asked for
  // before its effect is loaded waits and plays once it is.
  void initAudioDeferred(const std::string& deviceName);
  // One step of deferred loading; false when nothing is left to load.
  bool loadNext();
  bool loading() const { return _loadStep != LoadStep::Done; }
  // Queues effect `id` at `gain`, to start after `delay` physics seconds and play 1 + `repeats` times. Dropped at
  // once while sound effects are off, without a device, or for an effect whose file was missing.
  void playSound(SoundEffect id, float gain, float delay = 0.0f, int repeats = 0);
  // Once per physics step, after updateMusic: counts delays down by physics_dt, starts and repeats sounds, and
  // deletes the sources of finished ones. With sound effects off it lets go of everything queued.
  void updateSounds();
  // Once per physics step: keeps the music stream fed and moves on to the next track when one ends.
  void updateMusic();
  // Starts the current track (or a random one with shuffleMusic), releasing the previous track first.
  void startMusic();
  // Fills the device list (at most 16 names) and the default index from the OpenAL enumeration.
  void listAudioDevices();
  // The device list as HTML for the options dialog's audio page.
  std::string audioDevicesHtml() const;
  // Releases sources, buffers, the music stream, the context and the device.
  void shutdownAudio();

  bool ok() const { return _ok; }
  const std::vector<std::string>& deviceNames() const { return _deviceNames; }
  int defaultDeviceIndex() const { return _defaultDevice; }
  const std::vector<PlayingSound>& playingSounds() const { return _playing; }
  // The buffer of each effect id, 0 for an effect whose file was missing or unreadable.
  const std::vector<unsigned>& effectBuffers() const { return _effectBuffers; }
  const MusicStream& music() const { return _music; }
  std::size_t waitingSounds() const { return _waiting.size(); }
  const std::vector<std::string>& tracks() const { return _tracks; }
  std::int32_t currentTrack() const { return _currentTrack; }
  // The shuffle's generator state, for a repeatable order (tests).
  void seedShuffle(std::uint32_t state) { _shuffle.setState(state); }

 private:
  bool openDevice(const std::string& deviceName);
  void loadEffects();
  void loadEffect(int id);
  void startTracks();
  bool effectReady(SoundEffect id) const;
  void dropQueuedSounds();

  enum class LoadStep { Device, Effects, Music, Done };
  struct WaitingSound {
    SoundEffect id;
    float gain, delay;
    int repeats;
  };
  static constexpr std::size_t kMaxWaiting = 64;
  LoadStep _loadStep = LoadStep::Done;
  std::string _deferredDevice;
  int _nextEffect = 0;
  std::vector<WaitingSound> _waiting;

  const Options& _options;
  AudioResources _resources;
  void* _device = nullptr;   // ALCdevice
  void* _context = nullptr;  // ALCcontext
  bool _ok = false;
  std::vector<std::string> _deviceNames;
  int _defaultDevice = 0;
  std::vector<unsigned> _effectBuffers;
  std::vector<PlayingSound> _playing;
  MusicStream _music;
  std::vector<std::string> _tracks;
  std::int32_t _currentTrack = 0;
  // The shuffle's own generator: a track ends at a moment set by real time, so drawing from the game's source
  // there would make a replayed game differ from the played one. Seeded from the system time at construction.
  RandomSource _shuffle;
  bool _musicWaiting = false;  // tracks found while music was off: start them when it comes on
  bool _musicWasOff = false;   // music was switched off while a track streamed
};

constexpr int kMaxAudioDevices = 16;

// Splits OpenAL's device list (names each ended by a NUL, the list ended by an empty name) into at most 16 names;
// `defaultIndex` is the position of a non-empty `defaultName` in it, else 0.
void parseDeviceList(const char* list, const char* defaultName, std::vector<std::string>& names, int& defaultIndex);

// "available openAL audio devices:<br><ul>" + "<li>name</li>\n" per device (" (default)" after the default one)
// + "</ul>", with the names escaped for HTML.
std::string devicesHtml(const std::vector<std::string>& names, int defaultIndex);
