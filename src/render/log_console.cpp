/*
 * Diverts std::cout and std::cerr into string buffers and shows the text as a fading console in
 * the window. While capturing, forward passes the buffered text on to the real streams and hands
 * it to append, which splits it into lines; step changes the opacity, and lay_out turns the newest
 * lines into quads that box and draw use. Call lay_out after the last append and before draw,
 * because draw walks _lines with counts taken from the stored layout.
 */
#include "render/log_console.h"

#include <algorithm>
#include <iostream>

#include "render/font.h"

// The streams must get their own buffers back before _out and _err are destroyed.
LogConsole::~LogConsole() { stopCapture(); }

void LogConsole::setup(float px, float py, glFont* font) {
  x = px;
  y = py;
  margin = 20;
  lineSpacing = 10;
  _font = font;
}

void LogConsole::startCapture() {
  // A second start would save the console's own buffers as the real ones.
  if (capturing()) return;
  _realOut = std::cout.rdbuf(&_out);
  _realErr = std::cerr.rdbuf(&_err);
}

void LogConsole::forward() {
  if (!capturing()) return;
  std::string out = _out.str();
  std::string err = _err.str();
  _out.str(std::string());
  _err.str(std::string());
  // Output goes before errors, so the order in which the two streams were written between two
  // calls is not kept.
  if (!out.empty()) {
    _realOut->sputn(out.data(), static_cast<std::streamsize>(out.size()));
    _realOut->pubsync();
    append(out, false);
  }
  if (!err.empty()) {
    _realErr->sputn(err.data(), static_cast<std::streamsize>(err.size()));
    _realErr->pubsync();
    append(err, true);
  }
}

void LogConsole::stopCapture() {
  if (!capturing()) return;
  // Must run before the pointers are cleared, since it writes through them.
  forward();
  std::cout.rdbuf(_realOut);
  std::cerr.rdbuf(_realErr);
  _realOut = _realErr = nullptr;
}

namespace {
// Whether the error text has a line other than the frame-rate warning.
bool hasNewsworthyError(const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line != LogConsole::kFrameRateWarning) return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

void LogConsole::append(const std::string& text, bool error) {
  if (text.empty()) return;
  // Before settling, or in another mode, any text brings back full opacity; afterwards only an
  // error other than the frame-rate warning does, and holds it for kErrorShowSeconds.
  if (mode != Mode::WhileLoading || !_settled) {
    alpha = 1.0f;
  } else if (error && hasNewsworthyError(text)) {
    alpha = 1.0f;
    _holdSeconds = kErrorShowSeconds;
  }
  ++_version;
  // A finished line that repeats the one before it is counted there instead.
  auto collapse = [this] {
    const std::size_t n = _lines.size();
    if (n < 2) return;
    Line& last = _lines[n - 1];
    Line& before = _lines[n - 2];
    // A line at kMaxLineLength may be a piece of a longer one, so it is not merged.
    if (last.text == before.text && last.error == before.error && last.text.size() < kMaxLineLength) {
      before.count += last.count;
      _lines.pop_back();
    }
  };
  for (char c : text) {
    if (c == '\n') {
      collapse();
      _lines.push_back({std::string(), error});
      _lineOpen = true;
    } else {
      if (!_lineOpen || _lines.empty() || _lines.back().error != error ||
          _lines.back().text.size() >= kMaxLineLength) {
        _lines.push_back({std::string(), error});
        _lineOpen = true;
      }
      _lines.back().text.push_back(c);
    }
    while (_lines.size() > kMaxLines) _lines.pop_front();
  }
  // Messages begin with their newline: the last one is whole once written.
  collapse();
}

void LogConsole::step(float dt, bool gameRuns) {
  if (mode == Mode::WhileLoading && !_settled && gameRuns) {
    _gameSeconds += dt;
    _settled = _gameSeconds >= kSettleSeconds;
  }
  if (mode != Mode::WhileLoading || !_settled) {
    // With dt in seconds this loses about a tenth per second, while the last branch goes from 1 to
    // 0 in half a second.
    alpha *= 1.0f - 0.1f * dt;
  } else if (_holdSeconds > 0) {
    _holdSeconds -= dt;
  } else {
    alpha = std::max(0.0f, alpha - 2.0f * dt);
  }
}

void LogConsole::layOut(float room, float lineHeight) {
  Layout& l = _layout;
  // append raises _version, so unchanged text at an unchanged place reuses the stored quads.
  if (l.version == _version && l.room == room && l.x == x && l.y == y && l.lineHeight == lineHeight) return;
  l.version = _version;
  l.room = room;
  l.x = x;
  l.y = y;
  l.lineHeight = lineHeight;
  l.count = 0;
  l.widest = 0;
  l.quads.clear();
  l.firstQuad.assign(1, 0);
  // As many of the newest lines as fit between the console's lower edge and the window top.
  float ly = y;
  for (auto it = _lines.rbegin(); it != _lines.rend(); ++it) {
    // A room of 100 with lines of 22 takes four lines, as a fifth would need 110.
    if (static_cast<float>(l.count + 1) * lineHeight > room) break;
    const std::string shown = it->shown();
    l.widest = std::max(l.widest, _font->text_width(shown));
    _font->layout_text(x, ly, shown, l.quads);
    // Each entry marks where one line's quads end and the next line's begin, at 16 values per
    // quad: lines of 5 and 3 quads give 0, 5, 8.
    l.firstQuad.push_back(l.quads.size() / 16);
    ly += lineHeight;
    ++l.count;
  }
}

void LogConsole::lay_out(int windowHeight) {
  if (_font == nullptr) return;
  const float lh = static_cast<float>(_font->line_height()) + lineSpacing * 0.2f;
  layOut(static_cast<float>(windowHeight) - y - margin, lh);
}

LayoutBox LogConsole::box() const {
  if (!visible() || _font == nullptr) return {};
  const Layout& l = _layout;
  if (l.count == 0) return {};
  const float top = l.y + static_cast<float>(l.count) * l.lineHeight;
  return LayoutBox{l.x - margin * 0.5f, l.y - margin * 0.5f, static_cast<float>(l.widest) + 20 + margin * 0.5f,
                   top - l.y + margin};
}

void LogConsole::draw() const {
  if (!visible() || _font == nullptr || !_font->built()) return;
  const LayoutBox b = box();
  const Layout& l = _layout;
  if (l.count == 0) return;
  glDisable(GL_TEXTURE_2D);
  glColor4f(0, 0, 0, alpha * 0.35f);
  glBegin(GL_QUADS);
  glVertex2f(b.x, b.y);
  glVertex2f(b.x + b.w, b.y);
  glVertex2f(b.x + b.w, b.y + b.h);
  glVertex2f(b.x, b.y + b.h);
  glEnd();
  begin_text(*_font);
  glBindTexture(GL_TEXTURE_2D, _font->sheet());
  // Runs of lines of one colour go as one batch.
  std::size_t shown = 0;
  // The inner loop moves it and end together, newest line first, so red, red, white makes two
  // batches.
  for (auto it = _lines.rbegin(); shown < l.count;) {
    const bool error = it->error;
    std::size_t end = shown;
    for (; end < l.count && it->error == error; ++end, ++it) {
    }
    if (error)
      glColor4f(1, 0.2f, 0.2f, alpha);
    else
      glColor4f(1, 1, 1, alpha);
    _font->draw_quads(l.quads, l.firstQuad[shown], l.firstQuad[end] - l.firstQuad[shown]);
    shown = end;
  }
  end_text(*_font);
}
