#include "menu/screens.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "render/font.h"
#include "rules/game_styles.h"
#include "settings/options.h"

namespace {

struct StyleEntry {
  const char* title;
  int style;
  const char* description;
};

const StyleEntry kGameEntries[] = {
    {"Classic Stackrun", 0,
     "Description:\nPure Stackrun. Delete Lines. Try to \nscore a STACKRUN, i.e. remove 4 Lines\nat once for extra "
     "points.\nAlso, extra bonus points are given\nfor squares of 4x4, 4x8, 8x4 and 8x8\nblocks.\nExample: stack 4 "
     "long I pieces,\nand you will get a 4x4 silver square!"},
    {"Color Stackrun", 1,
     "Description:\nAs in Classic Stackrun, delete Lines.\nAlso, you can remove Color Lines:\nIf 5 or more Blocks "
     "ofhe same Color\nin a horizontal, vertical or diagonal\nline are found, those aredeleted, too."},
    {"Grow-Stackrun", 6,
     "Description:\nLet them Grow!\nWith each Level, Pieces get one block\nbigger. How long can you stand "
     "these\nincreasingly complex nightmare pieces?\nDrop speed is constant (Speed Level1).\n\nNote: you need only "
     "4 blocks of the\nsame color to remove a color line.\nThat will make it easier to split\nthose BIG pieces."},
    {"Fuse-Stackrun", 9,
     "Description:\nIn Fuse Stackrun you do not delete Lines,\nbut fuse 3 or more Pieces of the same\nColor "
     "together. Also, squares of at least\n4x4 size will get deleted"},
    {"Coloris", 2,
     "Description:\nIn Coloris you just have to delete\n3 identical Colors in a vertical,\nhorizontal or diagonal "
     "row.\nTip:\nTry to build long chain reactions\nfor a score boost."},
    {"Puzzle-Stackrun", 3,
     "Description:\nNO TIMELIMIT! The falling speed of the\nPieces is zero and does not increase.\nYou can take "
     "time and play strategic.\nBuild squares, chain reactions\nand delete colors to achive bonus\npoints.\nPieces "
     "are complex Pentominoes, and\nsom easier Hex-ominoes  --\nso it is quite hard to last long.\nAlso a bit "
     "harder: 1 more color."},
    {"Extreme Stackrun", 4,
     "Description:\nIf you mastered Puzzle Stackrun, try\nEXTREME Stackrun. Its challenging.\nYou have time "
     "pressure, complex\npieces and 5 instead of 4 block\ncolors."},
    {"Maniac Stackrun", 5,
     "Description:\nHere you have to deal with\ncomplex pieces, but a smaller\narena. This makes it a lot "
     "easier\nand more fun as compared with\nExtreme Stackrun."},
    {"Mouse-O-Mania", 10,
     "Description:\nMOUSE ONLY!\nCLick-and-Drag Pieces in the\narena around to delete lines,\nclick once to delete "
     "color\nclusters and press right to\nrotate pieces if they can.\nno computer-demo yet available."},
    {"BI-STACKRUN", 7, "Description:\nTwo player cooperative stackrun."},
    {"TRI-STACKRUN", 8, "Description:\nThree player cooperative stackrun."},
};
constexpr int kGameEntryCount = static_cast<int>(sizeof kGameEntries / sizeof kGameEntries[0]);

constexpr int kSoundCantMove = 1, kSoundMouseOver = 21, kSoundEnter = 22, kSoundKeypress = 23;

bool isKey(const MediaEvent* e, std::uint8_t type, std::uint32_t sym) {
  return e != nullptr && e->type == type && e->key.keysym.sym == sym;
}
bool isReturn(const MediaEvent* e, std::uint8_t type) {
  return isKey(e, type, keys::Return) || isKey(e, type, keys::KpEnter);
}

}  // namespace

