/*
 * Runs readFileList on small packs built from XML text and checks the return value, both output
 * lists and what is printed. The table-driven test covers which elements count; the other covers
 * descriptors that cannot be parsed or found.
 */
#include "res/file_list.h"

#include <gtest/gtest.h>

#include "pack_fixture.h"

namespace {

struct ListCase {
  const char* what;
  const char* xml;
  bool result;
  // Only what the call should add; the loop puts the "kept" entry in front of files itself. The
  // two lists need not match by index: in the first case "star" is descriptions[1] but its file is
  // files[2], since a missing attribute adds no placeholder.
  std::vector<std::string> files, descriptions;
};

TEST(ReadFileList, ReadsFnamesAndDescriptionsInDocumentOrder) {
  const ListCase cases[] = {
      {"the texture list",
       R"(<?xml version="1.0"?>
<files>
  <file fname="textures/tile_texture.jpg" description="blocks"/>
  <file fname="textures/spheremap.jpg"/>
  <comment>not a file</comment>
  <file fname="textures/billboard_star_bw.tga" description="star" other="x"/>
  <file description="no name"/>
</files>)",
       true,
       {"textures/tile_texture.jpg", "textures/spheremap.jpg", "textures/billboard_star_bw.tga"},
       {"blocks", "star", "no name"}},
      {"files without file", "<files><track fname='a.ogg'/></files>", false, {}, {}},
      {"no files element", "<list><file fname='a.ogg'/></list>", false, {}, {}},
      {"files nested deeper is not the document's child", "<x><files><file fname='a'/></files></x>", false, {}, {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResourcePack pack;
    ASSERT_TRUE(openBytes(pack, packOf({{"data/list.xml", bytesOf(c.xml), PackStorage::Bzip2}})));
    std::vector<std::string> files{"kept"}, descriptions;
    // Descriptions go before files here, the reverse of ListCase; both are string vectors, so a
    // swap would still compile. The upper-case name also checks that lookup ignores case.
    EXPECT_EQ(readFileList(pack, descriptions, "data/LIST.xml", files), c.result);
    auto expected = c.files;
    expected.insert(expected.begin(), "kept");  // the lists are appended to
    EXPECT_EQ(files, expected);
    EXPECT_EQ(descriptions, c.descriptions);
  }
}

TEST(ReadFileList, MalformedOrMissingDescriptor) {
  ResourcePack pack;
  ASSERT_TRUE(openBytes(
      pack, packOf({{"music/music.xml", bytesOf("<files><file fname='a.ogg'></files>"), PackStorage::Stored}})));
  std::vector<std::string> files, descriptions;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(readFileList(pack, descriptions, "music/music.xml", files));
  const std::string printed = testing::internal::GetCapturedStdout();
  // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
  // parser's wording free.
  EXPECT_EQ(printed.rfind("Error in music/music.xml: ", 0), 0u) << printed;
  EXPECT_EQ(printed.back(), '\n');
  testing::internal::CaptureStdout();
  EXPECT_FALSE(readFileList(pack, descriptions, "data/textures.xml", files));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // a missing entry is silent
  EXPECT_TRUE(files.empty());
}

}  // namespace
