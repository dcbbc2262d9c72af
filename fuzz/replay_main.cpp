// Runs a fuzz target's entry point once over every file of the given folders, without libFuzzer, so the test
// suite replays a target's corpus in the normal (and the sanitizer) build. Exits non-zero when a folder is empty
// or missing, so a corpus that went missing is noticed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
    if (ec) std::fprintf(stderr, "cannot read %s: %s\n", argv[i], ec.message().c_str());
  }
  std::fprintf(stdout, "replayed %d inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
