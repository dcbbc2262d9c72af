/*
 * Finds a picture in a pack, chooses the decoder by extension and records the outcome in a report.
 */
#include "res/image.h"

#include "res/resource_pack.h"

bool loadImageEntry(ResourcePack& pack, const std::string& name, ImageData& image, ImageLoadReport* report) {
  ImageLoadReport local;
  ImageLoadReport& r = report ? *report : local;
  r = {};
  if (!pack.index().contains(asciiLower(name))) return false;  // Missing
  // Set before the steps that can fail, so the early returns below already carry it.
  r.result = ImageLoadReport::Result::Undecodable;
  // Compared in lower case, as the entry itself is looked up.
  const std::string extension = asciiLower(fileExtension(name));
  if (extension != "tga" && extension != "jpg") {
    r.why = "no decoder for the extension \"" + extension + "\"";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!pack.readEntry(name, bytes)) {
    r.why = "the entry could not be read from the pack";
    return false;
  }
  // Only the JPEG decoder is handed r.why, so a TGA failure gets the general text below.
  if (extension == "tga" ? !decodeTga(bytes, image) : !decodeJpeg(bytes, image, &r.why)) {
    if (r.why.empty()) r.why = "not a TGA picture the game decodes";
    return false;
  }
  r.result = ImageLoadReport::Result::Decoded;
  return true;
}

bool loadImageEntry(const std::string& name, ImageData& image) {
  return loadImageEntry(gameResourcePack(), name, image);
}
