/*
 * Decodes arbitrary bytes as JPEG and traps unless accepted pictures hold three bytes per pixel.
 */
#include "res/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ImageData image;
  if (decodeJpeg({data, size}, image) && image.pixels.size() != std::size_t(image.width) * image.height * 3)
    __builtin_trap();
  return 0;
}
