#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "res/pack_writer.h"
#include "res/resource_pack.h"

// Opens `pack` on bytes held in memory, the way the game opens its file.
inline bool openBytes(ResourcePack& pack, const std::vector<std::uint8_t>& bytes, const std::string& name = "mem") {
  return pack.openPackStream(std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end())), name);
}

inline std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> packOf(const std::vector<PackSource>& entries, std::uint64_t base = 0) {
  return buildPack(entries, base);
}
