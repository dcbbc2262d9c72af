/*
 * Packs a recorded game into a compact byte string and unpacks it again step by step. Writer and
 * reader each keep a Context of what came before; most values are stored as differences from it,
 * so both sides must update it at the same points and in the same order. The writer gathers a
 * step's items with add, closes the step with endStep and assembles the file in finish. The
 * reader's open checks the header, reads through the steps once and rewinds, after which next
 * hands them out. Problems are passed up as texts, an empty text meaning success.
 */
#include "input/replay.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <system_error>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "rules/session.h"
#include "s/crc32.h"

namespace {
constexpr char kMagic[4] = {'C', 'L', 'R', 'P'};
// 4 + 2 + 4 bytes; the CRC covers everything from this offset to the end of the file.
constexpr std::size_t kCrcEnd = 10;  // magic, version, CRC
// The first byte of a step tells its form: 0x00-0x3F a run of 1 to 64 quiet steps, 0x40-0x7F one
// quiet step whose clock advance changes by -32 to 31, 0x80-0x9F a full step, 0xA0-0xF0 two quiet
// steps with small changes, and 0xFF the end.
constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint8_t kFull = 0x80;
constexpr std::uint8_t kPair = 0xA0;  // up to 0xF0
// Nudges of -4 to 4 are 9 values, so a pair has 81 codes and ends at 0xA0 + 80 = 0xF0, clear of
// kEnd. A larger value would not fit in the byte.
constexpr int kPairNudge = 4;
// Both sides start from these two values, so a first step of 0.02 s and 20 ms already counts as
// unchanged.
constexpr float kFirstDt = 0.02f;
constexpr std::int64_t kFirstAdvance = 20;

const std::uint32_t* crcTable() {
  static std::uint32_t table[256];
  static bool built = false;
  if (!built) {
    crc32Table(table);
    built = true;
  }
  return table;
}

// Maps small numbers of either sign to small unsigned ones (0, -1, 1, -2 become 0, 1, 2, 3), so
// that a small negative difference also fits in a short varint.
std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Seven bits per byte, lowest first, with bit 7 set while more follow: 300 becomes 0xAC 0x02.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
void putSigned(std::string& out, std::int64_t v) { putVarint(out, zigzag(v)); }
template <typename T>
void putFixed(std::string& out, T v) {
  // The bytes go out in the machine's own order, and In::fixed copies them back the same way. The
  // type at the call decides the width, so it must match the type the reader asks for.
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof v);
  out.append(reinterpret_cast<const char*>(b), sizeof b);
}

// Bounds-checked reading; the first problem sticks and every later read yields zeros.
struct In {
  std::string_view bytes;
  std::size_t at = 0;
  std::string problem;

