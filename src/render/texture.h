#pragma once

#include <string>

#include "render/gl.h"

struct ImageData;
struct Options;
class ResourcePack;

// Texture slots filled from "data/textures.xml" in list order: 0 block surface, 1 sphere map, 2 billboard star,
// 3 logo, 4 arena background, 5 second background (not in the pack).
constexpr int kTextureSlots = 6;
enum TextureSlot { kTexTile = 0, kTexSphereMap = 1, kTexStar = 2, kTexLogo = 3, kTexBackground = 4, kTexSecondBg = 5 };

struct GameTextures {
  GLuint names[kTextureSlots] = {};
  bool loaded = false;
};
GameTextures& gameTextures();

// Loads a pack image and uploads it into the texture bound to `target`; false (with loadTexturePicture's line)
// when the image cannot be loaded. 8-bit images become alpha textures, 24-bit RGB, 32-bit RGBA.
bool uploadTexture(ResourcePack& pack, const std::string& name, GLenum target, bool mipmaps);
// Reads and decodes a texture's picture from the pack. A failure is one log line naming the entry and whether it is
// missing or could not be decoded (and why); damaged scan data that still decoded are reported the same way.
bool loadTexturePicture(ResourcePack& pack, const std::string& name, ImageData& image);
// Uploads a decoded picture into the texture bound to `target` (a 2D texture or one face of a cube map).
void uploadImage(const ImageData& image, GLenum target, bool mipmaps);

// Reads the texture list and uploads each listed picture (once per WORLD; later calls do nothing).
void load_textures(ResourcePack& pack, const Options& options);
// Deletes the textures (the GL context goes with the WORLD).
void free_textures();
