#include "res/image.h"

#include "res/resource_pack.h"

bool loadImageEntry(ResourcePack& pack, const std::string& name, ImageData& image) {
  // Compared in lower case, as the entry itself is looked up.
  const std::string extension = asciiLower(fileExtension(name));
  if (extension != "tga" && extension != "jpg") return false;
  std::vector<std::uint8_t> bytes;
  if (!pack.readEntry(name, bytes)) return false;
  return extension == "tga" ? decodeTga(bytes, image) : decodeJpeg(bytes, image);
}

bool loadImageEntry(const std::string& name, ImageData& image) {
  return loadImageEntry(gameResourcePack(), name, image);
}
