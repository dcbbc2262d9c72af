#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <sstream>
#include <string>
#include <vector>

#include "render/layout_report.h"

class glFont;

// The on-screen log: recent lines of standard output (white) and standard error (red). While it captures, both
// streams write into string buffers; forward (each step, and the end of capture) passes the collected text on to the
// real streams and appends it here.
class LogConsole {
 public:
  struct Line {
    std::string text;
    bool error;
    int count = 1;  // the same line written this many times in a row
    // What the screen shows: the text, with the count when it repeated.
    std::string shown() const { return count > 1 ? text + "  (x" + std::to_string(count) + ")" : text; }
  };
  // When it shows (the option "log console"): 0 while loading, 1 always, 2 off.
  enum class Mode { WhileLoading = 0, Always = 1, Off = 2 };
  // "While loading": the console goes once a game (or the demo) has run this long...
  static constexpr float kSettleSeconds = 3.0f;
  // ... and after that an error line brings it back for this long.
  static constexpr float kErrorShowSeconds = 4.0f;
  // The main loop's warning of a slow frame: routine on a busy machine, it does not bring the console back.
  static constexpr const char* kFrameRateWarning = "warning: framerate below 5 fps!";
  static constexpr std::size_t kMaxLines = 256;
  static constexpr std::size_t kMaxLineLength = 255;

  LogConsole() = default;
  ~LogConsole();
  LogConsole(const LogConsole&) = delete;
  LogConsole& operator=(const LogConsole&) = delete;

  void setup(float x, float y, glFont* font);
  // Redirects std::cout and std::cerr into the console's buffers.
  void startCapture();
  // Writes what was collected to the real streams and into the console; capture continues.
  void forward();
  // Forwards what is left and gives the real stream buffers back (teardown must not lose the last lines).
  void stopCapture();
  bool capturing() const { return _realOut != nullptr; }

  // Appends text: a newline starts a new line, a line longer than 255 characters continues on a new one, a line
  // that repeats the one before it is counted on that one, at most 256 lines are kept. Any text sets the alpha to 1,
  // except once "while loading" has settled: then only an error line other than the frame-rate warning does, and
  // keeps the console up for kErrorShowSeconds.
  void append(const std::string& text, bool error);
  // One physics step: alpha *= 1 - 0.1 dt (after "while loading" has settled: gone within half a second once
  // nothing holds it up). `gameRuns`: a game or the demo is running (not paused, not over).
  void step(float dt, bool gameRuns);
  void fade(float dt) { step(dt, false); }
  bool visible() const { return mode != Mode::Off && alpha >= 0.05f; }
  // "While loading" has seen its first game run long enough.
  bool settled() const { return _settled; }

  Mode mode = Mode::WhileLoading;

  // Lays out the newest lines that fit between the lower edge and the top of a window this high (the text is laid
  // out again only when a line or the room changed). Before each draw: the draw shows what was laid out last.
  void lay_out(int windowHeight);
  // The dark box behind the lines that draw shows, as last laid out (empty when nothing shows).
  LayoutBox box() const;
  // Draws the lines laid out last, in 2D text mode.
  void draw() const;

  const std::deque<Line>& lines() const { return _lines; }
  // Counts the changes to the lines (after a forward, what was written since is counted).
  std::uint64_t version() const { return _version; }

  float alpha = 1.0f;
  float x = 0, y = 0;
  float margin = 20, lineSpacing = 10;

 private:
  // What lay_out laid out, kept until a line or the room changes: the text is not laid out every frame.
  struct Layout {
    std::uint64_t version = ~std::uint64_t{0};
    float room = -1, x = 0, y = 0, lineHeight = 0;
    std::size_t count = 0;  // lines shown, newest first
    int widest = 0;
    std::vector<float> quads;
    std::vector<std::size_t> firstQuad;  // per shown line, and one past the last
  };
  void layOut(float room, float lineHeight);

  std::deque<Line> _lines;
  std::uint64_t _version = 0;  // counts changes to the lines
  Layout _layout;
  bool _lineOpen = false;  // the last line may still be continued
  bool _settled = false;
  float _gameSeconds = 0;
  float _holdSeconds = 0;  // an error line keeps the settled console up
  glFont* _font = nullptr;
  std::stringbuf _out, _err;
  std::streambuf* _realOut = nullptr;
  std::streambuf* _realErr = nullptr;
};
