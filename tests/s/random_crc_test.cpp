#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "s/crc32.h"
#include "s/random.h"

namespace {

TEST(GameRandom, FirstDrawsFromStateOne) {
  // Each test in a fresh process would start at 1; set it explicitly since tests share the process.
  game_random::setState(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(game_random::draw(), e);
}

TEST(GameRandom, UniformCoversBothEnds) {
  // Find states whose next draw is 0 and 32767 by stepping the generator: uniform must give exactly 0 and 1.
  game_random::setState(1);
  bool sawZero = false, sawOne = false;
  for (int i = 0; i < 2000000 && !(sawZero && sawOne); ++i) {
    const float r = game_random::uniform();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
    sawZero |= r == 0.0f;
    sawOne |= r == 1.0f;
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);
}

TEST(GameRandom, IntegerConversions) {
  struct Case { double v; int trunc, nearest; } cases[] = {
      {2.5, 2, 3}, {-2.5, -2, -3}, {2.49, 2, 2}, {-0.7, 0, -1}, {6.0, 6, 6}, {1e30, 2147483647, 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(truncToInt(c.v), c.trunc) << c.v;
    EXPECT_EQ(nearestInt(c.v), c.nearest) << c.v;
  }
}

TEST(Crc32, CheckValueAndLog) {
  std::uint32_t table[256];
  std::ostringstream captured;
  auto* old = std::cout.rdbuf(captured.rdbuf());
  crc32Table(table);
  std::cout.rdbuf(old);
  EXPECT_EQ(captured.str(), "\ncreating crc32 table. done.");
  EXPECT_EQ(crc32(9, "123456789", table), 0xCBF43926u);
  EXPECT_EQ(crc32(0, "", table), 0u);
  const unsigned char high[] = {0xFF, 0x80};  // bytes are taken as unsigned
  EXPECT_EQ(crc32(2, high, table), 0x3F456CADu);
  const char* fox = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(crc32(std::strlen(fox), fox, table), 0x414FA339u);
}

// The eight-bytes-a-step stream must give the byte-wise value for every length and split, including pieces that
// end inside an eight-byte step and inputs with every byte value.
TEST(Crc32, StreamMatchesByteWiseOverAnySplit) {
  std::uint32_t table[256];
  crc32Table(table);
  std::vector<unsigned char> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + (i >> 3));
  for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 1000u}) {
    for (std::size_t split : {0u, 1u, 3u, 8u, 13u}) {
      if (split > length) continue;
      Crc32Stream stream(table);
      stream.add(data.data(), split);
      stream.add(data.data() + split, length - split);
      EXPECT_EQ(stream.value(), crc32(length, data.data(), table)) << length << " split at " << split;
    }
  }
  Crc32Stream check(table);
  check.add("123456789", 9);
  EXPECT_EQ(check.value(), 0xCBF43926u);
}

}  // namespace
