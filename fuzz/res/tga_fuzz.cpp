/*
 * Decodes arbitrary bytes as TGA and traps when an accepted picture's buffer disagrees with its
 * reported dimensions.
 */
#include <iostream>

#include "res/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::cerr.setstate(std::ios::badbit);
  ImageData image;
  if (decodeTga({data, size}, image) &&
      image.pixels.size() != std::size_t(image.width) * image.height * image.bytesPerPixel)
    __builtin_trap();
  return 0;
}
