/*
 * Converts between UTF-8 and Latin-1, whose byte values equal the code points U+0000 to U+00FF.
 * The decoder keeps no state: it reads one character per call, and the caller advances by the
 * returned length.
 */
#include "text_encoding.h"

Utf8Char decodeUtf8(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {0, 0};
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::uint32_t code = 0;
  std::size_t length = 0;
  std::uint32_t smallest = 0;  // below it the same character has a shorter form
  if ((lead & 0xE0) == 0xC0) {
    code = lead & 0x1Fu;
    length = 2;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    code = lead & 0x0Fu;
    length = 3;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    code = lead & 0x07u;
    length = 4;
    smallest = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return {0xFFFD, i};
    const auto c = static_cast<unsigned char>(text[at + i]);
    // The byte that breaks the sequence is left out of the length, so C3 41 gives {0xFFFD, 1} and
    // 41 is decoded next as "A".
    if ((c & 0xC0) != 0x80) return {0xFFFD, i};
    code = (code << 6) | (c & 0x3Fu);
  }
  if (code < smallest || code > 0x10FFFF) return {0xFFFD, length};
  return {code, length};
}

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      // Two bytes suffice up to 0xFF: E9 becomes C3 (0xC0 | 3), then A9 (0x80 | 0x29).
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char c = decodeUtf8(utf8, at);
    // A real U+FFFD is no Latin-1 character either, so the malformed marker needs no case of its own.
    if (c.code > 0xFF) return std::nullopt;
    out += static_cast<char>(c.code);
    // The loop condition keeps `at` inside the text, so the length is at least 1 and the loop
    // ends.
    at += c.length;
  }
  return out;
}