  // Keeps the first reason, since later ones would only be consequences of it. Returns false so
  // that a caller can fail and return in one statement.
  bool fail(const std::string& why) {
    if (problem.empty()) problem = why;
    return false;
  }
  bool ok() const { return problem.empty(); }
  std::uint8_t byte() {
    if (!ok()) return 0;
    if (at >= bytes.size()) return fail("it ends too early"), 0;
    return static_cast<std::uint8_t>(bytes[at++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    // Ten bytes at most, which is enough for 64 bits; a tenth byte that still announces another is
    // an error.
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = byte();
      if (!ok()) return 0;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return fail("a number in it is too long"), 0;
  }
  std::int64_t signedVarint() { return unzigzag(varint()); }
  template <typename T>
  T fixed() {
    T v{};
    if (!ok()) return v;
    // `at` does not pass the size, so this subtraction cannot wrap, whereas at + sizeof(T)
    // compared with the size would need its own check.
    if (bytes.size() - at < sizeof(T)) return fail("it ends too early"), v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
};

// Clock arithmetic on values from a file: a sum that would overflow is a damaged file, not undefined behaviour.
bool addClock(std::int64_t a, std::int64_t b, std::int64_t& out) { return !__builtin_add_overflow(a, b, &out); }

// Writes pairs of run lengths, unchanged then changed, with the changed bytes as XOR against
// `before`. If only bytes 10 and 11 differ, that is 10, 2, two XOR bytes, then the length of the
// unchanged rest and 0. Equal records take a single pair.
void putOptionsRuns(std::string& out, const Options& before, const Options& now) {
  const auto* a = reinterpret_cast<const unsigned char*>(&before);
  const auto* b = reinterpret_cast<const unsigned char*>(&now);
  std::size_t i = 0;
  while (i < kOptionsFileSize) {
    std::size_t same = 0;
    while (i + same < kOptionsFileSize && a[i + same] == b[i + same]) ++same;
    std::size_t changed = 0;
    while (i + same + changed < kOptionsFileSize && a[i + same + changed] != b[i + same + changed]) ++changed;
    putVarint(out, same);
    putVarint(out, changed);
    for (std::size_t k = 0; k < changed; ++k) out.push_back(static_cast<char>(a[i + same + k] ^ b[i + same + k]));
    i += same + changed;
  }
}

// `options` must come in holding the same record the writer used as `before`, because the bytes
// are XORed onto it in place.
bool readOptionsRuns(In& in, Options& options) {
  auto* b = reinterpret_cast<unsigned char*>(&options);
  std::size_t i = 0;
  while (i < kOptionsFileSize && in.ok()) {
    const std::uint64_t same = in.varint();
    const std::uint64_t changed = in.varint();
    if (!in.ok()) return false;
    // `same` is tested first so that the second subtraction cannot wrap on a huge length. A pair
    // of two zeros would make no progress and keep the loop going forever, so it counts as damage.
    if (same > kOptionsFileSize - i || changed > kOptionsFileSize - i - same || same + changed == 0)
      return in.fail("its options record is damaged");
    i += same;
    for (std::uint64_t k = 0; k < changed; ++k) b[i++] ^= in.byte();
  }
  return in.ok();
}

// An upper bound is enough in these two tests, as the values come from masked bits and cannot be
// negative.
bool validMouseType(int t) { return t <= static_cast<int>(MouseEventType::ButtonUp); }
bool validButton(int b) { return b <= static_cast<int>(MouseButton::WheelDown); }
}  // namespace

// What both ends remember from the steps and items before, so that each is written as a small difference.
struct ReplayWriter::Context {
  float dt = kFirstDt;
  std::int64_t clock = 0;
  // How far the clock moved in the step before. Quiet steps repeat it, and a nudge is the change
  // against it.
  std::int64_t advance = kFirstAdvance;
  // Ticks minus clock; it needs writing again only when the two clocks drift apart.
  std::int64_t tickOffset = 0;
  // The clock of the last timed item, or of the last finished step when no item has come since.
  std::int64_t itemClock = 0;
  MediaEvent event{};
  MousePointer pointer;
  // The last cell a pointer item had. It outlives items without a cell, so a pointer that comes
  // back is still written as a move from here.
  GridPoint cell;
  Options options{};
  std::int32_t motionX = 0, motionY = 0;  // of the last mouse motion event
  std::int32_t eventX = 0, eventY = 0;    // where the last mouse motion or button event happened
};

namespace {
using Ctx = ReplayWriter::Context;

// A cell as its move from the cell before: one byte (zigzag column | zigzag row << 3) for a step of up to 3 cells
// each way, otherwise 0x40 and both as zigzag varints.
void putCell(std::string& out, Ctx& c, const GridPoint& g) {
  const std::int64_t dc = static_cast<std::int64_t>(g.column) - c.cell.column;
  const std::int64_t dr = static_cast<std::int64_t>(g.row) - c.cell.row;
  // Three bits of zigzag hold -4 to 3. One column right and two rows back give 2 and 3, so the
  // byte is 2 | 3 << 3 = 0x1A. The largest such byte is 0x3F, which leaves 0x40 free to mark the
  // long form.
  if (zigzag(dc) < 8 && zigzag(dr) < 8) {
    out.push_back(static_cast<char>(zigzag(dc) | zigzag(dr) << 3));
  } else {
    out.push_back(static_cast<char>(0x40));
    putSigned(out, dc);
    putSigned(out, dr);
  }
  c.cell = g;
}

// The pointer after its head byte: x and y against the pointer before unless `xyKnown` (the head said where they
// are), then the cell when it has one.
void putPointer(std::string& out, Ctx& c, const MousePointer& p, bool xyKnown) {
  if (!xyKnown) {
    putSigned(out, static_cast<std::int64_t>(p.x) - c.pointer.x);
    putSigned(out, static_cast<std::int64_t>(p.y) - c.pointer.y);
  }
  if (p.cell) putCell(out, c, *p.cell);
  c.pointer = p;
}

std::int32_t readCoordinate(In& in, std::int32_t before) {
  const std::int64_t v = static_cast<std::int64_t>(before) + in.signedVarint();
  // The sum is made in 64 bits and tested before it is narrowed to the 32-bit coordinate.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return in.fail("a pointer position in it is out of range"), 0;
  return static_cast<std::int32_t>(v);
}

// `x`, `y`: where the head byte said the pointer is; otherwise read against the pointer before.
bool readPointer(In& in, Ctx& c, bool hasCell, const std::optional<std::pair<std::int32_t, std::int32_t>>& xy,
                 MousePointer& p) {
  if (xy) {
    p.x = xy->first;
    p.y = xy->second;
  } else {
    p.x = readCoordinate(in, c.pointer.x);
    p.y = readCoordinate(in, c.pointer.y);
  }
  p.cell.reset();
  if (hasCell) {
    GridPoint g;
    const std::uint8_t b = in.byte();
    if (b & 0x80) return in.fail("a pointer position in it is damaged");
    if (b & 0x40) {
      // The long form carries nothing in its low six bits, so any bit there means damage.
      if (b != 0x40) return in.fail("a pointer position in it is damaged");
      g.column = readCoordinate(in, c.cell.column);
      g.row = readCoordinate(in, c.cell.row);
    } else {
      g.column = static_cast<std::int32_t>(c.cell.column + unzigzag(b & 7));
      g.row = static_cast<std::int32_t>(c.cell.row + unzigzag((b >> 3) & 7));
    }
    p.cell = g;
    c.cell = g;
  }
  c.pointer = p;
  return in.ok();
}

// Where a mouse motion or button event happened, for the mouse item that usually follows it.
void noteEventPlace(Ctx& c, const MediaEvent& e) {
  if (e.type == media_event::MouseMotion) {
    c.eventX = c.motionX = e.motion.x;
    c.eventY = c.motionY = e.motion.y;
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    // motionX and motionY stay as they are: a kMotion item is measured from the last motion, not
    // from a click in between.
    c.eventX = e.button.x;
    c.eventY = e.button.y;
  }
}

// A mouse motion event whose bytes past its record are zero: written as its move (the wire kind kMotion).
bool plainMotion(const MediaEvent& e) {
  if (e.type != media_event::MouseMotion || e.motion.pad != 0) return false;
  // The short form does not carry these bytes, and the reader rebuilds the event from an empty
  // one. An event with anything in them must take the full form to come back unchanged.
  for (std::size_t i = sizeof(MouseMotionRecord); i < sizeof(MediaEvent); ++i)
    if (e.bytes[i] != 0) return false;
  return true;
}
// Shares the leading byte with ReplayItem::Kind, so this value and kButton must not equal a Kind
// that is in use.
constexpr std::uint8_t kMotion = 6;

// A mouse button event of the first mouse whose state says what its type says and whose other bytes are zero:
// written as the wire kind kButton.
bool plainButton(const MediaEvent& e) {
  const bool down = e.type == media_event::MouseButtonDown;
  if (!down && e.type != media_event::MouseButtonUp) return false;
  const MouseButtonRecord& b = e.button;
  // The single byte of a kButton item has three bits for the button and one for pressed, and none
  // for the mouse index or a state that disagrees with the type.
  if (b.which != 0 || b.button > 7 || b.state != (down ? 1 : 0)) return false;
  for (std::size_t i = sizeof(MouseButtonRecord); i < sizeof(MediaEvent); ++i)
    if (e.bytes[i] != 0) return false;
  return true;
}
constexpr std::uint8_t kButton = 7;

void putItemClock(std::string& out, Ctx& c, std::int64_t clock) {
  putSigned(out, clock - c.itemClock);
  c.itemClock = clock;
}
std::int64_t readItemClock(In& in, Ctx& c) {
  std::int64_t clock = 0;
  if (!addClock(c.itemClock, in.signedVarint(), clock)) in.fail("a clock value in it is out of range");
  c.itemClock = clock;
  return clock;
}

// The rest of a kMotion item after its clock: a byte (bit 0: the relative move is the move from the motion before;
// bit 1: mouse index and held buttons follow), the move in x and y, then the relative move when it is not the same.
void putMotion(std::string& out, const Ctx& c, const MouseMotionRecord& m) {
  const std::int64_t dx = static_cast<std::int64_t>(m.x) - c.motionX, dy = static_cast<std::int64_t>(m.y) - c.motionY;
  const MouseMotionRecord& before = c.event.motion;
  // Usually the relative move equals the change in position and is left out. From (100, 50) to
  // (103, 49) with the same mouse and buttons, the item's rest is 1, 6, 1: the flag byte and the
  // two zigzag moves.
  const bool sameRel = m.xrel == dx && m.yrel == dy;
  // Compared with the event before, so putItem must replace c.event only after this function has
  // run.
  const bool sameState = c.event.type == media_event::MouseMotion && m.which == before.which && m.state == before.state;
  out.push_back(static_cast<char>((sameRel ? 1 : 0) | (sameState ? 0 : 2)));
  if (!sameState) {
    out.push_back(static_cast<char>(m.which));
    out.push_back(static_cast<char>(m.state));
  }
  putSigned(out, dx);
  putSigned(out, dy);
  if (!sameRel) {
    putSigned(out, m.xrel);
    putSigned(out, m.yrel);
  }
}

// The rest of a kButton item after its clock: a byte (button | pressed << 3 | at << 4, with `at`: where the pointer
// is), then unless `at` x and y against the pointer.
void putButton(std::string& out, const Ctx& c, const MouseButtonRecord& b) {
  const bool at = b.x == c.pointer.x && b.y == c.pointer.y;
  // Button 1 pressed where the pointer is gives 1 | 8 | 16 = 0x19, and no coordinates follow.
  out.push_back(static_cast<char>(b.button | (b.type == media_event::MouseButtonDown ? 8 : 0) | (at ? 16 : 0)));
  if (!at) {
    putSigned(out, static_cast<std::int64_t>(b.x) - c.pointer.x);
    putSigned(out, static_cast<std::int64_t>(b.y) - c.pointer.y);
  }
}

void putItem(std::string& out, Ctx& c, const ReplayItem& item) {
  if (item.kind == ReplayItem::Kind::Event && (plainMotion(item.event) || plainButton(item.event))) {
    const bool motion = item.event.type == media_event::MouseMotion;
    out.push_back(static_cast<char>(motion ? kMotion : kButton));
    putItemClock(out, c, item.clockMs);
    if (motion)
      putMotion(out, c, item.event.motion);
    else
      putButton(out, c, item.event.button);
    // The short forms update the context just as the full form does, because the next full event
    // is written as its difference from this one.
    c.event = item.event;
    noteEventPlace(c, item.event);
    return;
  }
  out.push_back(static_cast<char>(item.kind));
  switch (item.kind) {
    case ReplayItem::Kind::Event: {
      putItemClock(out, c, item.clockMs);
      // One bit for each byte of the event that changed, so a MediaEvent may have at most 32
      // bytes.
      std::uint32_t mask = 0;
      for (std::size_t i = 0; i < sizeof(MediaEvent); ++i)
        if (item.event.bytes[i] != c.event.bytes[i]) mask |= 1u << i;
      putVarint(out, mask);
      for (std::size_t i = 0; i < sizeof(MediaEvent); ++i)
        if (mask & (1u << i)) out.push_back(static_cast<char>(item.event.bytes[i]));
      c.event = item.event;
      noteEventPlace(c, item.event);
      break;
    }
    case ReplayItem::Kind::Mouse:
    case ReplayItem::Kind::Pointer: {
      // Bit 7 of the head: a mouse event where the last mouse event happened, a pointer where it was.
      const MouseEvent& m = item.mouse;
      // Bits 0-1 hold the mouse event type, 2-4 the button, 5 the left button held, and 6 says
      // that a cell follows. A Pointer item uses only bits 6 and 7.
      std::uint8_t head = m.pointer.cell ? 0x40 : 0;
      bool xyKnown = false;
      if (item.kind == ReplayItem::Kind::Mouse) {
        head |= static_cast<std::uint8_t>(static_cast<int>(m.type) | static_cast<int>(m.button) << 2 |
                                          (m.leftHeld ? 0x20 : 0));
        xyKnown = m.pointer.x == c.eventX && m.pointer.y == c.eventY;
      } else {
        xyKnown = m.pointer.x == c.pointer.x && m.pointer.y == c.pointer.y;
      }
      if (xyKnown) head |= 0x80;
      out.push_back(static_cast<char>(head));
      putPointer(out, c, m.pointer, xyKnown);
      break;
    }
    case ReplayItem::Kind::Action:
      putItemClock(out, c, item.clockMs);
      // Bits 0-3 hold the action, 4-5 the player and 6 the press, so there is room for 16 actions
      // and players 0 to 3. Action 2 pressed by player 1 is 0x52.
      out.push_back(static_cast<char>(static_cast<int>(item.action) | (item.player & 3) << 4 | (item.press ? 0x40 : 0)));
      break;
    case ReplayItem::Kind::Command:
      putItemClock(out, c, item.clockMs);
      out.push_back(static_cast<char>(item.command));
      break;
    case ReplayItem::Kind::Options:
      // The first change in a game is written against the header's options, later ones against the
      // change before.
      putOptionsRuns(out, c.options, *item.options);
      c.options = *item.options;
      break;
    case ReplayItem::Kind::Count:
      break;
  }
}

// The rest of a kMotion item after its clock, into `e`; false when it is damaged.
bool readMotion(In& in, const Ctx& c, MediaEvent& e) {
  const std::uint8_t head = in.byte();
  if (head & ~3) return in.fail("a mouse motion in it is damaged");
  e.motion.type = media_event::MouseMotion;
  // When bit 1 is clear, the writer found the previous event to be a motion with the same mouse
  // and buttons, so both values are taken from it.
  e.motion.which = c.event.type == media_event::MouseMotion ? c.event.motion.which : 0;
  e.motion.state = c.event.type == media_event::MouseMotion ? c.event.motion.state : 0;
  if (head & 2) {
    e.motion.which = in.byte();
    e.motion.state = in.byte();
  }
  const std::int64_t dx = in.signedVarint(), dy = in.signedVarint();
  const std::int64_t x = c.motionX + dx, y = c.motionY + dy;
  std::int64_t xrel = dx, yrel = dy;
  if (!(head & 1)) {
    xrel = in.signedVarint();
    yrel = in.signedVarint();
  }
  auto fits = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; };
  // Tested before the casts below, which would otherwise wrap: positions are unsigned 16-bit
  // values, relative moves signed ones.
  if (!fits(x, 0, 0xFFFF) || !fits(y, 0, 0xFFFF) || !fits(xrel, -32768, 32767) || !fits(yrel, -32768, 32767))
    return in.fail("a mouse motion in it is out of range");
  e.motion.x = static_cast<std::uint16_t>(x);
  e.motion.y = static_cast<std::uint16_t>(y);
  e.motion.xrel = static_cast<std::int16_t>(xrel);
  e.motion.yrel = static_cast<std::int16_t>(yrel);
  return true;
}

// The rest of a kButton item after its clock, into `e`; false when it is damaged.
bool readButton(In& in, const Ctx& c, MediaEvent& e) {
  const std::uint8_t head = in.byte();
  if (head & 0xE0) return in.fail("a mouse button in it is damaged");
  const bool down = (head & 8) != 0;
  e.button.type = down ? media_event::MouseButtonDown : media_event::MouseButtonUp;
  e.button.button = head & 7;
  // Derived from the type, which is why plainButton accepts only events where the two agree.
  e.button.state = down ? 1 : 0;
  std::int64_t x = c.pointer.x, y = c.pointer.y;
  if (!(head & 16)) {
    x += in.signedVarint();
    y += in.signedVarint();
  }
  if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF) return in.fail("a mouse button in it is out of range");
  e.button.x = static_cast<std::uint16_t>(x);
  e.button.y = static_cast<std::uint16_t>(y);
  return true;
}

// The counterpart of putItem: it must read the fields and update the context in the same order, or
// every later difference is applied to the wrong base.
bool readItem(In& in, Ctx& c, ReplayItem& item) {
  const std::uint8_t kind = in.byte();
  if (!in.ok()) return false;
  // These two wire kinds have no Kind of their own, so they are handled before the test against
  // Count. They come back as ordinary Event items.
  if (kind == kMotion || kind == kButton) {
    item = ReplayItem{};
    item.kind = ReplayItem::Kind::Event;
    item.clockMs = readItemClock(in, c);
    MediaEvent e{};
    if (!(kind == kMotion ? readMotion(in, c, e) : readButton(in, c, e))) return false;
    item.event = e;
    c.event = e;
    noteEventPlace(c, e);
    return in.ok();
  }
  if (kind >= static_cast<std::uint8_t>(ReplayItem::Kind::Count)) return in.fail("it holds an unknown kind of input");
  item = ReplayItem{};
  item.kind = static_cast<ReplayItem::Kind>(kind);
  switch (item.kind) {
    case ReplayItem::Kind::Event: {
      item.clockMs = readItemClock(in, c);
      const std::uint64_t mask = in.varint();
      // A bit beyond the event's last byte has nothing to refer to.
      if (mask >> sizeof(MediaEvent)) return in.fail("an event in it is damaged");
      item.event = c.event;
      for (std::size_t i = 0; i < sizeof(MediaEvent); ++i)
        if (mask & (1ull << i)) item.event.bytes[i] = in.byte();
      c.event = item.event;
      noteEventPlace(c, item.event);
      break;
    }
    case ReplayItem::Kind::Mouse:
    case ReplayItem::Kind::Pointer: {
      const std::uint8_t head = in.byte();
      std::optional<std::pair<std::int32_t, std::int32_t>> xy;
      if (item.kind == ReplayItem::Kind::Mouse) {
        const int type = head & 3, button = (head >> 2) & 7;
        // Two and three masked bits can hold numbers the enums do not have, so they are tested
        // before the casts.
        if (!validMouseType(type) || !validButton(button)) return in.fail("a mouse event in it is damaged");
        item.mouse.type = static_cast<MouseEventType>(type);
        item.mouse.button = static_cast<MouseButton>(button);
        item.mouse.leftHeld = (head & 0x20) != 0;
        if (head & 0x80) xy.emplace(c.eventX, c.eventY);
      } else {
        if (head & ~0xC0) return in.fail("a pointer position in it is damaged");
        if (head & 0x80) xy.emplace(c.pointer.x, c.pointer.y);
      }
      // The result can be ignored here, as a failure sticks in `in` and the final in.ok() reports
      // it.
      readPointer(in, c, (head & 0x40) != 0, xy, item.mouse.pointer);
      break;
    }
    case ReplayItem::Kind::Action: {
      item.clockMs = readItemClock(in, c);
      const std::uint8_t b = in.byte();
      if ((b & 0x0F) >= kGameActionCount || (b & 0x80)) return in.fail("a game action in it is damaged");
      item.action = static_cast<GameAction>(b & 0x0F);
      item.player = (b >> 4) & 3;
      item.press = (b & 0x40) != 0;
      break;
    }
    case ReplayItem::Kind::Command: {
      item.clockMs = readItemClock(in, c);
      const std::uint8_t b = in.byte();
      if (b >= static_cast<std::uint8_t>(SessionCommand::Count)) return in.fail("a menu command in it is damaged");
      item.command = static_cast<SessionCommand>(b);
      break;
    }
    case ReplayItem::Kind::Options: {
      if (!readOptionsRuns(in, c.options)) return false;
      // The item gets its own copy, because c.options goes on changing with later option items.
      item.options = std::make_shared<const Options>(c.options);
      break;
    }
    case ReplayItem::Kind::Count:
      break;
  }
  return in.ok();
}
}  // namespace

