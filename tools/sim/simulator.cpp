/*
 * Plays one game without a window, from a script or a replay, and returns its outcome as fields,
 * JSON and an optional picture of the arena. parseSimInput turns script text into inputs sorted by
 * step, and runSimulation hands each to the GameRunner just before the step it names. A run sets
 * the process-wide time step, random state and shape tables first, so two runs must not overlap in
 * one process.
 */
#include "simulator.h"

#include <algorithm>
#include <istream>
#include <sstream>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "input/game_runner.h"
#include "rules/game_styles.h"
#include "rules/session.h"
#include "s/log.h"
#include "s/random.h"
#include "settings/options_file.h"
#include "sim_events.h"
#include "stored/options.h"
#include "tile/demo_player.h"
#include "tile/gravity_gun.h"
#include "tile/mouse_play.h"
#include "tile/shapes.h"

namespace {
// The position of a name is its GameAction value, because parseGameAction casts the index. A new
// action needs its name at the same place here; a missing one would leave a null pointer in the
// table.
const char* const kActionNames[kGameActionCount] = {
    "MoveLeft",  "MoveRight",  "MoveDown",  "GravityDrop", "GravityGun", "Hold",     "RotateCw",    "RotateCcw",
    "RotateYCw", "RotateYCcw", "RotateXCw", "RotateXCcw",  "SonicDrop",  "HardDrop", "MoveFarLeft", "MoveFarRight",
};

// Writes the members without braces or a trailing comma, so the caller supplies both around them.
void appendStatsJson(std::ostringstream& js, const GameStatistics& s) {
  js << "\"startlevel\":" << s.startlevel << ",\"endlevel\":" << s.endlevel << ",\"score\":" << s.score
     << ",\"lines\":" << s.lines << ",\"pieces\":" << s.pieces << ",\"duration\":" << s.duration << ",\"combos\":[";
  for (int i = 0; i < 10; ++i) js << (i ? "," : "") << s.combos[i];
  js << "],\"silverSquares\":" << s.silverSquares << ",\"goldSquares\":" << s.goldSquares
     << ",\"bigGoldSquares\":" << s.bigGoldSquares;
}

// The mouse events of a scripted gesture, in order.
std::vector<MouseEvent> gestureEvents(const SimInput& in) {
  const MousePointer at{GridPoint{in.column, in.row}, 0, 0};
  const MouseButton button = in.kind == SimInputKind::RightClick ? MouseButton::Right : MouseButton::Left;
  std::vector<MouseEvent> events{{MouseEventType::ButtonDown, button, false, at}};
  MousePointer end = at;
  if (in.kind == SimInputKind::Drag) {
    // Only the column changes, so a drag stays in its row: "drag 2 5 7" presses at column 2, row
    // 5, then moves to and releases at column 7, row 5.
    end.cell->column = in.toColumn;
    events.push_back({MouseEventType::Motion, MouseButton::None, true, end});
  }
  events.push_back({MouseEventType::ButtonUp, button, false, end});
  return events;
}
// The event the window would deliver for a key or focus line.
MediaEvent windowEvent(const SimInput& in) {
  MediaEvent e{};
  if (in.kind == SimInputKind::FocusLost) {
    e.active = ActiveEventRecord{media_event::ActiveEvent, 0, media_event::AppInputFocus};
    return e;
  }
  e.key.type = in.press ? media_event::KeyDown : media_event::KeyUp;
  e.key.state = in.press ? media_event::Pressed : media_event::Released;
  e.key.keysym.sym = in.key;
  return e;
}
}  // namespace

// Prints the highest row first, so the floor, row 0, is the last line. An empty cell is '.',
// colour 10 is 'a', and a colour outside 0 to 35 is '?'.
std::string dumpArena(const Arena& a) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (int r = a.rows - 1; r >= 0; --r) {
    for (int c = 0; c < a.columns; ++c) {
      const Block* b = a.blockAt(a.cell(c, r));
      out += b ? (b->color >= 0 && b->color < 36 ? kDigits[b->color] : '?') : '.';
    }
    out += '\n';
  }
  return out;
}

// Takes an exact, case-sensitive name or the action's number, so "GravityDrop" and "3" give the
// same action. On failure `out` is left unchanged.
bool parseGameAction(const std::string& text, GameAction& out) {
  for (int i = 0; i < kGameActionCount; ++i) {
    if (text == kActionNames[i]) {
      out = static_cast<GameAction>(i);
      return true;
    }
  }
  // Testing for digits and length first means std::stoi below can neither throw nor see a sign.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      text.size() <= 2) {
    int v = std::stoi(text);
    if (v < kGameActionCount) {
      out = static_cast<GameAction>(v);
      return true;
    }
  }
  return false;
}

