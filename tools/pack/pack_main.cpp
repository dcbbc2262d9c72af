// cubelune-pack: builds the game's resource pack from data/ and music/, appends it to an executable, stamps the
// integrity value, and lists the entries of any pack.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "res/integrity.h"
#include "res/pack_builder.h"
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

// Collects the sources and builds the whole pack in memory before the target is opened for
// writing, so a failure in either step returns 1 and leaves the target as it was.
int writePack(const fs::path& target, const fs::path& root, bool append) {
  std::vector<PackSource> entries;
  std::string error;
  if (!collectPackSources(root, entries, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::uint64_t base = 0;
  // The base is the target's current size, the offset where the appended pack will begin: a
  // 1000-byte executable gives 1000, while a new pack file starts at 0. Asking for the size also
  // makes a missing target an error, so appending does not create one.
  if (append) {
    std::error_code code;
    base = fs::file_size(target, code);
    if (code) {
      std::cerr << "cannot append to " << target << ": " << code.message() << "\n";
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
  // Closing flushes the buffered bytes, and a failed flush sets the stream's fail bit. The test
  // has to come after it, or a full disk could go unnoticed.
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
  // A file that opens but yields no entry names counts as a failure, not as an empty listing.
  if (pack.names().empty()) {
    std::cerr << "\nno table of contents in " << file << "\n";
    return 1;
  }
  std::string error;
  // The listing goes out even when an error was reported with it; the error text then decides the
  // exit code.
  std::cout << packListing(pack, error);
  std::cerr << error;
  return error.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is dropped, so the sizes tested below count real arguments only. A known
  // command with the wrong number of them falls through to the usage text and exit code 2.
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