// Seeds the context from the header exactly as ReplayReader::rewind does; the two must stay alike.
// The step count starts at zero whatever the caller's header says, and endStep counts it up.
ReplayWriter::ReplayWriter(const ReplayHeader& header) : _header(header), _context(std::make_shared<Context>()) {
  _header.formatVersion = kReplayFormatVersion;
  _header.stepCount = 0;
  _context->clock = header.startClock;
  _context->itemClock = header.startClock;
  _context->tickOffset = header.startTicks - header.startClock;
  _context->options = header.options;
}

// Encodes the item at once, since the context must follow the order of arrival. The bytes wait in
// _items until endStep knows the count that has to stand before them.
void ReplayWriter::add(const ReplayItem& item) {
  putItem(_items, *_context, item);
  ++_itemCount;
}

// Writes out the quiet steps still held back; 130 of them become 0x3F, 0x3F, 0x01. A run and a
// held nudge are never pending together, because endStep writes the run before it holds a nudge.
void ReplayWriter::flushQuietRun() {
  while (_quietRun > 0) {
    const std::uint32_t n = std::min<std::uint32_t>(_quietRun, 64);
    _body.push_back(static_cast<char>(n - 1));
    _quietRun -= n;
  }
  if (_nudgeHeld) {
    _body.push_back(static_cast<char>(0x60 + _heldNudge));
    _nudgeHeld = false;
  }
}