float Screens::lineHeight() const { return static_cast<float>(_font->line_height()) * _scale; }
float Screens::textWidth(const std::string& text) const { return static_cast<float>(_font->text_width(text)) * _scale; }
void Screens::text(float x, float y, const std::string& t) const {
  glPushMatrix();
  glTranslatef(x, y, 0);
  glScalef(_scale, _scale, 1);
  _font->draw_text(0, 0, t);
  glPopMatrix();
}

void Screens::setup(Options* options, glFont* font, int w, int h, ScreenActions actions) {
  _options = options;
  _font = font;
  _act = std::move(actions);
  _width = w;
  _height = h;
  // The panel stays where the player put it, but always inside the window.
  if (_options->menuX == 0) _options->menuX = w / 15;
  if (_options->menuY == 0) _options->menuY = h * 2 / 3;
  if (_options->menuX < 0 || _options->menuX >= w) _options->menuX = w / 2;
  if (_options->menuY < 0 || _options->menuY >= h) _options->menuY = h / 2;
  style = _options->gameStyle;
}

void Screens::step(float dt) {
  if (visible)
    alpha = std::min(1.0f, alpha + 3 * dt);
  else
    alpha = std::max(0.0f, alpha - 5 * dt);
  if (_hint.progress < 1) {
    _hint.progress = std::min(1.0f, _hint.progress + 2 * dt);
    if (_hint.progress >= 1) _hint.previous = _hint.current;
  }
}

void Screens::showForResume() {
  visible = true;
  resumeFlag = true;
  open(Page::StartMenu);
}

void Screens::showStartMenu() {
  visible = true;
  resumeFlag = false;
  open(Page::StartMenu);
}

void Screens::open(Page p) {
  page = p;
  selected = 0;
  _states.assign(entries().size(), EntryState{});
  _hint = Hint{};
  if (page == Page::GameSelect) {
    for (int i = 0; i < kGameEntryCount; ++i)
      if (kGameEntries[i].style == _options->gameStyle) selected = i;
    setHint(kGameEntries[selected].description);
  } else if (page == Page::LevelSelect) {
    selected = std::clamp(_options->startLevel, 0, 20);
  } else if (page == Page::Info) {
    setHint(infoText);
  }
}

std::vector<std::string> Screens::entries() const {
  std::vector<std::string> e;
  switch (page) {
    case Page::StartMenu: {
      if (resumeFlag) {
        e.push_back("RESUME ACTIVE GAME");
      } else {
        const int s = _options != nullptr ? std::clamp(_options->gameStyle, 0, 11) : 0;
        e.push_back(std::string("REPEAT LAST: (") + kStyleNames[s] +
                    " level:" + std::to_string(_options != nullptr ? _options->startLevel : 0) + ")");
      }
      for (const char* t : {"START NEW GAME", "OPTIONS", "CONTROLS", "QUIT"}) e.push_back(t);
      break;
    }
    case Page::GameSelect:
      for (const StyleEntry& s : kGameEntries) e.push_back(s.title);
      e.push_back("Back");
      break;
    case Page::LevelSelect:
      for (int i = 0; i <= 20; ++i) e.push_back("Level " + std::to_string(i));
      break;
    case Page::Info: e.push_back("Back"); break;
  }
  return e;
}

void Screens::setHint(const std::string& hint) {
  if (hint == _hint.current) return;
  _hint.previous = _hint.current;
  _hint.current = hint;
  _hint.progress = 0;
}

void Screens::select(int index, bool withSound) {
  const int n = static_cast<int>(entries().size());
  if (n == 0) return;
  selected = (index % n + n) % n;
  if (withSound && _act.playSound) _act.playSound(kSoundMouseOver);
  if (page == Page::GameSelect && selected < kGameEntryCount) {
    setHint(kGameEntries[selected].description);
    // A demo of the highlighted style plays behind the menu.
    if (kGameEntries[selected].style != _options->gameStyle && _act.startGame)
      _act.startGame(kGameEntries[selected].style, 0, true);
  } else if (page == Page::GameSelect) {
    setHint("");
  } else if (page == Page::LevelSelect) {
    _options->startLevel = selected;
    if (_act.startGame) _act.startGame(_options->gameStyle, selected, true);
  }
}

