// readFileList on an arbitrary descriptor, read through a pack as the game reads it.
#include <iostream>
#include <sstream>

#include "res/file_list.h"
#include "res/pack_writer.h"
#include "res/resource_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::cout.setstate(std::ios::badbit);  // parse errors are printed to standard output
  // One stored entry at offset 0, so the compressed table of contents is the same for every input.
  static const std::vector<std::uint8_t> toc = [] {
    std::vector<std::uint8_t> body;
    appendU32(body, 1);
    appendU32(body, 16);
    const std::string name = "music/music.xml";
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    appendU32(body, 0);
    std::vector<std::uint8_t> record;
    const auto packed = bzip2Compress(body);
    appendU32(record, std::uint32_t(body.size()));
    appendU32(record, std::uint32_t(packed.size()));
    record.insert(record.end(), packed.begin(), packed.end());
    return record;
  }();
  std::vector<std::uint8_t> file{0};
  appendU32(file, std::uint32_t(size));
  file.insert(file.end(), data, data + size);
  const auto tocOffset = std::uint32_t(file.size());
  file.insert(file.end(), toc.begin(), toc.end());
  appendU32(file, tocOffset);
  ResourcePack pack;
  pack.openPackStream(std::make_unique<std::istringstream>(std::string(file.begin(), file.end())), "fuzz");
  std::vector<std::string> descriptions, files;
  readFileList(pack, descriptions, "music/music.xml", files);
  return 0;
}
