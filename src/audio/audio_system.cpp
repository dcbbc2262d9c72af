#include "audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/al_check.h"
#include "audio/wav_decode.h"
#include "fx/physics_dt.h"
#include "s/log.h"
#include "stored/options.h"

namespace {
// Step lengths are added up in floats; a delay within this of zero counts as used up, so 0.5 s at 0.02 s steps
// takes exactly 25 steps whatever the rounding.
constexpr float kDelayEpsilon = 1e-4f;
constexpr float kDefaultMusicVolume = 0.75f;

ALCdevice* asDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* asContext(void* p) { return static_cast<ALCcontext*>(p); }

std::string alcErrorText(ALCdevice* device) {
  const ALCenum error = alcGetError(device);
  const ALCchar* text = alcGetString(device, error);
  return text != nullptr ? text : "unknown error";
}

ALenum alFormatOf(const PcmSound& pcm) {
  if (pcm.bits == 8) return pcm.channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
  return pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

// The music volume from the options, kept within what a gain can be even when the options file was damaged.
float musicGain(const Options& options) {
  const float v = options.musicVolume;
  if (std::isnan(v)) return kDefaultMusicVolume;
  return std::clamp(v, 0.0f, 1.0f);
}

void appendHtmlEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}
}  // namespace

void parseDeviceList(const char* list, const char* defaultName, std::vector<std::string>& names, int& defaultIndex) {
  names.clear();
  defaultIndex = 0;
  if (list == nullptr) return;
  const std::string defaultText = defaultName != nullptr ? defaultName : "";
  for (const char* p = list; *p != '\0' && static_cast<int>(names.size()) < kMaxAudioDevices;) {
    std::string name(p);
    p += name.size() + 1;
    if (!defaultText.empty() && name == defaultText) defaultIndex = static_cast<int>(names.size());
    names.push_back(std::move(name));
  }
}

std::string devicesHtml(const std::vector<std::string>& names, int defaultIndex) {
  std::string html = "available openAL audio devices:<br><ul>";
  for (std::size_t i = 0; i < names.size(); ++i) {
    html += "<li>";
    appendHtmlEscaped(html, names[i]);
    if (static_cast<int>(i) == defaultIndex) html += " (default)";
    html += "</li>\n";
  }
  html += "</ul>";
  return html;
}

AudioSystem::AudioSystem(const Options& options, AudioResources resources)
    : _options(options),
      _resources(std::move(resources)),
      _shuffle(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

AudioSystem::~AudioSystem() {
  shutdownAudio();
  logInfo("\nseffects free'd.");
}

void AudioSystem::initAudio(const std::string& deviceName) {
  shutdownAudio();
  _loadStep = LoadStep::Done;
  if (!openDevice(deviceName)) return;
  loadEffects();
  startTracks();
}

void AudioSystem::initAudioDeferred(const std::string& deviceName) {
  shutdownAudio();
  _deferredDevice = deviceName;
  _loadStep = LoadStep::Device;
  _nextEffect = 0;
  _effectBuffers.assign(kSoundEffectCount, 0);
}

bool AudioSystem::loadNext() {
  switch (_loadStep) {
    case LoadStep::Device:
      _loadStep = openDevice(_deferredDevice) ? LoadStep::Effects : LoadStep::Done;
      _effectBuffers.assign(kSoundEffectCount, 0);
      break;
    case LoadStep::Effects:
      loadEffect(_nextEffect++);
      if (_nextEffect >= kSoundEffectCount) _loadStep = LoadStep::Music;
      break;
    case LoadStep::Music:
      startTracks();
      _loadStep = LoadStep::Done;
      break;
    case LoadStep::Done:
      return false;
  }
  // Requests that came before their sound was ready are queued now that it is (or dropped when it never will be).
  std::vector<WaitingSound> waiting;
  waiting.swap(_waiting);
  for (const WaitingSound& w : waiting) {
    if (_loadStep != LoadStep::Done && !effectReady(w.id))
      _waiting.push_back(w);
    else
      playSound(w.id, w.gain, w.delay, w.repeats);
  }
  return _loadStep != LoadStep::Done;
}

bool AudioSystem::effectReady(SoundEffect id) const {
  if (_loadStep == LoadStep::Done || _loadStep == LoadStep::Music) return true;
  return _loadStep == LoadStep::Effects && static_cast<int>(id) < _nextEffect;
}

bool AudioSystem::openDevice(const std::string& deviceName) {
  // A device name the system does not know (the first-start default "Generic Software" is one on OpenAL Soft)
  // falls back to the system default, so that a new user hears the game.
  const bool wantsDefault = deviceName.empty() || deviceName == "default";
  ALCdevice* device = wantsDefault ? nullptr : alcOpenDevice(deviceName.c_str());
  const bool fellBack = !wantsDefault && device == nullptr;
  if (device == nullptr) device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    // OpenAL Soft's own error text for this is "Out of Memory", which misleads: say what failed, by name.
    alcGetError(nullptr);
    const ALCchar* systemDefault = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    const std::string defaultName =
        systemDefault != nullptr && *systemDefault != '\0' ? "\"" + std::string(systemDefault) + "\"" : "none found";
    logError("\nopenAl error: no audio device could be opened (",
             wantsDefault ? "" : "the chosen device \"" + deviceName + "\", then ", "the system default: ", defaultName,
             "); the game runs without sound");
    _ok = false;
    return false;
  }
  if (fellBack) logError("\naudio device \"", deviceName, "\" not found, using the default device");
  _device = device;

  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
    logError("\nopenAl error:", alcErrorText(device));
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    _device = nullptr;
    _ok = false;
    return false;
  }
  _context = context;
  alDistanceModel(AL_NONE);

  if (alIsExtensionPresent("EAX2.0") == AL_TRUE) logInfo("\nEAX 2.0 supported!");
  listAudioDevices();

  const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListener3f(AL_POSITION, 0.0f, 0.0f, 10.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alListenerfv(AL_ORIENTATION, orientation);
  reportAlError("\nopenal error:");

  _ok = true;
  return true;
}