void ReplayWriter::endStep(float dt, std::int64_t clockMs, std::int64_t ticksMs) {
  Context& c = *_context;
  ++_header.stepCount;
  const std::int64_t advance = clockMs - c.clock;
  const std::int64_t tickOffset = ticksMs - clockMs;
  // Compares the bits rather than the values, so the replay gets back exactly the same float.
  const bool sameDt = std::memcmp(&dt, &c.dt, sizeof dt) == 0;
  const bool quiet = _itemCount == 0 && sameDt && tickOffset == c.tickOffset;
  const std::int64_t nudge = advance - c.advance;
  const bool small = nudge >= -kPairNudge && nudge <= kPairNudge;
  // Advances of 20, 21 and 20 ms give nudges of +1 and -1. The second completes the pair as 0xA0 +
  // (1 + 4) * 9 + (-1 + 4) = 0xD0.
  if (quiet && _nudgeHeld && small) {
    // Two quiet steps with small clock nudges (frames and steps at different rates) share one byte.
    _body.push_back(static_cast<char>(kPair + (_heldNudge + kPairNudge) * (2 * kPairNudge + 1) + nudge + kPairNudge));
    _nudgeHeld = false;
  } else if (quiet && nudge == 0) {
    ++_quietRun;
  } else if (quiet && small) {
    // The run came before this step, so it has to be written before the nudge is held back.
    flushQuietRun();
    _nudgeHeld = true;
    _heldNudge = static_cast<int>(nudge);
  } else {
    flushQuietRun();
    // Nudges of -4 to 4 were dealt with above, so what arrives here is -32 to -5 or 5 to 31, which
    // still fits in one byte around 0x60.
    if (quiet && nudge >= -32 && nudge < 32) {
      _body.push_back(static_cast<char>(0x60 + nudge));
    } else {
      // Bit 0: a new dt follows; bit 1: the item count follows as a varint; bit 2: a new tick
      // offset follows; bits 3-4: a count of up to 3. Two items with nothing else changed give
      // 0x90. The fields after it must keep the order in which ReplayReader::next reads them.
      std::uint8_t flags = 0;
      if (!sameDt) flags |= 1;
      if (_itemCount > 3) flags |= 2;
      if (tickOffset != c.tickOffset) flags |= 4;
      if (_itemCount <= 3) flags |= static_cast<std::uint8_t>(_itemCount << 3);
      _body.push_back(static_cast<char>(kFull | flags));
      if (flags & 1) putFixed(_body, dt);
      if (flags & 2) putVarint(_body, _itemCount);
      if (flags & 4) putSigned(_body, tickOffset);
      // A full step stores the advance itself, not its change against the step before.
      putSigned(_body, advance);
      _body += _items;
    }
  }
  _items.clear();
  _itemCount = 0;
  c.dt = dt;
  c.advance = advance;
  c.clock = clockMs;
  // The next step's items are timed from this step's clock; next() sets the same base after each
  // step.
  c.itemClock = clockMs;
  c.tickOffset = tickOffset;
}