bool Screens::entry(float x, float y, const std::string& text, int index, const MediaEvent* e, bool draw) {
  const float L = lineHeight();
  const float tw = textWidth(text);
  EntryState& st = _states[static_cast<std::size_t>(index)];
  bool fires = false;
  if (e != nullptr) {
    const bool inside = _pointerX >= x && _pointerX <= x + tw && _pointerY >= y && _pointerY <= y + L;
    if (!inside) {
      if (index == selected) {
        st.hovered = true;
        if (isReturn(e, media_event::KeyDown)) st.activated = true;
      } else {
        st.hovered = st.activated = false;
      }
    } else {
      if (e->type == media_event::MouseMotion || e->type == media_event::MouseButtonDown) st.hovered = true;
      if (e->type == media_event::MouseButtonDown && e->button.button == media_event::ButtonLeft) st.activated = true;
      if (index == selected && isReturn(e, media_event::KeyDown)) st.activated = true;
    }
    const bool release = (e->type == media_event::MouseButtonUp && e->button.button == media_event::ButtonLeft) ||
                         isReturn(e, media_event::KeyUp);
    if (st.activated && release) {
      st.activated = false;
      fires = true;
    }
  }
  if (draw) {
    const float a = alpha;
    glColor4f(0, 0, 0, 0.8f * a);
    this->text(x + 1, y - 1, text);
    if (st.activated) {
      glColor4f(1, 0, 0, a);
      this->text(x + 1, y - 1, text);
    } else {
      glColor4f(1, 1, 1, a);
      this->text(x, y, text);
    }
    if (st.hovered || index == selected) {
      glDisable(GL_TEXTURE_2D);
      glColor4f(1, 1, 1, a);
      glBegin(GL_TRIANGLES);
      glVertex2f(x - 2, y + L / 2);
      glVertex2f(x - 2 - L / 2, y + L / 4);
      glVertex2f(x - 2 - L / 2, y + 3 * L / 4);
      glEnd();
      glEnable(GL_TEXTURE_2D);
    }
  }
  return fires;
}

void Screens::drawHint(float x, float y) {
  const float L = lineHeight();
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, alpha);
  glBegin(GL_LINES);
  glVertex2f(x, y);
  glVertex2f(x + 150, y);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  auto lines = [&](const std::string& text, float px, float py, float a) {
    std::istringstream in(text);
    std::string line;
    glColor4f(1, 1, 1, a);
    glPushMatrix();
    glTranslatef(px, py, 0);
    glScalef(0.5f * _scale, 0.5f * _scale, 1);  // descriptions in half-size letters keep the panel compact
    float ly = 0;
    const float step = static_cast<float>(_font->line_height());
    while (std::getline(in, line)) {
      _font->draw_text(0, ly, line);
      ly -= step;
    }
    glPopMatrix();
  };
  const float p = _hint.progress;
  const float top = y - 1.25f * L * 0.5f - L * 0.5f;
  if (p < 1 && !_hint.previous.empty()) lines(_hint.previous, x + alpha * p * 150, top, 1 - alpha * p);
  lines(_hint.current, x, top - (1 - p) * 150, alpha * p);
}

