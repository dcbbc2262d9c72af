#include <algorithm>
#include <cstring>
#include <utility>

#include "res/image.h"
#include "s/log.h"

bool decodeTga(std::span<const std::uint8_t> bytes, ImageData& image) {
  if (bytes.size() < 18) {
    logError("\ninvalid tga file, header too small.");
    return false;
  }
  const std::uint8_t* h = bytes.data();
  const unsigned idLength = h[0], colourMapType = h[1], imageType = h[2];
  const unsigned colourMapLength = h[5] | h[6] << 8, colourMapBits = h[7];
  const unsigned width = h[12] | h[13] << 8, height = h[14] | h[15] << 8, depth = h[16];
  if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) {
    logError("\nCan only handle targa files without palette.");
    return false;
  }
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
    logError("Can only handle pixel depths of 8, 16, 24, and 32\n");
    return false;
  }
  if (colourMapType != 0 && colourMapType != 1) {
    logError("Can only handle colour map types of 0 and 1\n");
    return false;
  }
  // A present colour map is skipped unread.
  std::size_t start = 18 + idLength;
  if (colourMapType == 1) start += (std::size_t(colourMapLength) * colourMapBits + 7) / 8;
  const std::uint8_t* in = bytes.data() + std::min(start, bytes.size());
  const std::size_t available = bytes.size() - std::min(start, bytes.size());

  const std::size_t bpp = depth / 8, pixels = std::size_t(width) * height, size = pixels * bpp;
  const bool runLength = imageType >= 10;
  // A header that promises more pixels than its data could hold (one packet of 1 + bpp bytes makes at most 128
  // pixels) is damaged; refusing it keeps a forged size from allocating gigabytes.
  const std::size_t mostPixels = runLength ? (available + bpp) / (1 + bpp) * 128 : available / bpp;
  if (pixels > mostPixels) {
    logError("\ninvalid tga file, image larger than its data.");
    return false;
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.bytesPerPixel = static_cast<std::int32_t>(bpp);
  image.pixels.assign(size, 0);
  std::uint8_t* out = image.pixels.data();

  if (!runLength) {
    if (size) std::memcpy(out, in, size);
  } else {
    // Runs that end early or overrun the picture end the decode there; the rest stays black.
    std::size_t pos = 0, written = 0;
    while (written < pixels && pos < available) {
      const unsigned header = in[pos++];
      const std::size_t n = std::min<std::size_t>((header & 0x7f) + 1, pixels - written);
      if (header & 0x80) {
        if (available - pos < bpp) break;
        for (std::size_t i = 0; i < n; ++i) std::memcpy(out + (written + i) * bpp, in + pos, bpp);
        pos += bpp;
      } else {
        const std::size_t copy = std::min(n * bpp, (available - pos) / bpp * bpp);
        std::memcpy(out + written * bpp, in + pos, copy);
        pos += copy;
        if (copy < n * bpp) break;
      }
      written += n;
    }
  }
  if (bpp >= 3)
    for (std::size_t i = 0; i < size; i += bpp) std::swap(out[i], out[i + 2]);
  return true;
}
