/*
 * Gathers the files below a root folder into a sorted list of pack sources, and renders an opened
 * pack's index as a text table. The two halves do not depend on each other: collectPackSources
 * fills the list that buildPack takes, while packListing reads an existing pack back through
 * ResourcePack's names, index and entry headers. Both report trouble through a string, but
 * collecting stops at the first problem and listing carries on.
 */
#include "res/pack_builder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <set>

#include "res/resource_pack.h"

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool collectPackSources(const fs::path& root, std::vector<PackSource>& entries, std::string& error) {
  std::set<std::string> seen;
  for (const char* top : {"data", "music"}) {
    const fs::path dir = root / top;
    if (!fs::is_directory(dir)) continue;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
      const std::string leaf = it->path().filename().string();
      // Skipping a hidden folder is not enough, as the iterator would still walk into it;
      // disabling the pending recursion keeps its contents out too.
      if (!leaf.empty() && leaf[0] == '.') {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file()) continue;
      PackSource entry;
      // ROOT/data/Sky/PosX.jpg becomes data/sky/posx.jpg, which matches the lower-casing readEntry
      // applies to the requested name.
      entry.name = asciiLower(it->path().lexically_relative(root).generic_string());
      if (!seen.insert(entry.name).second) {
        error = "two files share the pack name " + entry.name;
        return false;
      }
      if (!readFile(it->path(), entry.data)) {
        error = "cannot read " + it->path().string();
        return false;
      }
      entries.push_back(std::move(entry));
    }
  }
  // Directory iteration has no defined order, so sorting is what makes the pack's order
  // repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const PackSource& a, const PackSource& b) { return packNameLess(a.name, b.name); });
  return true;
}

std::string packListing(ResourcePack& pack, std::string& error) {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "%-48s %10s %-6s %10s %10s\n", "name", "offset", "kind", "size", "packed");
  out += line;
  for (const std::string& name : pack.names()) {
    // A name listed twice shows the same offset both times, because the index keeps one offset per
    // name.
    const std::uint32_t offset = pack.index().at(name);
    ResourcePack::EntryHeader header;
    if (!pack.readEntryHeader(offset, header, name)) {
      error += "bad entry header: " + name + "\n";
      continue;
    }
    std::snprintf(line, sizeof line, "%-48s %10" PRIu32 " %-6s %10" PRIu32 " %10" PRIu32 "\n", name.c_str(), offset,
                  header.flag ? "bzip2" : "stored", header.unpackedSize, header.packedSize);
    out += line;
  }
  out += std::to_string(pack.names().size()) + " entries\n";
  return out;
}
