/*
 * Builds resource packs in memory, damages chosen bytes and checks what ResourcePack returns and
 * prints. An entry is a flag byte, its size and its bytes; a compressed one has the unpacked size,
 * the packed size and a bzip2 stream after the flag. A compressed table of contents maps names to
 * offsets, and the last four bytes of the file give the table's position. Opening reads that
 * trailer and the table, while entries are checked when they are read, so a pack can open and
 * still fail a later read. The final tests cover the writer and the collection of source files
 * from a directory tree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "pack_fixture.h"
#include "res/pack_builder.h"
#include "scratch.h"

namespace {

// Reads a little-endian value; at + 3 must be inside the vector. The top byte is cast first
// because a shift by 24 on the promoted int could reach its sign bit.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
// Overwrites four existing bytes in little-endian order. The length stays the same, so no offset
// elsewhere in the pack moves.
void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Other tests rely on this order and on these sizes: DamagedPacksAreReportedAndReadsFail computes
// offsets from the empty entry and the 11 bytes of "plain bytes", and the bit-flip loop takes
// element 2 as its large text. The names are already lower-case and sorted.
std::vector<PackSource> sampleEntries() {
  std::string big;
  for (int i = 0; i < 3000; ++i) big += "row " + std::to_string(i % 17) + "\n";
  return {{"data/empty.bin", {}, PackStorage::Stored},
          {"data/stored.txt", bytesOf("plain bytes"), PackStorage::Stored},
          {"data/textures.xml", bytesOf(big), PackStorage::Bzip2},
          {"music/music.xml", bytesOf("<files/>"), PackStorage::Smallest}};
}

// A hand-made table of contents: entries given as (name bytes, offset), packed with bzip2, then the trailer.
std::vector<std::uint8_t> withToc(std::vector<std::uint8_t> file,
                                  const std::vector<std::pair<std::string, std::uint32_t>>& toc) {
  std::vector<std::uint8_t> body;
  appendU32(body, static_cast<std::uint32_t>(toc.size()));
  for (const auto& [name, offset] : toc) {
    appendU32(body, static_cast<std::uint32_t>(name.size() + 1));
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    appendU32(body, offset);
  }
  const auto tocOffset = static_cast<std::uint32_t>(file.size());
  const auto packed = bzip2Compress(body);
  appendU32(file, static_cast<std::uint32_t>(body.size()));
  appendU32(file, static_cast<std::uint32_t>(packed.size()));
  file.insert(file.end(), packed.begin(), packed.end());
  appendU32(file, tocOffset);
  return file;
}

TEST(ResourcePack, ReadsStoredCompressedAndEmptyEntriesInMixedCase) {
  const auto entries = sampleEntries();
  ResourcePack pack;
  ASSERT_TRUE(openBytes(pack, packOf(entries), "Some/Pack.EXE"));
  EXPECT_EQ(pack.path(), "some/pack.exe");
  EXPECT_EQ(pack.names(),
            (std::vector<std::string>{"data/empty.bin", "data/stored.txt", "data/textures.xml", "music/music.xml"}));
  for (const PackSource& e : entries) {
    // The old content must be gone after the read, which matters most for the empty entry: a
    // reader that only appended or returned early would leave 1, 2, 3.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(pack.readEntry(e.name, bytes)) << e.name;
    EXPECT_EQ(bytes, e.data) << e.name;
  }
  std::string text;
  ASSERT_TRUE(pack.readEntryText("DATA/Textures.XML", text));
  EXPECT_EQ(text.substr(0, 6), "row 0\n");
  std::vector<std::uint8_t> none;
  EXPECT_FALSE(pack.readEntry("data/missing.xml", none));
}

TEST(ResourcePack, OffsetsAreAbsoluteSoAPackAfterOtherBytesNeedsItsBase) {
  const auto entries = sampleEntries();
  std::vector<std::uint8_t> file(1000, 0x5A);
  // The base is added to the offsets while the pack is built, so it has to equal the number of
  // bytes in front, here 1000. The reader does not work out a base for itself.
  const auto pack = packOf(entries, file.size());
  file.insert(file.end(), pack.begin(), pack.end());
  ResourcePack good;
  ASSERT_TRUE(openBytes(good, file));
  std::string text;
  EXPECT_TRUE(good.readEntryText("data/stored.txt", text));
  EXPECT_EQ(text, "plain bytes");

  // Bytes inserted in front shift every entry: the table is found through the trailer, but no entry reads right.
  file.insert(file.begin(), 7, 0);
  ResourcePack shifted;
  testing::internal::CaptureStderr();
  // Opening returns true although no table could be read. The result only tells that the stream
  // was accepted; tableRead and reportIfUnusable tell whether the content is usable.
  ASSERT_TRUE(openBytes(shifted, file));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(shifted.names().empty());  // the trailer's offset now lands inside other bytes
}

TEST(ResourcePack, MissingFileAndUnopenedPackReport) {
  ResourcePack pack;
  testing::internal::CaptureStderr();
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(pack.readEntry("data/textures.xml", bytes));
  EXPECT_FALSE(pack.openPack("/nonexistent/Cubelune.exe"));
  EXPECT_FALSE(pack.readEntry("data/textures.xml", bytes));
  // The messages begin with a line break or none and do not end with one, so the three join
  // without a separator.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n archive not opened"
            "could not open archive file: /nonexistent/Cubelune.exe (No such file or directory)"
            "\n archive not opened");
}

TEST(ResourcePack, OpensTheFileByItsOwnNameOnACaseSensitiveFileSystem) {
  // The mixed-case name matters because path() gives the name in lower case; opening by that form
  // would miss the file on a case-sensitive file system.
  const auto path = scratchPath("Res_Pack_Test.PAK");
  const auto bytes = packOf(sampleEntries());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ResourcePack pack;
  ASSERT_TRUE(pack.openPack(path.string()));
  std::string text;
  EXPECT_TRUE(pack.readEntryText("data/stored.txt", text));
  std::filesystem::remove(path);
}

TEST(ResourcePack, DuplicateNamesKeepTheLaterOffsetAndBothNames) {
  std::vector<std::uint8_t> file;
  const std::uint32_t first = 0;
  file.push_back(0), appendU32(file, 5), file.insert(file.end(), {'f', 'i', 'r', 's', 't'});
  // The first entry takes 1 + 4 + 5 = 10 bytes, so the second starts at offset 10. Both are stored
  // entries, flag 0 followed by size and bytes.
  const auto second = static_cast<std::uint32_t>(file.size());
  file.push_back(0), appendU32(file, 6), file.insert(file.end(), {'s', 'e', 'c', 'o', 'n', 'd'});
  ResourcePack pack;
  ASSERT_TRUE(openBytes(pack, withToc(file, {{"data/a.txt", first}, {"data/a.txt", second}})));
  EXPECT_EQ(pack.names(), (std::vector<std::string>{"data/a.txt", "data/a.txt"}));
  std::string text;
  ASSERT_TRUE(pack.readEntryText("data/a.txt", text));
  EXPECT_EQ(text, "second");
}

TEST(ResourcePack, StoredNamesWithCapitalsCanNeverBeFound) {
  std::vector<std::uint8_t> file;
  file.push_back(0), appendU32(file, 2), file.insert(file.end(), {'o', 'k'});
  ResourcePack pack;
  // Requests are turned to lower case before the lookup, but names from the table are kept as they
  // are. "data/Thumbs.db" is therefore searched as "data/thumbs.db" and matches nothing in either
  // spelling.
  ASSERT_TRUE(openBytes(pack, withToc(file, {{"data/Thumbs.db", 0}})));
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(pack.readEntry("data/Thumbs.db", bytes));
  EXPECT_FALSE(pack.readEntry("data/thumbs.db", bytes));
}

TEST(ResourcePack, TableThatDoesNotDecompressKeepsTheOldIndexAndSaysWhy) {
  ResourcePack pack;
  ASSERT_TRUE(openBytes(pack, packOf(sampleEntries())));
  auto broken = packOf({{"data/other.txt", bytesOf("x"), PackStorage::Stored}});
  const std::uint32_t toc = u32At(broken, broken.size() - 4);
  // Skips the table's two size fields, 8 bytes, and changes byte 20 of the stream. The sizes stay
  // valid, so the failure comes from decompressing and not from an earlier range check.
  broken[toc + 8 + 20] ^= 0xFF;  // inside the bzip2 stream
  testing::internal::CaptureStderr();
  EXPECT_TRUE(openBytes(pack, broken, "game.pak"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\narchive game.pak: table of contents: its compressed data end before the bzip2 stream does (cut short or "
            "damaged)");
  EXPECT_FALSE(pack.tableRead());
  EXPECT_EQ(pack.names().size(), 4u);  // the index of the earlier pack, as it was
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(pack.readEntry("data/other.txt", bytes));
}

// Damaged packs: each is reported by one line and never read out of bounds (the sanitizer build checks the latter).
TEST(ResourcePack, DamagedPacksAreReportedAndReadsFail) {
  const auto good = packOf(sampleEntries());
  const std::uint32_t toc = u32At(good, good.size() - 4);
  const std::uint32_t storedAt = 1 + 4;  // after the empty entry: flag + size
  // The stored entry has 5 bytes of header and 11 of data, so the compressed one begins at 5 + 5 +
  // 11 = 21. Its stream follows 9 bytes of header at 30, and the stored bytes begin at 10; those
  // are the offsets in the expected messages.
  const std::uint32_t xmlAt = storedAt + 5 + 11;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* entry;    // entry to read, or nullptr when opening alone shows the damage
    std::string message;  // empty: some message, its text depending on where the cut fell
  };
  auto edit = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  // The numbers are chosen to reach one particular check. A stored size of 0x10000000 equals the
  // limit of 268435456, which is still allowed, so the read past the end is what gets reported. An
  // unpacked size of 0xFFFFFFFF breaks the limit, while 0x0FFFFFFF is one below it and fails only
  // at the later decompression checks.
  const Case cases[] = {
      {"three bytes", {1, 2, 3}, nullptr, "\narchive mem: the file is too short (3 bytes) to end in a pack"},
      {"trailer past the end", edit([](auto& b) { putU32(b, b.size() - 4, 0xFFFFFFF0u); }), nullptr,
       ("\narchive mem: no pack at the end of the file: its last four bytes point to offset 4294967280, outside the " +
        std::to_string(good.size()) + "-byte file")},
      {"table packed size past the end", edit([&](auto& b) { putU32(b, toc + 4, 0x7FFFFFFFu); }), nullptr,
       ("\narchive mem: table of contents at offset " + std::to_string(toc) +
        ": its 2147483647 compressed bytes reach past the end of the file")},
      {"table unpacked size huge", edit([&](auto& b) { putU32(b, toc, 0xFFFFFFFFu); }), nullptr,
       "\narchive mem: table of contents too large: 4294967295 bytes, the limit is 268435456"},
      {"cut in half", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), "data/stored.txt",
       ""},
      {"stored size past the end", edit([&](auto& b) { putU32(b, storedAt + 1, 0x10000000u); }), "data/stored.txt",
       "\narchive mem, entry data/stored.txt: its 268435456 bytes at offset 10 reach past the end of the file"},
      {"packed size past the end", edit([&](auto& b) { putU32(b, xmlAt + 5, 0xFFFFFF00u); }), "data/textures.xml",
       "\narchive mem, entry data/textures.xml: its 4294967040 bytes at offset 30 reach past the end of the file"},
      {"unpacked size beyond the limit", edit([&](auto& b) { putU32(b, xmlAt + 1, 0xFFFFFFFFu); }), "data/textures.xml",
       "\narchive mem, entry data/textures.xml: too large: 4294967295 bytes, the limit is 268435456"},
      {"unpacked size beyond what its data can give", edit([&](auto& b) { putU32(b, xmlAt + 1, 0x0FFFFFFFu); }),
       "data/textures.xml", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResourcePack pack;
    // One capture spans opening and reading. For a case with an exact message and an entry, this
    // also proves that opening printed nothing.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(openBytes(pack, c.bytes));
    std::vector<std::uint8_t> bytes;
    if (c.entry) {
      EXPECT_FALSE(pack.readEntry(c.entry, bytes));
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    if (!c.message.empty()) {
      EXPECT_EQ(printed, c.message);
    } else {
      EXPECT_NE(printed, "");
    }
  }
}

TEST(ResourcePack, ASmallerLimitRefusesLargerEntries) {
  // The limit is inclusive and applies to the unpacked size: 100 bytes pass and 101 are refused,
  // whether the entry is stored or compressed.
  ResourcePack pack(100);
  ASSERT_TRUE(openBytes(pack, packOf({{"data/small.bin", std::vector<std::uint8_t>(100, 1), PackStorage::Bzip2},
                                      {"data/large.bin", std::vector<std::uint8_t>(101, 1), PackStorage::Stored}})));
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(pack.readEntry("data/small.bin", bytes));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pack.readEntry("data/large.bin", bytes));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\narchive mem, entry data/large.bin: too large: 101 bytes, the limit is 100");
}

TEST(ResourcePack, OffsetsInTheTableOutsideTheFileFailTheirRead) {
  std::vector<std::uint8_t> file;
  file.push_back(0), appendU32(file, 2), file.insert(file.end(), {'o', 'k'});
  ResourcePack pack;
  // A bad offset does not spoil the table. It is noticed when that entry is read, and the
  // neighbouring entry stays readable.
  ASSERT_TRUE(openBytes(pack, withToc(file, {{"data/far.txt", 0xFFFFFF00u}, {"data/ok.txt", 0}})));
  std::vector<std::uint8_t> bytes;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pack.readEntry("data/far.txt", bytes));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\narchive mem, entry data/far.txt: its offset 4294967040 lies outside the file");
  EXPECT_TRUE(pack.readEntry("data/ok.txt", bytes));
}

TEST(ResourcePack, DamagedTableBodyKeepsTheEntriesBeforeTheDamage) {
  std::vector<std::uint8_t> file;
  file.push_back(0), appendU32(file, 2), file.insert(file.end(), {'o', 'k'});
  // Rebuild the table with a count of three but only one entry.
  std::vector<std::uint8_t> body;
  appendU32(body, 3);
  // 12 is the 11 characters of "data/ok.txt" plus the zero byte. The count of 3 is a claim that
  // the reader has to check against the bytes that remain.
  appendU32(body, 12);
  const std::string name = "data/ok.txt";
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(0);
  appendU32(body, 0);
  appendU32(body, 400);  // a name length running past the body
  std::vector<std::uint8_t> damaged = file;
  const auto cz = bzip2Compress(body);
  // Same layout as withToc writes: unpacked size, packed size, stream, and then the table's offset
  // as trailer. It is written out here because withToc derives a correct count from its list.
  appendU32(damaged, std::uint32_t(body.size())), appendU32(damaged, std::uint32_t(cz.size()));
  damaged.insert(damaged.end(), cz.begin(), cz.end());
  appendU32(damaged, static_cast<std::uint32_t>(file.size()));
  ResourcePack pack;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(openBytes(pack, damaged));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\narchive mem: table of contents is damaged: it lists 3 entries but ends after 1");
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(pack.readEntry("data/ok.txt", bytes));
}

TEST(ResourcePack, ACompressedEntryMustEndWithItsOwnCheckPassed) {
  // The text has 5004 bytes, so headers of 5003 and 5005 are wrong by one either way. With a
  // single entry at offset 0, the unpacked size is at byte 1, the packed size at 5 and the stream
  // at 9.
  const auto text = bytesOf(std::string(5000, 'a') + "tail");
  const auto good = packOf({{"data/a.txt", text, PackStorage::Bzip2}});
  const std::uint32_t packedSize = u32At(good, 5);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // With nullptr only the opening of the message is compared, because the exact reason is left
    // open for that case.
    const char* message;
  };
  auto edit = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  const Case cases[] = {
      // The block's CRC (stream bytes 10 to 13) is only checked after the last byte came out: a reader that stops
      // when its buffer is full accepts this.
      {"block check damaged", edit([](auto& b) { b[9 + 11] ^= 0x01; }),
       "its compressed data are damaged (the bzip2 check failed)"},
      {"data damaged", edit([](auto& b) { b[9 + 30] ^= 0x55; }), nullptr},
      {"header one byte short", edit([](auto& b) { putU32(b, 1, 5003); }),
       "unpacks to more than the 5003 bytes its header says"},
      {"header one byte long", edit([](auto& b) { putU32(b, 1, 5005); }), "unpacks to 5004 bytes, its header says 5005"},
      {"not bzip2", edit([](auto& b) { b[9] = 'X'; }), "it is not bzip2 data"},
      {"header promises more than the data can give", edit([](auto& b) { putU32(b, 1, 200u << 20); }),
       nullptr},  // (200 MiB from about 50 bytes)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResourcePack pack;
    ASSERT_TRUE(openBytes(pack, c.bytes, "game.pak"));
    std::vector<std::uint8_t> bytes;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pack.readEntry("data/a.txt", bytes));
    const std::string printed = testing::internal::GetCapturedStderr();
    const std::string opening = "\narchive game.pak, entry data/a.txt: ";
    EXPECT_EQ(printed.substr(0, opening.size()), opening) << printed;
    if (c.message) {
      EXPECT_EQ(printed, opening + c.message);
    }
  }
  EXPECT_LT(packedSize, 100u);

  // Every single-bit flip in the first 200 bytes of a larger stream: a reader that stops once its buffer is full
  // accepts about a fifth of these with wrong content. Here each is refused or gives back the right bytes.
  const auto rows = sampleEntries()[2].data;
  const auto packed = bzip2Compress(rows);
  int refused = 0;
  // Starts at 4 to leave out the stream's own header, "BZh" and the level digit. The min covers a
  // stream shorter than 200 bytes.
  for (std::size_t at = 4; at < std::min<std::size_t>(packed.size(), 200); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      auto damaged = packed;
      damaged[at] ^= std::uint8_t(1 << bit);
      std::vector<std::uint8_t> out;
      // Success alone is no error, since a flipped bit may have no effect on the output; success
      // with different bytes is.
      if (bzip2Decompress(damaged, rows.size(), out)) {
        EXPECT_EQ(out, rows) << "byte " << at << " bit " << bit;
      } else {
        ++refused;
      }
    }
  }
  // Guards against a loop in which every flip was accepted or nothing was tried.
  EXPECT_GT(refused, 0);

  // A stream cut short is damage too, not a complete entry.
  std::vector<std::uint8_t> shortStream(good.begin() + 9, good.begin() + 9 + packedSize / 2);
  std::vector<std::uint8_t> out;
  std::string problem;
  EXPECT_FALSE(bzip2Decompress(shortStream, 5004, out, &problem));
  EXPECT_EQ(problem, "its compressed data end before the bzip2 stream does (cut short or damaged)");
}

TEST(ResourcePack, TheUnpackedSizeIsBoundedByWhatThePackedDataCanGive) {
  // 21 bytes are the least a bzip2 block takes, 45,900,000 the most it gives.
  EXPECT_EQ(bzip2MaxUnpacked(0), 45'900'000u);
  EXPECT_EQ(bzip2MaxUnpacked(20), 45'900'000u);
  EXPECT_EQ(bzip2MaxUnpacked(42), 3 * 45'900'000u);
  // The real worst case stays within it: 45 MB of one byte value packs into well over 21 bytes per block.
  const std::vector<std::uint8_t> zeros(45'000'000, 0);
  const auto packed = bzip2Compress(zeros);
  EXPECT_LE(zeros.size(), bzip2MaxUnpacked(packed.size()));
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(bzip2Decompress(packed, zeros.size(), out));
  EXPECT_EQ(out, zeros);

  std::string problem;
  // One byte above the bound must be refused with the message about the bound, although the stream
  // itself is intact.
  EXPECT_FALSE(bzip2Decompress(packed, bzip2MaxUnpacked(packed.size()) + 1, out, &problem));
  EXPECT_NE(problem.find("more than " + std::to_string(packed.size()) + " compressed bytes can give"),
            std::string::npos)
      << problem;
}

TEST(ResourcePack, AMissingOrDamagedPackIsExplainedPlainly) {
  ResourcePack missing;
  testing::internal::CaptureStderr();
  // The result is ignored on purpose: reportIfUnusable has to recognise the failed opening from
  // the pack's own state.
  missing.openPack("/nonexistent/cubelune");
  EXPECT_TRUE(missing.reportIfUnusable());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\nthe game's data (pictures, sounds, music) are missing or damaged: /nonexistent/cubelune"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("stripped"), std::string::npos);
  EXPECT_NE(said.find("cmake --build"), std::string::npos);

  // An executable without its pack (as after strip): the last bytes are no trailer.
  ResourcePack stripped;
  testing::internal::CaptureStderr();
  // The last four bytes read as 0x7F7F7F7F = 2139062143, far outside the 5000-byte file.
  openBytes(stripped, std::vector<std::uint8_t>(5000, 0x7F), "cubelune");
  EXPECT_TRUE(stripped.reportIfUnusable());
  testing::internal::GetCapturedStderr();

  ResourcePack good;
  ASSERT_TRUE(openBytes(good, packOf(sampleEntries())));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(good.reportIfUnusable());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ResourcePack, FileExtension) {
  // The extension is what follows the last dot of the last path component, with both slashes as
  // separators, and it keeps its case. A leading dot starts a hidden name and not an extension,
  // and a closing dot gives an empty one.
  const std::pair<const char*, const char*> cases[] = {{"data/textures/tile_texture.jpg", "jpg"},
                                                       {"data/font/x.tga.xml", "xml"},
                                                       {"cubelune", ""},
                                                       {"dir.d/name", ""},
                                                       {"dir.d\\name", ""},
                                                       {".profile", ""},
                                                       {"a.", ""},
                                                       {"a.b", "b"},
                                                       {"", ""},
                                                       {"C:\\Games\\Cubelune.EXE", "EXE"}};
  for (const auto& [name, extension] : cases) EXPECT_EQ(fileExtension(name), extension) << name;
}

TEST(PackWriter, SmallestStoresWhatDoesNotShrinkAndSortsCaseInsensitively) {
  std::vector<std::uint8_t> noise(4000);
  std::uint32_t s = 1;
  // Takes the top byte of the generator's state because the low bits of such a generator repeat
  // after short periods. The unsigned multiplication wraps without undefined behaviour.
  for (auto& b : noise) b = std::uint8_t((s = s * 1103515245u + 12345u) >> 24);
  // Seven bits of noise a byte: bzip2 saves about a tenth, too little to be worth unpacking.
  std::vector<std::uint8_t> sevenBits = noise;
  for (auto& b : sevenBits) b &= 0x7Fu;
  std::vector<PackListing> listing;
  // The listing is in the order of the input, so index 0 is a.bin and 4 is e.tga. The last two
  // differ by one byte around kLargestPackedEntry, which shows that the limit itself still counts
  // as small enough.
  buildPack({{"a.bin", noise, PackStorage::Smallest},
             {"b.txt", bytesOf(std::string(4000, 'z')), PackStorage::Smallest},
             {"c.wav", sevenBits, PackStorage::Smallest},
             {"d.tga", std::vector<std::uint8_t>(kLargestPackedEntry + 1, 0), PackStorage::Smallest},
             {"e.tga", std::vector<std::uint8_t>(kLargestPackedEntry, 0), PackStorage::Smallest}},
            0, &listing);
  ASSERT_EQ(listing.size(), 5u);
  EXPECT_FALSE(listing[0].compressed);
  EXPECT_TRUE(listing[1].compressed);
  EXPECT_FALSE(listing[2].compressed);
  // Big entries stay unpacked however well they would shrink; up to the limit the ratio decides.
  EXPECT_FALSE(listing[3].compressed);
  EXPECT_TRUE(listing[4].compressed);
  // Shows that c.wav really tests the ratio: it packs to between 3000 and 3800 of its 4000 bytes,
  // so it does shrink and is stored all the same.
  EXPECT_GT(bzip2Compress(sevenBits).size(), 4000u * 3 / 4);
  EXPECT_LT(bzip2Compress(sevenBits).size(), 4000u * 95 / 100);
  std::vector<std::string> names = {"data/b.xml", "Data/A.xml", "data/a.wav", "DATA/c"};
  // A plain byte comparison would put "DATA/c" first, because capitals sort before small letters.
  std::sort(names.begin(), names.end(), packNameLess);
  EXPECT_EQ(names, (std::vector<std::string>{"data/a.wav", "Data/A.xml", "data/b.xml", "DATA/c"}));
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The directory name is fixed, so two of these must not exist at once. The constructor removes
// what an interrupted run may have left, since stray files would turn up among the collected
// entries.
struct TempTree {
  fs::path root = scratchPath("tree");
  TempTree() { fs::remove_all(root); }
  ~TempTree() { fs::remove_all(root); }
  void add(const std::string& relative, const std::string& content) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << content;
  }
};

TEST(PackBuilder, CollectsDataAndMusicInLowerCaseNameOrderWithoutHiddenFiles) {
  TempTree tree;
  tree.add("data/Textures/Tile.JPG", "jpg");
  tree.add("data/b.xml", "b");
  tree.add("data/a.xml", "a");
  // Hidden files and everything below a hidden directory are skipped, and tools/ is left out
  // because only data/ and music/ are collected.
  tree.add("data/.hidden", "x");
  tree.add("data/.git/objects", "x");
  tree.add("music/music.xml", "m");
  tree.add("tools/gen.py", "not packed");
  std::vector<PackSource> entries;
  std::string error;
  ASSERT_TRUE(collectPackSources(tree.root, entries, error)) << error;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"data/a.xml", "data/b.xml", "data/textures/tile.jpg", "music/music.xml"}));

  // The whole round: build, open, list, read.
  ResourcePack pack;
  // The file on disk is Tile.JPG, the pack name is lower-case, and the mixed-case request below
  // still finds it because lookups are lower-cased too.
  ASSERT_TRUE(openBytes(pack, buildPack(entries, 0)));
  std::string text;
  EXPECT_TRUE(pack.readEntryText("data/Textures/Tile.JPG", text));
  EXPECT_EQ(text, "jpg");
  const std::string listing = packListing(pack, error);
  EXPECT_EQ(error, "");
  EXPECT_NE(listing.find("data/textures/tile.jpg"), std::string::npos);
  EXPECT_NE(listing.find("4 entries"), std::string::npos);
}

TEST(PackBuilder, TwoFilesWithTheSameLowerCaseNameAreRefused) {
  TempTree tree;
  // The two names need a case-sensitive file system; elsewhere the second file would replace the
  // first and no clash would remain. Lookups could reach only one of the two, so collecting stops
  // with an error.
  tree.add("data/Logo.tga", "1");
  tree.add("data/logo.tga", "2");
  std::vector<PackSource> entries;
  std::string error;
  EXPECT_FALSE(collectPackSources(tree.root, entries, error));
  EXPECT_EQ(error, "two files share the pack name data/logo.tga");
}

}  // namespace