void AudioSystem::startTracks() {
  _tracks.clear();
  _currentTrack = 0;
  _musicWaiting = false;
  if (_resources.readFileList && _resources.readFileList("music/music.xml", _tracks) && !_tracks.empty()) {
    // Music that is switched off does not start (not even for the moment its first buffers would last); it
    // starts at the first step with music on.
    if (_options.playMusic != 0)
      startMusic();
    else
      _musicWaiting = true;
  } else {
    _tracks.clear();
    logError("\nno music found.");
  }
}

void AudioSystem::loadEffects() {
  _effectBuffers.assign(kSoundEffectCount, 0);
  for (int id = 0; id < kSoundEffectCount; ++id) {
    loadEffect(id);
    if (_resources.showProgress) _resources.showProgress();
  }
}

void AudioSystem::loadEffect(int id) {
  const std::string name = std::string("data/") + effectFileName(id);
  logInfo("\nloading  ", name);
  std::vector<std::uint8_t> image;
  // A missing effect leaves its slot empty, so every other id keeps its own sound.
  if (!_resources.readEntry || !_resources.readEntry(name, image)) return;
  PcmSound pcm;
  std::string error;
  if (!decodeWav(image, pcm, error)) {
    logError("\nwav error:", error);
    return;
  }
  // The file's bytes are not needed once decoded, nor the samples once OpenAL has its copy.
  std::vector<std::uint8_t>().swap(image);
  clearAlError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (reportAlError("\nopenal error:")) return;
  alBufferData(buffer, alFormatOf(pcm), pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size()), pcm.frequency);
  if (reportAlError("\nopenal error:")) {
    alDeleteBuffers(1, &buffer);
    clearAlError();
    return;
  }
  _effectBuffers[static_cast<std::size_t>(id)] = buffer;
}

void AudioSystem::playSound(SoundEffect id, float gain, float delay, int repeats) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= kSoundEffectCount) {
    logError("\n undefined enum value");
    return;
  }
  // With effects off nothing is queued, so nothing piles up to burst out when they come back on.
  if (_options.playSoundEffects == 0) return;
  // Still loading after the first frames: the request waits for its sound.
  if (!effectReady(id)) {
    if (_waiting.size() < kMaxWaiting) _waiting.push_back(WaitingSound{id, gain, delay, repeats});
    return;
  }
  if (!_ok) return;
  const ALuint buffer = _effectBuffers[static_cast<std::size_t>(index)];
  if (buffer == 0) return;
  if (!(gain >= 0.0f)) gain = 0.0f;

  clearAlError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (reportAlError("\nopenal error:")) return;
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, gain);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, AL_FALSE);
  if (reportAlError("\nopenal error:")) {
    alDeleteSources(1, &source);
    clearAlError();
    return;
  }
  _playing.push_back(PlayingSound{source, gain, std::max(delay, 0.0f), std::max(repeats, 0)});
}

