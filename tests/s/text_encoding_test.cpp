#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "s/text_encoding.h"

namespace {

TEST(TextEncoding, DecodesEachSequenceAndStepsOverMalformedOnes) {
  struct Case {
    std::string text;
    std::uint32_t code;
    std::size_t length;
  } cases[] = {
      {"a", 'a', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80x", 0xFFFD, 1},          // a stray continuation byte
      {"\xC3x", 0xFFFD, 1},          // the continuation missing: 'x' is the next character
      {"\xE2\x82", 0xFFFD, 2},       // cut short at the end
      {"\xC0\x80", 0xFFFD, 2},       // an overlong NUL
      {"\xF4\x90\x80\x80", 0xFFFD, 4},  // beyond U+10FFFF
      {"\xFF", 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    const Utf8Char got = decodeUtf8(c.text, 0);
    EXPECT_EQ(got.code, c.code) << c.text;
    EXPECT_EQ(got.length, c.length) << c.text;
  }
  EXPECT_EQ(decodeUtf8("a", 1).length, 0u);
}

TEST(TextEncoding, Latin1RoundTripsThroughUtf8) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  const std::string utf8 = latin1ToUtf8(every);
  EXPECT_EQ(utf8.size(), 127u + 2u * 128u);
  EXPECT_EQ(latin1ToUtf8("Zo\xEB"), "Zo\xC3\xAB");
  EXPECT_EQ(utf8ToLatin1(utf8), every);
  EXPECT_EQ(utf8ToLatin1("\xE2\x82\xAC"), std::nullopt);  // no Latin-1 character
  EXPECT_EQ(utf8ToLatin1("Zo\xEB"), std::nullopt);        // Latin-1 bytes are no UTF-8
  EXPECT_EQ(utf8ToLatin1("\xEF\xBF\xBD"), std::nullopt);  // a real replacement character
}

}  // namespace
