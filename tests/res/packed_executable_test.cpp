// Opens the real built executable that carries the pack and reads it with the game's own reader.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "res/file_list.h"
#include "res/image.h"
#include "res/integrity.h"
#include "res/pack_builder.h"
#include "res/required_entries.h"
#include "res/resource_pack.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

const std::string kExecutable = CUBELUNE_PACKED_EXECUTABLE;

TEST(PackedExecutable, EveryEntryAndEveryNameTheGameReadsIsThereAndDecodes) {
  if (!fs::is_directory(fs::path(CUBELUNE_SOURCE_DIR) / "data"))
    GTEST_SKIP() << "the source tree has no data/ folder, so the pack holds none of the game's files";
  ResourcePack pack;
  ASSERT_TRUE(pack.openPack(kExecutable));
  // The game runs without music ("no music found."), so the music list is required once there is a music/ folder.
  const bool withMusic = fs::is_directory(fs::path(CUBELUNE_SOURCE_DIR) / "music");
  std::set<std::string> names(pack.names().begin(), pack.names().end());
  for (std::string_view required : requiredPackEntries())
    if (withMusic || !required.starts_with("music/")) names.insert(std::string(required));
  // The music list names the tracks, each read as "music/" + its name.
  std::vector<std::string> tracks, descriptions;
  if (withMusic) {
    EXPECT_TRUE(readFileList(pack, descriptions, "music/music.xml", tracks));
    EXPECT_FALSE(tracks.empty()) << "music/music.xml names no track";
    for (const std::string& track : tracks) names.insert("music/" + track);
  }

  int images = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(pack.readEntry(name, bytes));
    const std::string extension = fileExtension(name);
    if (extension == "jpg" || extension == "tga") {
      ImageData image;
      EXPECT_TRUE(loadImageEntry(pack, name, image));
      EXPECT_GT(image.width, 0);
      EXPECT_EQ(image.pixels.size(), std::size_t(image.width) * image.height * image.bytesPerPixel);
      ++images;
    } else if (extension == "xml") {
      std::string text;
      EXPECT_TRUE(pack.readEntryText(name, text));
      tinyxml2::XMLDocument document;
      EXPECT_TRUE(pack.loadXmlEntry(document, name));
    } else if (extension == "wav") {
      ASSERT_GE(bytes.size(), 44u);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    } else if (extension == "ogg") {
      ASSERT_GE(bytes.size(), 4u);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OggS");
    }
  }
  EXPECT_GE(images, 12);  // five textures, six sky faces, the font

  // What `cubelune-pack --list` prints for the executable names every one of them.
  std::string error;
  const std::string listing = packListing(pack, error);
  EXPECT_EQ(error, "");
  for (const std::string& name : names) EXPECT_NE(listing.find(name + " "), std::string::npos) << name;
}

TEST(PackedExecutable, StampedFileVerifiesAndChangingByte82FailsTheCheck) {
  EXPECT_TRUE(checkIntegrity(kExecutable));
  const fs::path copy = scratchPath("copy");
  fs::copy_file(kExecutable, copy, fs::copy_options::overwrite_existing);
  {
    std::fstream f(copy, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(82);
    const char c = char(f.get() ^ 0x20);
    f.seekp(82);
    f.put(c);
  }
  EXPECT_FALSE(checkIntegrity(copy.string()));
  fs::remove(copy);
}

}  // namespace
