// A small driver of the real options save, for the acceptance script (save_acceptance.sh):
//   save_driver save FILE COUNT TAG   saves COUNT different records to FILE, each through saveOptions and the
//                                     platform's safe save; exits 0 only when every save succeeded
//   save_driver check FILE            exits 0 when FILE is one complete record image written by "save" (7284 bytes,
//                                     every byte as the record's own seed says), 1 otherwise
//   save_driver watch FILE STOP       checks FILE over and over until the file STOP exists, then says how often it
//                                     looked and how often it was not one complete image; exits 0 when never
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "os/save_file.h"
#include "settings/options_file.h"

namespace {

// The record's bytes follow from the seed in its first four bytes, so a mix of two saves or a cut is seen.
std::vector<unsigned char> imageFor(std::uint32_t seed) {
  std::vector<unsigned char> image(kOptionsFileSize);
  std::memcpy(image.data(), &seed, 4);
  std::uint32_t state = seed;
  for (std::size_t i = 4; i < image.size(); ++i) {
    state = state * 214013u + 2531011u;
    image[i] = static_cast<unsigned char>(state >> 16);
  }
  return image;
}

int save(const char* file, int count, int tag) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const std::vector<unsigned char> image =
        imageFor(static_cast<std::uint32_t>(tag) << 16 | static_cast<std::uint32_t>(i));
    Options record;
    std::memcpy(&record, image.data(), sizeof record);
    if (!saveOptions(record, file, saveFileSafely)) ++failures;
  }
  std::cout << "\nsave_driver " << tag << ": " << count - failures << " of " << count << " saves succeeded\n";
  return failures == 0 ? 0 : 1;
}

int check(const char* file, bool quiet = false) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() != kOptionsFileSize) {
    if (!quiet) std::cerr << "check: " << file << " holds " << bytes.size() << " bytes\n";
    return 1;
  }
  std::uint32_t seed = 0;
  std::memcpy(&seed, bytes.data(), 4);
  if (bytes != imageFor(seed)) {
    if (!quiet) std::cerr << "check: " << file << " is not one complete record (seed " << seed << ")\n";
    return 1;
  }
  return 0;
}

int watch(const char* file, const char* stop) {
  long looks = 0, bad = 0;
  while (!std::filesystem::exists(stop)) {
    ++looks;
    if (check(file, true) != 0) ++bad;
  }
  std::cout << looks << " looks, " << bad << " not one complete image\n";
  return bad == 0 && looks > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.setf(std::ios::unitbuf);
  if (argc == 5 && std::strcmp(argv[1], "save") == 0) return save(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) return check(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "watch") == 0) return watch(argv[2], argv[3]);
  std::cerr << "usage: save_driver save FILE COUNT TAG | save_driver check FILE | save_driver watch FILE STOP\n";
  return 2;
}
