#pragma once

#include <span>
#include <string_view>

// Every pack entry the game reads by a fixed name, plus the two lists it ships but never reads (data/sounds.xml,
// data/tiles.xml). The music tracks are named by music/music.xml and the texture list's sixth slot
// ("data/textures/bg_girl1.tga") is absent on purpose, so neither is here.
std::span<const std::string_view> requiredPackEntries();