std::string ReplayWriter::finish() {
  // Steps may still be held back as a run or half a pair, and they belong before the end mark.
  flushQuietRun();
  std::string rest;
  putFixed(rest, _header.rulesVersion);
  // The length goes into one byte, so a longer id is cut.
  const std::string build = _header.buildId.substr(0, 255);
  rest.push_back(static_cast<char>(build.size()));
  rest += build;
  putFixed(rest, _header.randomState);
  putFixed(rest, _header.style);
  putFixed(rest, _header.level);
  putFixed(rest, _header.startClock);
  putFixed(rest, _header.startTicks);
  putFixed(rest, _header.stepCount);
  // open() starts from defaultOptions() as well, so the defaults are in effect part of the format:
  // with other defaults the same bytes give other options.
  putOptionsRuns(rest, defaultOptions(), _header.options);
  rest += _body;
  rest.push_back(static_cast<char>(kEnd));
  std::string file(kMagic, sizeof kMagic);
  putFixed(file, kReplayFormatVersion);
  putFixed(file, crc32(rest.size(), rest.data(), crcTable()));
  return file + rest;
}

// Where the reader stands in the steps: the byte position, what the steps and items before left behind, and the
// rest of a run of steps that took nothing.
struct ReplayReader::Cursor {
  In in;
  Context context;
  std::uint32_t quietLeft = 0;
  bool nudgeHeld = false;  // the second step of a pair is still to come
  int heldNudge = 0;
  std::uint32_t stepsRead = 0;
  bool ended = false;
};

