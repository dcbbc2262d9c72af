#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/game_input.h"
#include "stored/media_event.h"
#include "stored/options.h"
#include "tile/mouse_play.h"

// A replay: what the game runner took in one game, step by step, behind a header that makes the file
// self-checking. Played back through a runner with the same header, it reproduces the game exactly.
//
// File layout (little-endian):
//   "CLRP"                 magic
//   u16  format version    kReplayFormatVersion; another one (older or newer) is refused by name
//   u32  CRC-32            of every byte after this field
//   u32  rules version     kGameRulesVersion of the game that recorded it; another one is refused
//   u8 n, n bytes          build id (the program version that recorded it)
//   u32  random state      the game's random source when the game started
//   i32  style, i32 level  the game's parameters as chosen (the options below hold the preset already applied)
//   i64  start clock, i64 start ticks (ms)
//   u32  step count
//   options                the whole options record at the game's start, as runs against the defaults (below)
//   steps ...              then 0xFF
// A step is one lead byte:
//   0x00..0x3F  b+1 steps that took nothing, each with the dt, clock advance and tick offset of the step before
//   0x40..0x7F  one step that took nothing; its clock advance is the last one's + (b - 0x60)
//   0xA0..0xF0  two steps that took nothing; their clock advances are the last one's + n1, then that + n2, with
//               b - 0xA0 = (n1 + 4) * 9 + (n2 + 4)
//   0x80..0x9F  a full step: flags bit 0 dt follows (f32), bit 1 the count of items follows (varint, over 3),
//               otherwise bits 3-4 are the count (0..3), bit 2 the tick offset (ticks - clock) follows (zigzag
//               varint); then the clock advance (zigzag varint), then the items
// An item is a kind byte and its data; clocks are zigzag varints against the previous clock written, positions
// zigzag varints against the ones before:
//   0 event    clock, a varint mask of the bytes that differ from the previous event (bit i: byte i), those bytes
//   6 motion   a mouse motion event: clock, a byte (bit 0: its relative move is its move from the motion before;
//              bit 1: mouse index and held buttons follow as bytes), its move in x and y, then (bit 0 clear) its
//              relative move in x and y
//   7 button   a button event of the first mouse: clock, a byte (button | pressed << 3 | at << 4), then x and y
//              against the pointer unless `at` (where the pointer is)
//   1 mouse    a byte (type | button << 2 | leftHeld << 5 | cell << 6 | at << 7), pointer x and y unless `at` (then
//              they are where the last mouse motion or button event happened), then the cell
//   2 pointer  a byte (cell << 6 | same << 7), then x and y unless `same` (the pointer before's), then the cell
//   3 action   clock, a byte (action | player << 4 | press << 6)
//   4 command  clock, the command byte
//   5 options  the whole record as runs against the record before (an option changed during the game)
// A cell is one byte (zigzag column move | zigzag row move << 3) when both moves are within 3, otherwise 0x40 and
// both moves as zigzag varints.
// An options record is written as pairs (varint run of unchanged bytes, varint count of changed bytes, their XOR
// with the old bytes) until all 7284 bytes are covered.
// Format 1 wrote every mouse event byte by byte and every pointer in full (about 180 bytes a second of mouse play).

constexpr std::uint16_t kReplayFormatVersion = 2;
constexpr std::uint32_t kMaxReplaySteps = 2'000'000;  // over 11 hours at 50 steps a second
constexpr std::uint32_t kMaxReplayItemsPerStep = 100'000;

struct ReplayHeader {
  std::uint16_t formatVersion = kReplayFormatVersion;
  std::uint32_t rulesVersion = 0;
  std::string buildId;
  std::uint32_t randomState = 1;
  std::int32_t style = 0;
  std::int32_t level = 0;
  std::int64_t startClock = 0;
  std::int64_t startTicks = 0;
  std::uint32_t stepCount = 0;
  Options options{};
};

struct ReplayItem {
  enum class Kind : std::uint8_t { Event, Mouse, Pointer, Action, Command, Options, Count };
  Kind kind = Kind::Event;
  std::int64_t clockMs = 0;  // event, action, command
  MediaEvent event{};
  MouseEvent mouse;  // mouse (its pointer also for a pointer item)
  std::uint8_t player = 0;
  GameAction action = GameAction::MoveLeft;
  bool press = false;
  SessionCommand command = SessionCommand::Resume;
  std::shared_ptr<const Options> options;  // options
};

struct ReplayStep {
  float dt = 0.02f;
  std::int64_t clockMs = 0;
  std::int64_t ticksMs = 0;
  std::vector<ReplayItem> items;  // taken before the step, in order
};

// Builds a replay file as the game goes.
class ReplayWriter {
 public:
  ReplayWriter(const ReplayHeader& header);
  void add(const ReplayItem& item);  // before the step it belongs to
  void endStep(float dt, std::int64_t clockMs, std::int64_t ticksMs);
  // The whole file, CRC included.
  std::string finish();
  std::uint32_t steps() const { return _header.stepCount; }

  struct Context;  // what the steps and items before left behind (shared with the reader)

 private:
  ReplayHeader _header;
  std::shared_ptr<Context> _context;
  std::string _body;    // the steps so far
  std::string _items;   // the items of the step to come
  std::uint32_t _itemCount = 0;
  std::uint32_t _quietRun = 0;  // steps that repeat the one before, not yet written
  bool _nudgeHeld = false;      // a quiet step with a small nudge, waiting for a second to share its byte
  int _heldNudge = 0;
  void flushQuietRun();
};

// Reads a replay file: open() checks the whole file (magic, format, CRC, rules, every step) and says what is
// wrong in words; next() then hands out the steps in order.
class ReplayReader {
 public:
  // "" when the file can be played; otherwise why not.
  std::string open(std::string_view bytes);
  const ReplayHeader& header() const { return _header; }
  // The next step; false after the last one.
  bool next(ReplayStep& step);

 private:
  using Context = ReplayWriter::Context;
  struct Cursor;
  std::shared_ptr<Cursor> _cursor;
  ReplayHeader _header;
  std::string _bytes;
  std::size_t _bodyStart = 0;
  std::string _problem;
  void rewind();
};

// Reads the replay file at `path` into `reader` and checks it: "" when it can be played, otherwise why not (a
// missing, unreadable or oversized file included).
constexpr std::uintmax_t kMaxReplayFileSize = 64u << 20;
std::string readReplayFile(const std::filesystem::path& path, ReplayReader& reader);
// Reads the file at `path` whole into `bytes` when it holds at most `limit` bytes: "" when read, otherwise why not.
std::string readReplayBytes(const std::filesystem::path& path, std::string& bytes,
                            std::uintmax_t limit = kMaxReplayFileSize);
