/*
 * Translates between key numbers and their readable names. One table is filled on first use and
 * only read afterwards; keyName indexes it directly, and keyFromName searches through keyName, so
 * both directions agree on the same text. A number without an entry stays null in the table and
 * comes out as the fallback text, which the reverse lookup refuses.
 */
#include <array>
#include <cstdint>
#include <string>

#include "input/input_event.h"

// The classic media layer's key names, indexed by key number. Keys without a name read "unknown key".
namespace {

struct KeyNameTable {
  // Non-owning pointers, to string literals or into the strings of `world` below; a copy of the
  // table would still point into the original's strings.
  std::array<const char*, keys::Last> names{};
  std::array<std::string, 96> world;  // "world 0" .. "world 95"

  KeyNameTable() {
    static const char* const kAscii[] = {
        " ", "!", "\"", "#",  "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2",
        "3", "4", "5",  "6",  "7", "8", "9", ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E",
        "F", "G", "H",  "I",  "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
        "Y", "Z", "[",  "\\", "]", "^", "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",
        "l", "m", "n",  "o",  "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~"};
    // Only the printable keys that exist as key numbers get a name (no upper-case letters, no "%" etc.).
    static const char kNamed[] = " !\"#$&'()*+,-./0123456789:;<=>?@[\\]^_`abcdefghijklmnopqrstuvwxyz";
    // kAscii starts at the space (32), so '!' (33) takes its entry 1. The space gets " " here and
    // is renamed just below, so the named keys must come after this loop.
    for (const char* c = kNamed; *c; ++c) names[static_cast<unsigned char>(*c)] = kAscii[*c - ' '];
    names[keys::Space] = "space";
    names[keys::Backspace] = "backspace";
    names[keys::Tab] = "tab";
    names[keys::Clear] = "clear";
    names[keys::Return] = "return";
    names[keys::Pause] = "pause";
    names[keys::Escape] = "escape";
    names[keys::Delete] = "delete";
    for (int i = 0; i < 96; ++i) {
      world[i] = "world " + std::to_string(i);
      // The string must have its final text before its pointer is taken; assigning to it later
      // could leave the pointer dangling.
      names[keys::World0 + i] = world[i].c_str();
    }
    static const char* const kKeypad[] = {"[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"};
    for (int i = 0; i < 10; ++i) names[keys::Kp0 + i] = kKeypad[i];
    names[keys::KpPeriod] = "[.]";
    names[keys::KpDivide] = "[/]";
    names[keys::KpMultiply] = "[*]";
    names[keys::KpMinus] = "[-]";
    names[keys::KpPlus] = "[+]";
    names[keys::KpEnter] = "enter";
    names[keys::KpEquals] = "equals";
    names[keys::Up] = "up";
    names[keys::Down] = "down";
    names[keys::Right] = "right";
    names[keys::Left] = "left";
    names[keys::Insert] = "insert";
    names[keys::Home] = "home";
    names[keys::End] = "end";
    names[keys::PageUp] = "page up";
    names[keys::PageDown] = "page down";
    static const char* const kFunction[] = {"f1", "f2",  "f3",  "f4",  "f5",  "f6",  "f7", "f8",
                                            "f9", "f10", "f11", "f12", "f13", "f14", "f15"};
    for (int i = 0; i < 15; ++i) names[keys::F1 + i] = kFunction[i];
    names[keys::NumLock] = "numlock";
    names[keys::CapsLock] = "caps lock";
    names[keys::ScrollLock] = "scroll lock";
    names[keys::RightShift] = "right shift";
    names[keys::LeftShift] = "left shift";
    names[keys::RightCtrl] = "right ctrl";
    names[keys::LeftCtrl] = "left ctrl";
    names[keys::RightAlt] = "right alt";
    names[keys::LeftAlt] = "left alt";
    names[keys::RightMeta] = "right meta";
    names[keys::LeftMeta] = "left meta";
    names[keys::LeftSuper] = "left super";
    names[keys::RightSuper] = "right super";
    names[keys::Mode] = "alt gr";
    names[keys::Compose] = "compose";
    names[keys::Help] = "help";
    names[keys::Print] = "print screen";
    names[keys::SysReq] = "sys req";
    names[keys::Break] = "break";
    names[keys::Menu] = "menu";
    names[keys::Power] = "power";
    names[keys::Euro] = "euro";
    names[keys::Undo] = "undo";
  }
};

// Built at the first call and kept until the program ends, so the pointers keyName returns stay
// valid without being copied.
const KeyNameTable& table() {
  static const KeyNameTable t;
  return t;
}

}  // namespace

const char* keyName(std::uint32_t sym) {
  if (sym >= keys::Last) return "unknown key";
  const char* name = table().names[sym];
  return name ? name : "unknown key";
}

// Linear search from key number 1, so 0 is not a possible result; if two numbers shared a name,
// the lower would win. `sym` is left untouched when nothing matches.
bool keyFromName(const std::string& name, std::uint32_t& sym) {
  // Without this test the fallback text would match the first key that has no name.
  if (name == "unknown key") return false;
  for (std::uint32_t k = 1; k < keys::Last; ++k) {
    if (name == keyName(k)) {
      sym = k;
      return true;
    }
  }
  return false;
}