void AudioSystem::updateSounds() {
  if (!_ok) return;
  if (_options.playSoundEffects == 0) {
    dropQueuedSounds();
    return;
  }
  for (PlayingSound& sound : _playing) {
    if (sound.delay > kDelayEpsilon) {
      sound.delay -= physics_dt;
      continue;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    bool play = false;
    if (state == AL_INITIAL) {
      play = true;
    } else if (state == AL_STOPPED && sound.repeats > 0) {
      play = true;
      --sound.repeats;
    }
    if (play) {
      alSourcePlay(sound.source);
      if (reportAlError("\nopenal error:")) {
        // A sound that cannot play is let go now rather than retried forever.
        sound.repeats = 0;
        alSourceStop(sound.source);
        clearAlError();
      }
    }
  }
  std::erase_if(_playing, [](const PlayingSound& sound) {
    ALint state = AL_PLAYING;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED || sound.repeats > 0) return false;
    alDeleteSources(1, &sound.source);
    reportAlError("\nopenal error:");
    return true;
  });
}

void AudioSystem::dropQueuedSounds() {
  for (const PlayingSound& sound : _playing) {
    alSourceStop(sound.source);
    alDeleteSources(1, &sound.source);
  }
  if (!_playing.empty()) reportAlError("\nopenal error:");
  _playing.clear();
}

void AudioSystem::startMusic() {
  if (!_ok || _tracks.empty()) return;
  const int count = static_cast<int>(_tracks.size());
  const bool shuffle = _options.shuffleMusic != 0;
  if (shuffle) _currentTrack = static_cast<std::int32_t>(_shuffle.draw() / 32768.0 * count);
  // A track that is missing or will not play is skipped for the next one; when none plays, the music stays off.
  for (int attempt = 0; attempt < count; ++attempt) {
    if (_currentTrack < 0 || _currentTrack >= count) _currentTrack = 0;
    const std::string name = "music/" + _tracks[static_cast<std::size_t>(_currentTrack)];
    bool started = false;
    std::vector<std::uint8_t> bytes;
    if (_resources.readEntry && _resources.readEntry(name, bytes) && _music.openStream(std::move(bytes))) {
      _music.setGain(musicGain(_options));
      started = _music.startStream();
      if (!started) logError("\nmusic streaming failed.");
    }
    if (started) {
      logInfo("\nmusic: ", name, shuffle ? " (shuffled)" : "");
      if (!shuffle) _currentTrack = (_currentTrack + 1) % count;
      return;
    }
    _currentTrack = (_currentTrack + 1) % count;
  }
  _music.release();
}

void AudioSystem::updateMusic() {
  if (!_ok) return;
  if (_options.playMusic == 0) {
    // Frozen: the source plays out what it has queued. Coming back on moves on to the next track.
    if (_music.active()) _musicWasOff = true;
    return;
  }
  if (!_music.active()) {
    if (_musicWaiting) {
      _musicWaiting = false;
      startMusic();
    }
    return;
  }
  _music.refillStream();
  const float gain = musicGain(_options);
  if (gain != _music.gain()) _music.setGain(gain);
  const bool wasOff = _musicWasOff;
  _musicWasOff = false;
  if (_music.playing()) return;
  if (!_music.startStream()) {
    logError("\nmusic stream abruptly stopped.");
    startMusic();
  } else {
    logInfo("\nmusic stream was interrupted.");
    // A source that ran dry during a slow frame resumes its track where it was; starting the next track (from its
    // beginning, or the same one again) at every slow frame would make the music jump around.
    if (wasOff && !_tracks.empty()) startMusic();
  }
}

void AudioSystem::listAudioDevices() {
  _deviceNames.clear();
  _defaultDevice = 0;
  if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE) return;
  parseDeviceList(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER),
                  _deviceNames, _defaultDevice);
}

std::string AudioSystem::audioDevicesHtml() const { return devicesHtml(_deviceNames, _defaultDevice); }

void AudioSystem::shutdownAudio() {
  const bool hadDevice = _device != nullptr;
  if (_context != nullptr) {
    dropQueuedSounds();
    for (ALuint buffer : _effectBuffers)
      if (buffer != 0) alDeleteBuffers(1, &buffer);
    reportAlError("\nopenal error:");
    _music.release();
  }
  _playing.clear();
  _waiting.clear();
  _loadStep = LoadStep::Done;
  _effectBuffers.clear();
  _deviceNames.clear();
  _defaultDevice = 0;
  _tracks.clear();
  _musicWaiting = false;
  _musicWasOff = false;
  if (_context != nullptr) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(asContext(_context));
    _context = nullptr;
  }
  if (_device != nullptr) {
    alcCloseDevice(asDevice(_device));
    _device = nullptr;
  }
  _ok = false;
  if (hadDevice) logInfo("\nAudio cleaned.");
}