void Screens::drawPanel(int width, int height) {
  const float a = alpha;
  const float X = static_cast<float>(_options->menuX), Y = static_cast<float>(_options->menuY);
  const float H = static_cast<float>(height);
  const float D = H - a * (H - Y);
  const float left = a * X;
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glColor4f(0, 0, 0.4f, 0.8f * a);
  glVertex2f(left, 0);
  glColor4f(0, 0, 0.4f, 0);
  glVertex2f(left + 500, 0);
  glVertex2f(left + 500, D);
  glColor4f(0, 0, 0.4f, 0.8f * a);
  glVertex2f(left, D);
  glEnd();
  const bool near = std::abs(static_cast<float>(_pointerX) - left) <= 10 && std::abs(static_cast<float>(_pointerY) - D) <= 10;
  if (_dragging || near)
    glColor4f(1, 0, 0, a);
  else
    glColor4f(0.8f, 0.8f, 0.8f, a);
  glBegin(GL_QUADS);
  glVertex2f(left - 10, D - 10); glVertex2f(left + 10, D - 10); glVertex2f(left + 10, D + 10); glVertex2f(left - 10, D + 10);
  glEnd();
  glColor4f(1, 1, 1, 0.3f * a);
  glBegin(GL_LINES);
  glVertex2f(0, D); glVertex2f(static_cast<float>(width), D);
  glVertex2f(left, 0); glVertex2f(left, H);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

void Screens::runPage(const MediaEvent* e, bool draw) {
  const float L = lineHeight();
  const float x = alpha * static_cast<float>(_options->menuX) + 2 * L;
  const float titleTop = alpha * static_cast<float>(_options->menuY) - 2 * L;
  const std::vector<std::string> list = entries();
  if (_states.size() != list.size()) _states.assign(list.size(), EntryState{});
  const char* title = page == Page::StartMenu    ? "Start-Menu:"
                      : page == Page::GameSelect ? "please select a Game:"
                      : page == Page::LevelSelect ? "Select Start-Level:"
                                                  : infoTitle.c_str();
  if (draw) {
    begin_text(*_font);
    glColor4f(1, 1, 1, alpha);
    text(x, titleTop - L, title);
  }
  // Lists longer than the room below the title scroll so that the selected entry stays on screen.
  float y = titleTop - L - 1.5f * L;
  const float rowStep = 1.25f * L;
  const int room = std::max(3, static_cast<int>(y / rowStep) + 1);
  const int first = std::clamp(selected - room / 2, 0, std::max(0, static_cast<int>(list.size()) - room));
  int fired = -1;
  float lastY = y;
  for (int i = first; i < static_cast<int>(list.size()); ++i) {
    if (y < 0) break;
    if (entry(x, y, list[static_cast<std::size_t>(i)], i, e, draw) && fired < 0) fired = i;
    lastY = y;
    y -= rowStep;
  }
  if (draw && page == Page::Info) drawHint(x, lastY - 0.25f * L);
  if (draw && page == Page::GameSelect) {
    // Beside the list: below it there is no room for the descriptions.
    int widest = 0;
    for (const std::string& t : list) widest = std::max(widest, static_cast<int>(textWidth(t)));
    drawHint(x + static_cast<float>(widest) + L, titleTop - L * 0.5f);
  }
  if (draw) end_text(*_font);
  if (e == nullptr) return;

  for (int i = 0; i < static_cast<int>(_states.size()); ++i)
    if (_states[static_cast<std::size_t>(i)].hovered && i != selected) {
      select(i, true);
      break;
    }
  if (e->type == media_event::KeyUp && e->key.keysym.sym == keys::Up) {
    if (_act.playSound) _act.playSound(kSoundKeypress);
    select(selected - 1, false);
  } else if (e->type == media_event::KeyUp && e->key.keysym.sym == keys::Down) {
    if (_act.playSound) _act.playSound(kSoundKeypress);
    select(selected + 1, false);
  }
  const bool escape = isKey(e, media_event::KeyDown, keys::Escape);

  switch (page) {
    case Page::StartMenu:
      if (fired >= 0 && _act.playSound) _act.playSound(kSoundEnter);
      if (fired == 0) {
        if (resumeFlag) {
          visible = false;
          resumeFlag = false;
          if (_act.resumeGame) _act.resumeGame();
        } else {
          visible = false;
          if (_act.startGame) _act.startGame(_options->gameStyle, _options->startLevel, false);
        }
      } else if (fired == 1) {
        open(Page::GameSelect);
      } else if (fired == 2 && _act.openOptions && _act.openOptions()) {
        // The options dialog opened in its own window; the start menu stays.
      } else if (fired == 2 || fired == 3) {
        infoTitle = fired == 2 ? "Options:" : "Controls:";
        infoText = fired == 2 ? (_act.optionsText ? _act.optionsText() : "") : (_act.controlsText ? _act.controlsText() : "");
        open(Page::Info);
      } else if (fired == 4) {
        if (_act.quit) _act.quit();
      } else if (escape) {
        if (_act.playSound) _act.playSound(kSoundCantMove);
        if (selected == 4) {
          if (_act.quit) _act.quit();
        } else {
          selected = 4;
        }
      }
      break;
    case Page::GameSelect:
      if (fired >= 0 && fired < kGameEntryCount) {
        const int s = kGameEntries[fired].style;
        _options->gameStyle = s;
        if (_act.playSound) _act.playSound(kSoundEnter);
        if (s == 3 || s == 6) {
          visible = false;
          open(Page::StartMenu);
          if (_act.startGame) _act.startGame(s, 0, false);
        } else {
          style = s;
          open(Page::LevelSelect);
        }
      } else if (fired == kGameEntryCount || escape) {
        if (_act.playSound) _act.playSound(fired >= 0 ? kSoundEnter : kSoundCantMove);
        open(Page::StartMenu);
      }
      break;
    case Page::LevelSelect:
      if (fired >= 0) {
        if (_act.playSound) _act.playSound(kSoundEnter);
        visible = false;
        open(Page::StartMenu);
        if (_act.startGame) _act.startGame(_options->gameStyle, fired, false);
      } else if (escape) {
        if (_act.playSound) _act.playSound(kSoundCantMove);
        open(Page::GameSelect);
      }
      break;
    case Page::Info:
      if (fired == 0 || escape) {
        if (_act.playSound) _act.playSound(fired == 0 ? kSoundEnter : kSoundCantMove);
        open(Page::StartMenu);
      }
      break;
  }
}

void Screens::draw(int width, int height) {
  handlePending(width, height);
  if (alpha <= 0) return;
  drawPanel(width, height);
  runPage(nullptr, true);
}

void Screens::handlePending(int width, int height) {
  _width = width;
  _height = height;
  // The big font is sized for a full-size window; smaller windows get smaller menu letters so the lists fit.
  _scale = std::clamp(static_cast<float>(height) / 884.0f, 0.5f, 1.0f);
  if (_states.size() != entries().size()) _states.assign(entries().size(), EntryState{});
  // Events first, in the order they came; then one drawing pass.
  std::vector<MediaEvent> events;
  events.swap(_pending);
  for (const MediaEvent& e : events) {
    if (e.type == media_event::MouseMotion) {
      _pointerX = e.motion.x;
      _pointerY = e.motion.y;
    } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
      _pointerX = e.button.x;
      _pointerY = e.button.y;
    }
    if (!visible) continue;
    // Dragging the panel by its handle.
    const float left = alpha * static_cast<float>(_options->menuX);
    const float D = static_cast<float>(height) - alpha * static_cast<float>(height - _options->menuY);
    if (e.type == media_event::MouseButtonDown && e.button.button == media_event::ButtonLeft &&
        std::abs(static_cast<float>(_pointerX) - left) <= 10 && std::abs(static_cast<float>(_pointerY) - D) <= 10) {
      _dragging = true;
      continue;
    }
    if (e.type == media_event::MouseButtonUp) _dragging = false;
    if (_dragging && e.type == media_event::MouseMotion) {
      _options->menuX = std::clamp(_pointerX, 0, width - 1);
      _options->menuY = std::clamp(_pointerY, 0, height - 1);
      continue;
    }
    runPage(&e, false);
  }
}
