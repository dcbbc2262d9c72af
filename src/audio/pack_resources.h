#pragma once

#include <functional>

#include "audio/audio_system.h"

class ResourcePack;

// The audio system's files from a resource pack: entries by name and the "files"/"file" list descriptors.
// `showProgress` (may be empty) is called after each "loading" line. The pack must outlive the audio system.
AudioResources packAudioResources(ResourcePack& pack, std::function<void()> showProgress = {});
