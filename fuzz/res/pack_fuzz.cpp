// The pack reader on arbitrary file bytes: open, then read every entry the table of contents names.
#include <iostream>
#include <sstream>

#include "res/resource_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::cerr.setstate(std::ios::badbit);  // the reader's complaints are expected here
  ResourcePack pack(1u << 20);           // keeps forged sizes from spending each run on a 256 MiB buffer
  pack.openPackStream(std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)),
                      "fuzz");
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : pack.names()) pack.readEntry(name, bytes);
  return 0;
}
