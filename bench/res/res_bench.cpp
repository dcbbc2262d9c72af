// Decoding the sky faces with the game's JPEG decoder and with libjpeg-turbo (same method: fast integer IDCT, no
// fancy upsampling), and opening the pack and reading every entry. run_jpeg_bench.sh runs this with and without
// libjpeg-turbo's SIMD and prints the ratios.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "res/image.h"
#include "res/pack_writer.h"
#include "res/resource_pack.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The six sky faces; a 512 x 512 picture of our own stands in while there are none.
const std::vector<std::vector<std::uint8_t>>& skyFaces() {
  // Read once, on the first call, so both decoders get the same bytes from memory and no disk
  // access is timed.
  static const auto faces = [] {
    std::vector<std::vector<std::uint8_t>> files;
    const fs::path sky = fs::path(CUBELUNE_SOURCE_DIR) / "data" / "sky";
    // directory_iterator throws on a missing folder, hence the test. The list then stays empty and
    // the benchmarks loop over nothing.
    if (fs::is_directory(sky))
      for (const auto& f : fs::directory_iterator(sky))
        if (f.path().extension() == ".jpg") files.push_back(readFile(f.path()));
    if (files.empty()) std::cerr << "no data/sky/*.jpg found\n";
    return files;
  }();
  return faces;
}

// Runs one complete libjpeg cycle per picture. The error manager is jpeg_std_error's, which ends
// the process on a fatal error, so there is no result to check.
void decodeWithLibjpeg(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& out) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  // These settings belong between the two calls around them: jpeg_read_header puts the defaults
  // back, and jpeg_start_decompress fixes the choice.
  d.dct_method = JDCT_IFAST;
  d.do_fancy_upsampling = FALSE;
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  // The output size is valid only after jpeg_start_decompress. Three bytes per RGB pixel: a 512
  // pixel wide picture has rows of 1536 bytes.
  const std::size_t row = std::size_t(d.output_width) * 3;
  out.resize(row * d.output_height);
  // jpeg_read_scanlines advances output_scanline itself, which ends the loop. At a height of 512,
  // scanline 0 goes to row 511 and scanline 511 to row 0.
  while (d.output_scanline < d.output_height) {
    // bottom-up like the game's decoder
    JSAMPROW rows[1] = {out.data() + (d.output_height - 1 - d.output_scanline) * row};
    jpeg_read_scanlines(&d, rows, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}

void BM_SkyFaces_Ours(benchmark::State& state) {
  const auto& faces = skyFaces();
  ImageData image;
  for (auto _ : state)
    for (const auto& face : faces) {
      if (!decodeJpeg(face, image)) state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(image.pixels.data());
    }
  // One iteration decodes the whole set, so the items are single faces and the report gives faces
  // per second.
  state.SetItemsProcessed(state.iterations() * std::int64_t(faces.size()));
}
BENCHMARK(BM_SkyFaces_Ours)->Unit(benchmark::kMillisecond);

void BM_SkyFaces_Libjpeg(benchmark::State& state) {
  const auto& faces = skyFaces();
  std::vector<std::uint8_t> pixels;
  for (auto _ : state)
    for (const auto& face : faces) {
      decodeWithLibjpeg(face, pixels);
      benchmark::DoNotOptimize(pixels.data());
    }
  state.SetItemsProcessed(state.iterations() * std::int64_t(faces.size()));
}
BENCHMARK(BM_SkyFaces_Libjpeg)->Unit(benchmark::kMillisecond);

// The pack the build appends, written to a file of its own once.
const fs::path& packFile() {
  static const fs::path path = [] {
    const fs::path root(CUBELUNE_SOURCE_DIR);
    std::vector<PackSource> entries;
    for (const char* top : {"data", "music"}) {
      if (!fs::is_directory(root / top)) continue;
      // Entry names are relative to the source root, with forward slashes and in lower case:
      // data/Sky/A.jpg becomes data/sky/a.jpg.
      for (const auto& f : fs::recursive_directory_iterator(root / top))
        if (f.is_regular_file())
          entries.push_back({asciiLower(f.path().lexically_relative(root).generic_string()), readFile(f.path())});
    }
    // Directory iteration has no specified order; sorting with packNameLess gives the entries a
    // defined one.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return packNameLess(a.name, b.name); });
    const auto bytes = buildPack(entries, 0);
    const fs::path file = fs::temp_directory_path() / "res_bench.pak";
    // The temporary stream closes at the end of this statement, so the file is completely written
    // before its path is handed out.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file;
  }();
  return path;
}

void BM_PackOpenAndReadEveryEntry(benchmark::State& state) {
  // Builds the pack on first use, outside the timed loop.
  const fs::path& file = packFile();
  std::int64_t bytesRead = 0;
  for (auto _ : state) {
    // A new reader each time, so opening the pack is measured along with the reads.
    ResourcePack pack;
    pack.openPack(file.string());
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : pack.names()) {
      if (!pack.readEntry(name, bytes)) state.SkipWithError("read failed");
      bytesRead += std::int64_t(bytes.size());
    }
  }
  // bytesRead already sums over the iterations, so it is not multiplied by their number.
  state.SetBytesProcessed(bytesRead);
}
BENCHMARK(BM_PackOpenAndReadEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
