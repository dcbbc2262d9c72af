#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <sstream>
#include <string>
#include <vector>

class glFont;

// The on-screen log: recent lines of standard output (white) and standard error (red). While it captures, both
// streams write into string buffers; each draw (and the end of capture) forwards the collected text to the real
// streams and appends it here.
class LogConsole {
 public:
  struct Line {
    std::string text;
    bool error;
  };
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

  // Appends text: a newline starts a new line, a line longer than 255 characters continues on a new one, at most
  // 256 lines are kept. Any text sets the alpha to 1.
  void append(const std::string& text, bool error);
  // One physics step: alpha *= 1 - 0.1 dt.
  void fade(float dt) { alpha *= 1.0f - 0.1f * dt; }
  bool visible() const { return alpha >= 0.05f; }

  // Forwards, then draws the newest lines that fit above the lower edge, in 2D text mode.
  void draw(int windowWidth, int windowHeight);

  const std::deque<Line>& lines() const { return _lines; }
  // Counts the changes to the lines (after a forward, what was written since is counted).
  std::uint64_t version() const { return _version; }

  float alpha = 1.0f;
  float x = 0, y = 0;
  float margin = 20, lineSpacing = 10;

 private:
  // What the last draw laid out, kept until a line or the room changes: the text is not laid out every frame.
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
  glFont* _font = nullptr;
  std::stringbuf _out, _err;
  std::streambuf* _realOut = nullptr;
  std::streambuf* _realErr = nullptr;
};
