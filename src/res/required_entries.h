#pragma once

#include <span>
#include <string_view>

// Every pack entry the game reads by a fixed name, plus the two lists it ships but never reads (data/sounds.xml,
// data/tiles.xml). The music tracks are named by music/music.xml, so they are not here.
std::span<const std::string_view> requiredPackEntries();
