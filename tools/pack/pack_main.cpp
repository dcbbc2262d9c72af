// cubelune-pack: builds the game's resource pack from data/ and music/, appends it to an executable, stamps the
// integrity value, and lists the entries of any pack.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "res/integrity.h"
#include "res/pack_writer.h"
#include "res/resource_pack.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: cubelune-pack --list FILE\n"
               "       cubelune-pack --create PACK ROOT   write the pack of ROOT/data and ROOT/music to PACK\n"
               "       cubelune-pack --append FILE ROOT   append that pack to FILE (an executable)\n"
               "       cubelune-pack --stamp FILE         write FILE's integrity value\n";
  return 2;
}

bool readFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Every regular file under ROOT/data and ROOT/music, named by its path relative to ROOT in lower case, in the
// pack's order. Hidden files and folders (a leading ".") are left out.
bool collect(const fs::path& root, std::vector<PackSource>& entries) {
  std::set<std::string> seen;
  for (const char* top : {"data", "music"}) {
    const fs::path dir = root / top;
    if (!fs::is_directory(dir)) continue;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
      const std::string leaf = it->path().filename().string();
      if (!leaf.empty() && leaf[0] == '.') {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file()) continue;
      PackSource entry;
      entry.name = asciiLower(it->path().lexically_relative(root).generic_string());
      if (!seen.insert(entry.name).second) {
        std::cerr << "two files share the pack name " << entry.name << "\n";
        return false;
      }
      if (!readFile(it->path(), entry.data)) {
        std::cerr << "cannot read " << it->path() << "\n";
        return false;
      }
      entries.push_back(std::move(entry));
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const PackSource& a, const PackSource& b) { return packNameLess(a.name, b.name); });
  return true;
}

int writePack(const fs::path& target, const fs::path& root, bool append) {
  std::vector<PackSource> entries;
  if (!collect(root, entries)) return 1;
  std::uint64_t base = 0;
  if (append) {
    std::error_code error;
    base = fs::file_size(target, error);
    if (error) {
      std::cerr << "cannot append to " << target << ": " << error.message() << "\n";
      return 1;
    }
  }
  std::vector<PackListing> listing;
  std::vector<std::uint8_t> pack;
  try {
    pack = buildPack(entries, base, &listing);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::ofstream out(target, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  out.close();
  if (!out) {
    std::cerr << "cannot write " << target << "\n";
    return 1;
  }
  std::uint64_t stored = 0, packed = 0;
  for (const PackListing& e : listing) {
    stored += e.unpackedSize;
    packed += e.packedSize;
  }
  std::cout << (append ? "appended " : "wrote ") << listing.size() << " entries (" << stored << " bytes, " << packed
            << " in the pack) to " << target.string() << "\n";
  return 0;
}

int list(const std::string& file) {
  ResourcePack pack;
  if (!pack.openPack(file)) {
    std::cerr << "\n";
    return 1;
  }
  if (pack.names().empty()) {
    std::cerr << "\nno table of contents in " << file << "\n";
    return 1;
  }
  std::printf("%-48s %10s %-6s %10s %10s\n", "name", "offset", "kind", "size", "packed");
  int status = 0;
  for (const std::string& name : pack.names()) {
    const std::uint32_t offset = pack.index().at(name);
    ResourcePack::EntryHeader header;
    if (!pack.readEntryHeader(offset, header, name)) {
      std::cerr << "\n";
      status = 1;
      continue;
    }
    std::printf("%-48s %10" PRIu32 " %-6s %10" PRIu32 " %10" PRIu32 "\n", name.c_str(), offset,
                header.flag ? "bzip2" : "stored", header.unpackedSize, header.packedSize);
  }
  std::printf("%zu entries\n", pack.names().size());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--list") return list(args[1]);
  if (args.size() == 3 && args[0] == "--create") return writePack(args[1], args[2], false);
  if (args.size() == 3 && args[0] == "--append") return writePack(args[1], args[2], true);
  if (args.size() == 2 && args[0] == "--stamp") {
    if (!stampIntegrity(args[1])) {
      std::cerr << "\n";
      return 1;
    }
    std::cout << "\nstamped " << args[1] << "\n";
    return 0;
  }
  return usage();
}
