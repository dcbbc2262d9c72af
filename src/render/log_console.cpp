#include "render/log_console.h"

#include <algorithm>
#include <iostream>

#include "render/font.h"

LogConsole::~LogConsole() { stopCapture(); }

void LogConsole::setup(float px, float py, glFont* font) {
  x = px;
  y = py;
  margin = 20;
  lineSpacing = 10;
  _font = font;
}

void LogConsole::startCapture() {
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
  forward();
  std::cout.rdbuf(_realOut);
  std::cerr.rdbuf(_realErr);
  _realOut = _realErr = nullptr;
}

void LogConsole::append(const std::string& text, bool error) {
  if (text.empty()) return;
  alpha = 1.0f;
  for (char c : text) {
    if (c == '\n') {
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
}

void LogConsole::draw(int /*windowWidth*/, int /*windowHeight*/) {
  forward();
  if (!visible() || _font == nullptr || !_font->built()) return;
  const float lh = static_cast<float>(_font->line_height()) + lineSpacing * 0.2f;
  // As many of the newest lines as fit between the console's lower edge and the window top.
  float top = y;
  std::size_t count = 0;
  int widest = 0;
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  const float room = static_cast<float>(vp[3]) - y - margin;
  for (auto it = _lines.rbegin(); it != _lines.rend(); ++it) {
    if (static_cast<float>(count + 1) * lh > room) break;
    widest = std::max(widest, _font->text_width(it->text));
    ++count;
  }
  if (count == 0) return;
  top = y + static_cast<float>(count) * lh;
  glDisable(GL_TEXTURE_2D);
  glColor4f(0, 0, 0, alpha * 0.35f);
  glBegin(GL_QUADS);
  glVertex2f(x - margin * 0.5f, y - margin * 0.5f);
  glVertex2f(x + static_cast<float>(widest) + 20, y - margin * 0.5f);
  glVertex2f(x + static_cast<float>(widest) + 20, top + margin * 0.5f);
  glVertex2f(x - margin * 0.5f, top + margin * 0.5f);
  glEnd();
  begin_text(*_font);
  float ly = y;
  std::size_t shown = 0;
  for (auto it = _lines.rbegin(); it != _lines.rend() && shown < count; ++it, ++shown) {
    if (it->error)
      glColor4f(1, 0.2f, 0.2f, alpha);
    else
      glColor4f(1, 1, 1, alpha);
    _font->draw_text(x, ly, it->text);
    ly += lh;
  }
  end_text(*_font);
}