std::string escapeForMessage(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Plain char may be signed; without this conversion, bytes from 0x80 up would be negative and
    // index outside kHex. Byte 0x1b becomes \x1b: the high half is 1, the low half 11, which is
    // 'b'.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

enum class LineRead { Line, End, TooLong };

// One line without its break, at most `limit` characters; a longer one is not kept.
LineRead readBoundedLine(std::istream& in, std::string& line, std::size_t limit) {
  // Reads from the stream buffer directly so that memory stays bounded by `limit` however long the
  // line is. After TooLong the stream stands in the middle of that line.
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  while (true) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // A last line without a line break still counts as a line; End follows on the next call.
      return any ? LineRead::Line : LineRead::End;
    }
    any = true;
    if (c == '\n') return LineRead::Line;
    // Tested after the line break, so a line of exactly `limit` characters is accepted.
    if (line.size() == limit) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

// A malformed line is logged, counted and skipped, while a read error, an overlong line or too
// many inputs stops the parse. Whatever was read until then is still returned, so callers must
// look at `problems` to tell a partial result. Its bad-line count is added to, not reset.
std::vector<SimInput> parseSimInput(std::istream& in, SimInputProblems* problems) {
  SimInputProblems local;
  SimInputProblems& report = problems ? *problems : local;
  constexpr int kShownBadLines = 20;
  std::vector<SimInput> result;
  std::string line;
  int lineNo = 0;
  while (true) {
    LineRead read = LineRead::End;
    try {
      read = readBoundedLine(in, line, kMaxSimInputLineLength);
    } catch (const std::ios_base::failure&) {
      // Reading the buffer directly bypasses the stream's own exception handling, so a failure
      // thrown there is turned into the bad bit that the next test looks at.
      in.setstate(std::ios::badbit);
    }
    if (in.bad()) {
      logError("\ninput cannot be read after line ", lineNo);
      report.stopped = true;
      break;
    }
    if (read == LineRead::End) break;
    ++lineNo;
    if (read == LineRead::TooLong) {
      logError("\ninput line ", lineNo, " cannot be read: longer than ", kMaxSimInputLineLength,
               " characters; the rest of the input is not read");
      report.stopped = true;
      break;
    }
    // Tested once a further line has been read, so a script that ends exactly at the limit is
    // accepted.
    if (result.size() == kMaxSimInputs) {
      logError("\nmore than ", kMaxSimInputs, " inputs: the input is not read past line ", lineNo - 1);
      report.stopped = true;
      break;
    }
    const std::string original = line;
    line = line.substr(0, line.find('#'));
    std::istringstream ls(line);
    std::string stepText, verb, actionText, playerText, extra;
    if (!(ls >> stepText)) continue;  // blank or comment
    SimInput input;
    bool ok = static_cast<bool>(ls >> verb);
    if (ok && (verb == "keydown" || verb == "keyup")) {
      input.kind = SimInputKind::Key;
      input.press = verb == "keydown";
      std::string name;
      // The key name is the rest of the line because it may contain spaces. std::getline keeps
      // trailing blanks and the carriage return of a CRLF file, so they are trimmed before the
      // lookup.
      std::getline(ls >> std::ws, name);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
      ok = keyFromName(name, input.key);
    } else if (ok && verb == "focuslost") {
      input.kind = SimInputKind::FocusLost;
      ok = !(ls >> extra);
    } else if (ok && (verb == "click" || verb == "rclick" || verb == "drag")) {
      input.kind = verb == "click"    ? SimInputKind::Click
                   : verb == "rclick" ? SimInputKind::RightClick
                                      : SimInputKind::Drag;
      ok = static_cast<bool>(ls >> input.column >> input.row);
      if (ok && input.kind == SimInputKind::Drag) ok = static_cast<bool>(ls >> input.toColumn);
      // Anything left on the line makes it bad, so a click with three numbers is refused instead
      // of losing one.
      ok = ok && !(ls >> extra);
    } else if (ok && (ls >> actionText)) {
      ok = (verb == "press" || verb == "release") && parseGameAction(actionText, input.action);
      input.press = verb == "press";
    } else {
      ok = false;
    }
    // The player is optional and belongs to actions only: "5 press Hold 2" names player 2, and
    // without the number the default of SimInput stays.
    if (ok && input.kind == SimInputKind::Action && (ls >> playerText)) {
      ok = playerText.size() == 1 && playerText[0] >= '0' && playerText[0] <= '3' && !(ls >> extra);
      if (ok) input.player = playerText[0] - '0';
    }
    if (ok) {
      // At most nine digits, so std::stoll cannot overflow; "-1" and "1e3" are refused.
      ok = !stepText.empty() && stepText.size() < 10 &&
           std::all_of(stepText.begin(), stepText.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (ok) input.step = std::stoll(stepText);
    }
    if (!ok) {
      // Every bad line is counted, but only the first 20 are shown; the 21st logs a single notice
      // instead.
      if (++report.badLines <= kShownBadLines)
        logError("\ninput line ", lineNo, " cannot be read: \"", escapeForMessage(original), "\"");
      else if (report.badLines == kShownBadLines + 1)
        logError("\nfurther lines that cannot be read are not shown");
      continue;
    }
    result.push_back(input);
  }
  // The sort must be stable: a press and its release often share a step and have to keep their
  // script order.
  std::stable_sort(result.begin(), result.end(), [](const SimInput& a, const SimInput& b) { return a.step < b.step; });
  return result;
}

SimResult runSimulation(const SimOptions& so) {
  physics_dt = 0.02f;
  // A fresh process starts the random source at 1; so does every simulation, so that runs in one process match.
  game_random::setState(1);
  buildShapeTables();
  Options options = defaultOptions();
  // A record already loaded by the caller wins over the path, so the file is not read a second
  // time.
  if (so.optionsRecord)
    options = *so.optionsRecord;
  else if (!so.optionsPath.empty())
    loadOptions(options, so.optionsPath);
  // A negative style keeps the one from the options and replaces only the start level.
  if (so.style >= 0)
    applyGameStyle(options, so.style, so.level);
  else
    options.startLevel = so.level;

  // These are declared outside the runner's block because it holds pointers to them and must be
  // destroyed first.
  SimEvents events;
  BillboardList billboards;
  std::vector<int> dealt;
  SimResult result;
  {
    RunnerParts parts;
    parts.options = &options;
    parts.events = &events;
    parts.billboards = &billboards;
    parts.popups = &events.popups;
    parts.dealLog = &dealt;
    GameRunner runner(parts);
    if (so.replay)
      runner.startReplay(so.replay->header());
    else
      runner.newGame(so.demo, 0, 0);
    const GameSession& session = runner.session();

    const std::int64_t maxSteps = std::clamp<std::int64_t>(so.steps, 0, kMaxSimSteps);
    std::size_t next = 0;
    std::int64_t step = 0;
    // A replay ignores the step limit and the scripted inputs. `step` counts the recorded steps
    // and the closing ones together, and the closing loop has its own cap in case the game does
    // not finish.
    if (so.replay) {
      ReplayStep recorded;
      for (; so.replay->next(recorded); ++step) runner.playStep(recorded);
      // The closing animation after the recorded end.
      for (std::int64_t extra = 0; extra < kMaxSimSteps && !gameFinished(session); ++extra, ++step)
        runner.closingStep();
    }
    for (; !so.replay && step < maxSteps && !gameFinished(session); ++step) {
      // The time at the end of this step in milliseconds, matching physics_dt of 0.02 s: step 0
      // gives 20, step 49 gives 1000.
      const std::int64_t clock = (step + 1) * 20;
      for (; next < so.inputs.size() && so.inputs[next].step <= step; ++next) {
        const SimInput& in = so.inputs[next];
        // In a sorted list each input is used at its own step. One that turns up late, as in an
        // unsorted list, is dropped rather than applied at the wrong time.
        if (in.step < step) continue;
        if (in.kind == SimInputKind::Key || in.kind == SimInputKind::FocusLost) {
          runner.event(windowEvent(in), clock);
        } else if (in.kind != SimInputKind::Action) {
          // A scripted gesture; the pointer then stays on the last cell named, as a still mouse would.
          for (const MouseEvent& e : gestureEvents(in)) {
            runner.mouse(e);
            runner.pointer(e.pointer);
          }
        } else {
          runner.action(in.player, in.action, in.press, clock);
        }
      }
      runner.step(physics_dt, clock, clock);
    }

    result.style = options.gameStyle;
    result.steps = step;
    result.gameOver = session.arena.gameOver != 0;
    result.level = session.arena.level;
    // The session belongs to the runner, so everything the result needs is copied before this
    // block ends.
    result.stats = session.arena.stats;
    if (so.dump) result.dump = dumpArena(session.arena);

    std::ostringstream js;
    js << "{\"style\":" << result.style << ",\"steps\":" << result.steps
       << ",\"gameOver\":" << (result.gameOver ? "true" : "false") << ",\"level\":" << result.level << ",";
    appendStatsJson(js, session.arena.stats);
    js << ",\"dealt\":[";
    for (std::size_t i = 0; i < dealt.size(); ++i) js << (i ? "," : "") << dealt[i];
    js << "],\"sounds\":{";
    for (int i = 0; i < kSoundEffectCount; ++i)
      js << (i ? "," : "") << "\"" << effectFileName(i) << "\":" << events.soundCounts[static_cast<std::size_t>(i)];
    js << "}}\n";
    result.json = js.str();
  }
  return result;
}
