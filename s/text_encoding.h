#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The game keeps names and typed text as Latin-1 bytes (one byte a character, as its fonts draw them); the
// desktop, the web pages and the databases speak UTF-8. These are the one place where the two meet.

struct Utf8Char {
  std::uint32_t code = 0;  // 0xFFFD for a malformed sequence
  std::size_t length = 0;  // bytes used, at least 1 unless `at` is at the end
};

// Decodes the sequence starting at `text[at]`. A malformed one (a stray continuation byte, a sequence cut short,
// an overlong form) gives 0xFFFD and the length of the bytes that belong to it, so decoding goes on after them.
Utf8Char decodeUtf8(std::string_view text, std::size_t at);

std::string latin1ToUtf8(std::string_view latin1);
// The Latin-1 text of valid UTF-8 made only of characters up to U+00FF; nothing when the text is not that.
std::optional<std::string> utf8ToLatin1(std::string_view utf8);