void ReplayReader::rewind() {
  _cursor = std::make_shared<Cursor>();
  // The cursor views _bytes without copying, so _bytes must not change while the cursor is in use.
  _cursor->in = In{_bytes, _bodyStart};
  Context& c = _cursor->context;
  c.clock = _header.startClock;
  c.itemClock = _header.startClock;
  c.tickOffset = _header.startTicks - _header.startClock;
  c.options = _header.options;
}

std::string ReplayReader::open(std::string_view bytes) {
  _bytes.assign(bytes);
  _header = ReplayHeader{};
  _problem.clear();
  _cursor.reset();
  In in{_bytes};
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return _problem = "it is not a replay of this game";
  in.at = sizeof kMagic;
  _header.formatVersion = in.fixed<std::uint16_t>();
  if (!in.ok()) return _problem = "it is cut short";
  // The version is tested before the check value, so that a file with another layout is reported
  // by its version and not as damaged.
  if (_header.formatVersion > kReplayFormatVersion)
    return _problem = "it was written by a newer version of the game (replay format " +
                      std::to_string(_header.formatVersion) + ", this game reads up to " +
                      std::to_string(kReplayFormatVersion) + ")";
  if (_header.formatVersion == 0) return _problem = "its format version is damaged";
  if (_header.formatVersion < kReplayFormatVersion)
    return _problem = "it was written by an older version of the game (replay format " +
                      std::to_string(_header.formatVersion) + ", this game reads " +
                      std::to_string(kReplayFormatVersion) + ")";
  const auto crc = in.fixed<std::uint32_t>();
  if (!in.ok()) return _problem = "it is cut short";
  // Both fixed reads above succeeded, so there are at least kCrcEnd bytes and the subtraction
  // cannot wrap.
  if (crc32(_bytes.size() - kCrcEnd, _bytes.data() + kCrcEnd, crcTable()) != crc)
    return _problem = "it is damaged or cut short (its check value does not match)";
  _header.rulesVersion = in.fixed<std::uint32_t>();
  // The file holds input and not positions, so it only leads to the same game under exactly the
  // same rules.
  if (in.ok() && _header.rulesVersion != kGameRulesVersion)
    return _problem = "it was recorded under other game rules (version " + std::to_string(_header.rulesVersion) +
                      ", this game plays version " + std::to_string(kGameRulesVersion) + ")";
  const std::uint8_t buildLength = in.byte();
  for (int i = 0; i < buildLength && in.ok(); ++i) _header.buildId.push_back(static_cast<char>(in.byte()));
  _header.randomState = in.fixed<std::uint32_t>();
  _header.style = in.fixed<std::int32_t>();
  _header.level = in.fixed<std::int32_t>();
  _header.startClock = in.fixed<std::int64_t>();
  _header.startTicks = in.fixed<std::int64_t>();
  _header.stepCount = in.fixed<std::uint32_t>();
  if (in.ok() && _header.stepCount > kMaxReplaySteps) return _problem = "it says it holds more steps than a replay can";
  _header.options = defaultOptions();
  readOptionsRuns(in, _header.options);
  if (!in.ok()) return _problem = "its header is damaged (" + in.problem + ")";
  std::int64_t offset = 0;
  // rewind() computes this same difference without a check, so it has to be known to fit before
  // the call.
  if (__builtin_sub_overflow(_header.startTicks, _header.startClock, &offset))
    return _problem = "its header is damaged (a clock value is out of range)";
  _bodyStart = in.at;
  // Every step is read once here, so that playing it cannot fail half-way.
  rewind();
  ReplayStep step;
  while (next(step)) {
  }
  if (!_problem.empty()) return _problem;
  // The trial read has used up the cursor, so playing starts again from the first step.
  rewind();
  return {};
}

