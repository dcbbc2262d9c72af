/*
 * Loads pictures from the resource pack into GL textures kept in one shared table. load_textures
 * reads the file list, then binds a texture per slot and fills it through uploadTexture, which
 * decodes with loadTexturePicture and hands the pixels to uploadImage. Uploading and deleting need
 * a current GL context. free_textures resets the table, after which load_textures can run again.
 */
#include "render/texture.h"

#include <vector>

#include "res/file_list.h"
#include "res/image.h"
#include "res/resource_pack.h"
#include "s/log.h"
#include "stored/options.h"

GameTextures& gameTextures() {
  static GameTextures textures;
  return textures;
}

bool loadTexturePicture(ResourcePack& pack, const std::string& name, ImageData& image) {
  ImageLoadReport report;
  const bool loaded = loadImageEntry(pack, name, image, &report);
  // The report only selects the log message; the return value is loadImageEntry's own.
  switch (report.result) {
    case ImageLoadReport::Result::Missing:
      logError("\n could not find texture in archive: ", name);
      break;
    case ImageLoadReport::Result::Undecodable:
      logError("\ntexture ", name, ": it is in the archive but could not be decoded: ", report.why);
      break;
    case ImageLoadReport::Result::Decoded:
      if (!report.why.empty()) logError("\ntexture ", name, ": ", report.why, "; it shows as far as it decoded");
      break;
  }
  return loaded;
}

bool uploadTexture(ResourcePack& pack, const std::string& name, GLenum target, bool mipmaps) {
  ImageData image;
  if (!loadTexturePicture(pack, name, image)) return false;
  uploadImage(image, target, mipmaps);
  return true;
}

// Writes into the texture currently bound, so the caller binds it first. A picture without a size,
// or with a pixel size not listed here, leaves that texture untouched.
void uploadImage(const ImageData& image, GLenum target, bool mipmaps) {
  GLint internalFormat = 0;
  GLenum format = 0;
  switch (image.bytesPerPixel) {
    case 1: internalFormat = GL_ALPHA; format = GL_ALPHA; break;
    case 3: internalFormat = GL_RGB8; format = GL_RGB; break;
    case 4: internalFormat = GL_RGBA8; format = GL_RGBA; break;
    default: return;  // 16-bit pictures are not uploaded
  }
  if (image.width <= 0 || image.height <= 0) return;
  // Rows are packed; only widths that are a multiple of four bytes fit GL's default alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (mipmaps) {
    gluBuild2DMipmaps(target, internalFormat, image.width, image.height, format, GL_UNSIGNED_BYTE, image.pixels.data());
  } else {
    // Fills level 0 alone, so the texture needs a minifying filter without mipmaps; otherwise GL
    // treats it as incomplete.
    glTexImage2D(target, 0, internalFormat, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                 image.pixels.data());
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void load_textures(ResourcePack& pack, const Options& options) {
  GameTextures& t = gameTextures();
  if (t.loaded) return;
  std::vector<std::string> descriptions, files;
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  if (!readFileList(pack, descriptions, "data/textures.xml", files)) {
    // Set even without a list, so later calls return at once instead of trying again; the names
    // stay as they were.
    t.loaded = true;
    return;
  }
  glGenTextures(kTextureSlots, t.names);
  // The position in the list decides the slot. Files past kTextureSlots are ignored, and a shorter
  // list leaves the last slots with a name but no picture.
  for (int i = 0; i < kTextureSlots && i < static_cast<int>(files.size()); ++i) {
    const std::string name = "data/" + files[static_cast<std::size_t>(i)];
    logInfo("\nloading texture ", name);
    glBindTexture(GL_TEXTURE_2D, t.names[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, options.mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    uploadTexture(pack, name, GL_TEXTURE_2D, options.mipmaps != 0);
  }
  t.loaded = true;
}

void free_textures() {
  GameTextures& t = gameTextures();
  // The names are generated together, so the first one tells whether there are any to delete.
  if (t.names[0] != 0) glDeleteTextures(kTextureSlots, t.names);
  t = GameTextures{};
}
