#pragma once

// Test-only helpers on libjpeg-turbo: encode pictures in every layout the tests need, and decode them with the same
// method as the game's decoder (fast integer IDCT, no fancy upsampling) for comparison.
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

struct JpegLayout {
  int lumaH = 2, lumaV = 2;  // 1x1 is 4:4:4, 2x2 is 4:2:0, 2x1 is 4:2:2
  int restartInterval = 0;   // in MCUs
  bool optimizeTables = false;
  bool progressive = false;
  bool grey = false;
  bool arithmetic = false;
  int quality = 85;
};

// rgb: top-down rows of R, G, B.
inline std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height,
                                            const JpegLayout& layout) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = layout.grey ? 1 : 3;
  c.in_color_space = layout.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, layout.quality, TRUE);
  if (!layout.grey) {
    c.comp_info[0].h_samp_factor = layout.lumaH;
    c.comp_info[0].v_samp_factor = layout.lumaV;
  }
  c.restart_interval = layout.restartInterval;
  c.optimize_coding = layout.optimizeTables;
  c.arith_code = layout.arithmetic;
  if (layout.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> greyRow(width);
  while (c.next_scanline < c.image_height) {
    const std::uint8_t* row = rgb.data() + std::size_t(c.next_scanline) * width * 3;
    if (layout.grey) {
      for (int x = 0; x < width; ++x) greyRow[x] = row[3 * x + 1];
      row = greyRow.data();
    }
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// Top-down RGB rows decoded by libjpeg-turbo with the fast integer IDCT and plain chroma replication.
inline std::vector<std::uint8_t> referenceDecode(const std::vector<std::uint8_t>& jpeg, int& width, int& height) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  d.dct_method = JDCT_IFAST;
  d.do_fancy_upsampling = FALSE;
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  width = int(d.output_width);
  height = int(d.output_height);
  std::vector<std::uint8_t> out(std::size_t(width) * height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {out.data() + std::size_t(d.output_scanline) * width * 3};
    jpeg_read_scanlines(&d, rows, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// A picture with what photographs and the game's textures have: smooth gradients, fine stripes, hard edges, noise.
inline std::vector<std::uint8_t> testPicture(int width, int height, std::uint32_t seed = 7) {
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      const bool square = ((x / 13) + (y / 11)) % 3 == 0;
      const int stripes = ((x + 2 * y) / 3) % 2 ? 40 : 0;
      int r = x * 255 / (width - 1) + noise, g = y * 255 / (height - 1) + stripes, b = square ? 230 : 30 + noise;
      std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
      p[0] = std::uint8_t(std::clamp(r, 0, 255));
      p[1] = std::uint8_t(std::clamp(g, 0, 255));
      p[2] = std::uint8_t(std::clamp(b, 0, 255));
    }
  return rgb;
}
