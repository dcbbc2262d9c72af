#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/replay.h"
#include "stored/game_action.h"
#include "stored/options.h"
#include "tile/game_statistics.h"

struct Arena;

// One scripted input: before step `step` (counted from 0), press or release `action` for `player`; a key pressed
// or let go, or the window losing the keyboard focus, as the window would deliver them (they take the game's input
// path, gameEvent, like the window's events); or a mouse gesture on a cell: a left click, a right click, or a left
// drag from (column, row) to (toColumn, row).
enum class SimInputKind { Action, Click, RightClick, Drag, Key, FocusLost };
struct SimInput {
  std::int64_t step = 0;
  bool press = true;
  GameAction action = GameAction::MoveLeft;
  int player = 0;
  SimInputKind kind = SimInputKind::Action;
  int column = 0, row = 0, toColumn = 0;
  std::uint32_t key = 0;  // key number (keys::)
};

// Reads "STEP press|release ACTION [PLAYER]", "STEP keydown|keyup KEY", "STEP focuslost" and
// "STEP click|rclick|drag COLUMN ROW [TO_COLUMN]" lines; ACTION is an enumerator name (MoveLeft ...) or its index,
// KEY a key name as the key configuration shows it ("left", "p", "escape", "left ctrl"), "#" starts a comment. A
// malformed line is reported with its number and its text (control bytes escaped) and skipped; reading stops at a
// line longer than kMaxSimInputLineLength, after kMaxSimInputs inputs or on a read error, so memory stays bounded
// whatever the input. `problems`, when given, counts what went wrong.
struct SimInputProblems {
  int badLines = 0;      // lines that could not be read
  bool stopped = false;  // reading stopped early (a line too long, too many inputs, a read error)
  bool any() const { return badLines > 0 || stopped; }
};
constexpr std::size_t kMaxSimInputLineLength = 4096;
constexpr std::size_t kMaxSimInputs = 1'000'000;
std::vector<SimInput> parseSimInput(std::istream& in, SimInputProblems* problems = nullptr);
// Text for a message: control bytes, DEL and bytes above 0x7F as \xNN, so a line cannot drive the terminal.
std::string escapeForMessage(std::string_view text);
// GameAction by enumerator name or index; false when unknown.
bool parseGameAction(const std::string& text, GameAction& out);

struct SimOptions {
  int style = -1;  // -1: the fresh-options parameters
  int level = 0;
  std::int64_t steps = 500000;
  std::vector<SimInput> inputs;
  bool dump = false;
  bool demo = false;                     // the computer plays every player, as behind the start menu
  std::string optionsPath;               // play with the options in this file (loaded as at start-up, never written)
  std::optional<Options> optionsRecord;  // or with this record, already loaded (takes precedence)
  // Play this replay instead (already opened without a problem): its options, its steps, then plain steps until
  // the closing animation has ended. The style, level, options and inputs above are not used.
  std::shared_ptr<ReplayReader> replay;
};

constexpr std::int64_t kMaxSimSteps = 500000;

struct SimResult {
  int style = 0;
  std::int64_t steps = 0;
  bool gameOver = false;
  int level = 0;
  GameStatistics stats;
  std::string json;  // the whole result object
  std::string dump;  // the final arena as text rows, top first
};

// The arena as text rows, top first: a block's colour as a digit or letter, '.' for an empty cell.
std::string dumpArena(const Arena& arena);

// Plays one game headless with the fixed 0.02 s step and a clock advancing 20 ms per step.
SimResult runSimulation(const SimOptions& options);
