#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ResourcePack;

// A decoded picture. Rows follow one another without padding, the first row is the bottom of the picture, and a
// pixel is R, G, B(, A) for 3 and 4 bytes, one grey or alpha byte for 1, two bytes as stored for 2. Upload with an
// unpack alignment of 1 when width * bytesPerPixel is not a multiple of four.
struct ImageData {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bytesPerPixel = 0;
  std::vector<std::uint8_t> pixels;
};

// Uncompressed and run-length true-colour and grey TGA (types 2, 3, 10, 11), stored bottom-up. Problems are named in
// the error log.
bool decodeTga(std::span<const std::uint8_t> bytes, ImageData& image);

// Baseline Huffman JPEG with three components, luma sampled 1x1 or 2x2 and chroma 1x1, even width and height.
// Anything else fails; nothing is logged. `problem`, when given, gets why it failed, or on success the damage met
// in the scan data ("damaged scan data: ..."; the picture is then decoded as far as it goes), "" when none.
bool decodeJpeg(std::span<const std::uint8_t> bytes, ImageData& image, std::string* problem = nullptr);

// How reading a picture from the pack went, for a message that names the entry.
struct ImageLoadReport {
  enum class Result { Decoded, Missing, Undecodable };
  Result result = Result::Missing;
  std::string why;  // Undecodable: what is wrong; Decoded: damage the decoder went past ("" when none)
};

// Reads a pack entry and decodes it by its extension ("tga" or "jpg").
bool loadImageEntry(ResourcePack& pack, const std::string& name, ImageData& image, ImageLoadReport* report = nullptr);
bool loadImageEntry(const std::string& name, ImageData& image);  // from the game's pack
