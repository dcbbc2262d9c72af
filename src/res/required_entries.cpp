#include "res/required_entries.h"

namespace {

constexpr std::string_view kEntries[] = {
    // the texture list and the six pictures it names
    "data/textures.xml",
    "data/textures/tile_texture.jpg",
    "data/textures/spheremap.jpg",
    "data/textures/billboard_star_bw.tga",
    "data/textures/opengl_small.tga",
    "data/textures/dragon_bg_10x20.tga",
    "data/textures/bg_girl1.tga",
    // the sky box
    "data/sky_bluedream.xml",
    "data/sky/posx.jpg",
    "data/sky/negx.jpg",
    "data/sky/posy.jpg",
    "data/sky/negy.jpg",
    "data/sky/posz.jpg",
    "data/sky/negz.jpg",
    // the big font and its descriptor
    "data/font/verdana_50pt_bold_32bit.tga",
    "data/font/verdana_50pt_bold_32bit.tga.xml",
    // the 24 sound effects, in effect id order
    "data/wav/move.wav",
    "data/wav/cantmove.wav",
    "data/wav/lock.wav",
    "data/wav/rotate.wav",
    "data/wav/drop1.wav",
    "data/wav/drop2.wav",
    "data/wav/drop3.wav",
    "data/wav/lines1.wav",
    "data/wav/lines2.wav",
    "data/wav/lines3.wav",
    "data/wav/lines4.wav",
    "data/wav/colordel.wav",
    "data/wav/points.wav",
    "data/wav/flashbulb.wav",
    "data/wav/bleep.wav",
    "data/wav/game_over_pacman.wav",
    "data/wav/gameover_voice1.wav",
    "data/wav/voice_well_done.wav",
    "data/wav/voice_impressive.wav",
    "data/wav/voice_excellent.wav",
    "data/wav/voice_outstanding.wav",
    "data/wav/menu_mouseover.wav",
    "data/wav/menu_enter.wav",
    "data/wav/menu_keypress.wav",
    // shipped, never read
    "data/sounds.xml",
    "data/tiles.xml",
    // the music list
    "music/music.xml",
};

}  // namespace

std::span<const std::string_view> requiredPackEntries() { return kEntries; }