// Fills `step` with the next step. False means either the regular end or an error; _problem is
// empty in the first case and holds the reason in the second, and further calls keep returning
// false.
bool ReplayReader::next(ReplayStep& step) {
  if (!_cursor || _cursor->ended || !_problem.empty()) return false;
  Cursor& cur = *_cursor;
  In& in = cur.in;
  Context& c = cur.context;
  auto fail = [&](const std::string& why) {
    _problem = "step " + std::to_string(cur.stepsRead + 1) + ": " + why;
    cur.ended = true;
    return false;
  };
  step.items.clear();
  // A held nudge or the rest of a run belongs to a byte already read, so both are used up before
  // the next one is taken.
  if (cur.nudgeHeld) {
    c.advance += cur.heldNudge;
    cur.nudgeHeld = false;
  } else if (cur.quietLeft > 0) {
    --cur.quietLeft;
  } else {
    const std::uint8_t lead = in.byte();
    if (!in.ok()) return fail(in.problem);
    if (lead == kEnd) {
      cur.ended = true;
      // The end mark must be the last byte, and the header's step count must have been reached
      // exactly.
      if (in.at != _bytes.size()) _problem = "it has bytes after its end";
      else if (cur.stepsRead != _header.stepCount) _problem = "it holds fewer steps than its header says";
      return false;
    }
    if (lead < 0x40) {
      // The byte is the run length minus one and this call plays the first step, so 0x3F leaves 63
      // more.
      cur.quietLeft = lead;
    } else if (lead < 0x80) {
      c.advance += lead - 0x60;
    } else if (lead < 0xA0) {
      if (lead & 1) {
        c.dt = in.fixed<float>();
        if (!std::isfinite(c.dt) || c.dt <= 0.0f || c.dt > 1.0f) return fail("its time step is damaged");
      }
      std::uint64_t items = (lead >> 3) & 3;
      if (lead & 2) {
        items = in.varint();
        // The writer counts up to 3 items in the lead byte and leaves those bits clear when the
        // count stands apart, so anything else is damage.
        if (items <= 3 || items > kMaxReplayItemsPerStep || (lead & 0x18)) return fail("its count of inputs is damaged");
      }
      if (lead & 4) c.tickOffset = in.signedVarint();
      c.advance = in.signedVarint();
      for (std::uint64_t i = 0; i < items && in.ok(); ++i) {
        step.items.emplace_back();
        readItem(in, c, step.items.back());
      }
      if (!in.ok()) return fail(in.problem);
    } else if (lead <= kPair + (2 * kPairNudge + 1) * (2 * kPairNudge + 1) - 1) {
      const int code = lead - kPair;
      // The reverse of the pair code: 0xD0 gives 48, and 48 / 9 - 4 = 1 is this step's nudge while
      // 48 % 9 - 4 = -1 waits for the next call.
      c.advance += code / (2 * kPairNudge + 1) - kPairNudge;
      cur.nudgeHeld = true;
      cur.heldNudge = code % (2 * kPairNudge + 1) - kPairNudge;
    } else {
      return fail("it is damaged (an unknown step mark)");
    }
  }
  // Tested after the lead byte is read, so that the end mark is still accepted once the promised
  // number of steps has been played.
  if (cur.stepsRead >= _header.stepCount) return fail("it holds more steps than its header says");
  if (!addClock(c.clock, c.advance, c.clock) || !addClock(c.clock, c.tickOffset, step.ticksMs))
    return fail("a clock value in it is out of range");
  c.itemClock = c.clock;
  step.dt = c.dt;
  step.clockMs = c.clock;
  ++cur.stepsRead;
  return true;
}

std::string readReplayBytes(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // The size is only trusted when the query worked. The loop below applies the limit again, for a
  // file whose size is unknown or grows meanwhile.
  if (!ec && size > limit) return "it is larger than any replay (" + std::to_string(size) + " bytes)";
  // Cleared first, so that an error left by an earlier call is not given as the reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return errno != 0 ? std::generic_category().message(errno) : "it cannot be opened";
  bytes.clear();
  char buffer[65536];
  // The last block is usually short: read() then reports failure although gcount() bytes have
  // arrived, and these still have to be kept.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return "it is larger than any replay";
  }
  if (in.bad()) return "it cannot be read";
  return {};
}

// If the file cannot be read, the reader keeps what it held before. open() makes its own copy, so
// the local bytes may go afterwards.
std::string readReplayFile(const std::filesystem::path& path, ReplayReader& reader) {
  std::string bytes;
  if (std::string why = readReplayBytes(path, bytes); !why.empty()) return why;
  return reader.open(bytes);
}
