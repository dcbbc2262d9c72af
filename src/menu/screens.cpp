/*
 * Runs the menu pages, from the start menu through game, level and player selection to the key
 * configuration. An event updates the pointer and the marks of the entries in _states; an entry
 * that was pressed and then released goes to fired(), which opens another page or calls one of the
 * ScreenActions. Positions are not stored: layout() and placement() work them out anew from the
 * page, the selection, the options and the fade, so that drawing, pointer tests and the layout
 * report agree. The options are shared with the program and edited in place. setup() has to come
 * first, because layout and drawing use the options and the font without a check.
 */
#include "menu/screens.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "render/font.h"
#include "rules/game_styles.h"
#include "stored/control_profile.h"
#include "stored/game_action.h"
#include "stored/game_style.h"
#include "stored/options.h"

namespace {

// One row of the game selection. The style is stored with its title, so the rows can be put in
// another order without touching the numbers of the styles.
struct StyleEntry {
  const char* title;
  enum_game_style style;
  const char* description;
};

// The row order on screen is the order here, and "Back" follows the last one. Line breaks in the
// descriptions are set by hand, because drawHint() splits at newlines and does not wrap.
const StyleEntry kGameEntries[] = {
    {"Classic Stackrun", enum_game_style::Classic,
     "Description:\nPure Stackrun. Delete Lines. Try to \nscore a STACKRUN, i.e. remove 4 Lines\nat once for extra "
     "points.\nAlso, extra bonus points are given\nfor squares of 4x4, 4x8, 8x4 and 8x8\nblocks.\nExample: stack 4 "
     "long I pieces,\nand you will get a 4x4 silver square!"},
    {"Color Stackrun", enum_game_style::Color,
     "Description:\nAs in Classic Stackrun, delete Lines.\nAlso, you can remove Color Lines:\nIf 5 or more Blocks "
     "of the same Color\nin a horizontal, vertical or diagonal\nline are found, those are deleted, too."},
    {"Grow-Stackrun", enum_game_style::Grow,
     "Description:\nLet them Grow!\nWith each Level, Pieces get one block\nbigger. How long can you stand "
     "these\nincreasingly complex nightmare pieces?\nDrop speed is constant (Speed Level1).\n\nNote: you need only "
     "4 blocks of the\nsame color to remove a color line.\nThat will make it easier to split\nthose BIG pieces."},
    {"Fuse-Stackrun", enum_game_style::Fuse,
     "Description:\nIn Fuse Stackrun you do not delete Lines,\nbut fuse 3 or more Pieces of the same\nColor "
     "together. Also, squares of at least\n4x4 size will get deleted"},
    {"Coloris", enum_game_style::Coloris,
     "Description:\nIn Coloris you just have to delete\n3 identical Colors in a vertical,\nhorizontal or diagonal "
     "row.\nTip:\nTry to build long chain reactions\nfor a score boost."},
    {"Puzzle-Stackrun", enum_game_style::Puzzle,
     "Description:\nNO TIMELIMIT! The falling speed of the\nPieces is zero and does not increase.\nYou can take "
     "time and play strategic.\nBuild squares, chain reactions\nand delete colors to achieve bonus\npoints.\nPieces "
     "are complex Pentominoes, and\nsome easier Hex-ominoes  --\nso it is quite hard to last long.\nAlso a bit "
     "harder: 1 more color."},
    {"Extreme Stackrun", enum_game_style::Extreme,
     "Description:\nIf you mastered Puzzle Stackrun, try\nEXTREME Stackrun. It's challenging.\nYou have time "
     "pressure, complex\npieces and 5 instead of 4 block\ncolors."},
    {"Maniac Stackrun", enum_game_style::Maniac,
     "Description:\nHere you have to deal with\ncomplex pieces, but a smaller\narena. This makes it a lot "
     "easier\nand more fun as compared with\nExtreme Stackrun."},
    {"Mouse-O-Mania", enum_game_style::MouseOMania,
     "Description:\nMOUSE ONLY!\nClick-and-Drag Pieces in the\narena around to delete lines,\nclick once to delete "
     "color\nclusters and press right to\nrotate pieces if they can.\nno computer-demo yet available."},
    {"BI-STACKRUN", enum_game_style::Bi, "Description:\nTwo player cooperative stackrun."},
    {"TRI-STACKRUN", enum_game_style::Tri, "Description:\nThree player cooperative stackrun."},
};
constexpr int kGameEntryCount = static_cast<int>(sizeof kGameEntries / sizeof kGameEntries[0]);
constexpr int kPlayerCount = 4;
// Levels 0 to 20; the entry's index is the level itself.
constexpr int kLevelCount = 21;

// The key configuration's entries: the device list, the profile, one per action, back.
constexpr int kRefreshEntry = 0;
constexpr int kProfileEntry = 1;
// Action a stands at entry 2 + a, so entry 5 is action 3. Selection, hints and bindings convert
// between the two with this constant.
constexpr int kFirstActionEntry = 2;
constexpr int kKeyBackEntry = kFirstActionEntry + kGameActionCount;
// "advanced:" stands above this action.
constexpr int kFirstAdvancedAction = actionIndex(GameAction::RotateYCw);
constexpr const char* kActionIndent = "  ";

// Smallest line height a long list shrinks to before it scrolls.
constexpr float kMinLineHeight = 16;

bool isKey(const MediaEvent* e, std::uint8_t type, std::uint32_t sym) {
  return e != nullptr && e->type == type && e->key.keysym.sym == sym;
}
// The keypad's Enter counts as Return in the whole menu.
bool isReturn(const MediaEvent* e, std::uint8_t type) {
  return isKey(e, type, keys::Return) || isKey(e, type, keys::KpEnter);
}
bool isGameStyle(int style, enum_game_style s) { return style == static_cast<int>(s); }

}  // namespace

std::string playerLabel(int player) { return "Player " + std::to_string(player + 1); }

float Screens::textWidth(const std::string& text, float scale) const {
  return static_cast<float>(_font->text_width(text)) * scale;
}

void Screens::text(float x, float y, const std::string& t, float scale) const {
  // The origin is rounded to whole pixels, since letters placed between pixels would blur. The
  // scale is applied after the translation, so it changes the letters' size and not their place.
  glPushMatrix();
  glTranslatef(std::round(x), std::round(y), 0);
  glScalef(scale, scale, 1);
  _font->draw_text(0, 0, t);
  glPopMatrix();
}

void Screens::setup(Options* options, glFont* font, int w, int h, ScreenActions actions) {
  // The options and the font are kept as pointers, so both must outlive the menu.
  _options = options;
  _font = font;
  _act = std::move(actions);
  resize(w, h);
  // The panel stays where the player put it, but always inside the window.
  if (_options->menuX == 0) _options->menuX = w / 15;
  // Zero stands for a position not yet chosen: a window 1500 wide puts the panel at 100. A stored
  // position outside the window, perhaps from a larger one, moves to the middle.
  if (_options->menuY == 0) _options->menuY = h * 2 / 3;
  if (_options->menuX < 0 || _options->menuX >= w) _options->menuX = w / 2;
  if (_options->menuY < 0 || _options->menuY >= h) _options->menuY = h / 2;
  style = _options->gameStyle;
  _states.assign(entries().size(), EntryState{});
}

// A height of 884 or more gives full size, 663 gives 0.75, and from 442 down the scale stays at
// 0.5.
void Screens::resize(int w, int h) {
  _width = w;
  _height = h;
  // The big font is sized for a full-size window; smaller windows get smaller menu letters so the lists fit.
  _scale = std::clamp(static_cast<float>(h) / 884.0f, 0.5f, 1.0f);
}

// With dt in seconds the menu fades in over a third of a second and out over a fifth. The fade
// goes on after visible is cleared, which is why drawing asks for alpha and not for visible.
void Screens::step(float dt) {
  if (visible)
    alpha = std::min(1.0f, alpha + 3 * dt);
  else
    alpha = std::max(0.0f, alpha - 5 * dt);
  if (_hint.progress < 1) {
    _hint.progress = std::min(1.0f, _hint.progress + 2 * dt);
    // Once the new hint has arrived there is no old one left to slide away.
    if (_hint.progress >= 1) _hint.previous = _hint.current;
  }
}

void Screens::fingerprint(Fingerprint& f) const {
  // An inactive menu adds this one flag, so changes to its inner state make no difference until it
  // is active again.
  f.add(active());
  if (!active()) return;
  f.add(visible).add(alpha).add(resumeFlag).add(page).add(selected).add(style).add(keyPlayer).add(rightLimit);
  f.add(deviceText).add(_hint.current).add(_hint.previous).add(_hint.progress);
  f.add(_pointerX).add(_pointerY).add(_dragging).add(_width).add(_height).add(_scale);
  for (const EntryState& e : _states) f.add(e.activated).add(e.hovered);
  // The texts are added besides the page number because they depend on the options too, such as
  // the level in "REPEAT LAST".
  f.add(title());
  for (const std::string& e : entries()) f.add(e);
}

void Screens::showForResume() {
  visible = true;
  // The flag changes the first entry to "RESUME ACTIVE GAME" and tells fired() to resume instead
  // of starting a new game.
  resumeFlag = true;
  open(Page::StartMenu);
}

void Screens::showStartMenu() {
  visible = true;
  resumeFlag = false;
  open(Page::StartMenu);
}

void Screens::openKeyConfig(int player) {
  visible = true;
  // keyPlayer is used as an index into the player settings without further checks, so it is
  // limited here.
  keyPlayer = std::clamp(player, 0, kPlayerCount - 1);
  open(Page::KeyConfig);
}

void Screens::open(Page p) {
  // The page has to be set first: entries() and the hint below depend on it.
  page = p;
  selected = 0;
  // Fresh marks, so that a press begun on the old page cannot fire an entry of the new one on
  // release.
  _states.assign(entries().size(), EntryState{});
  _hint = Hint{};
  switch (page) {
    case Page::GameSelect:
      // Sets the selection directly instead of through select(), which could start a demo. If no
      // row has the current style, the first one stays selected.
      for (int i = 0; i < kGameEntryCount; ++i)
        if (isGameStyle(_options->gameStyle, kGameEntries[i].style)) selected = i;
      break;
    case Page::LevelSelect:
      selected = std::clamp(_options->startLevel, 0, kLevelCount - 1);
      break;
    case Page::KeyConfig:
      // The device list is rebuilt whenever the screen opens.
      deviceText = _act.refreshDevices ? _act.refreshDevices() : std::string();
      break;
    default:
      break;
  }
  // Comes last, since the hint depends on the selection and, for the device entry, on the list
  // just fetched.
  setHint(hintOfSelected());
}

void Screens::devicesChanged(const std::string& text) {
  deviceText = text;
  // On other pages the text is just stored; there the hint does not show it.
  if (page == Page::KeyConfig) setHint(hintOfSelected());
}

std::string Screens::title() const {
  switch (page) {
    case Page::StartMenu:
      return "Start-Menu:";
    case Page::GameSelect:
      return "please select a Game:";
    case Page::LevelSelect:
      return "Select Start-Level:";
    case Page::PlayerSelect:
      return "Select Player to configure:";
    case Page::KeyConfig: {
      const char* name = _options->playerSettings[keyPlayer].playerName;
      // The search ends at the array's size, so a name that fills the array without a closing zero
      // is still read within bounds.
      const std::string player(name, std::find(name, name + sizeof(_options->playerSettings[0].playerName), '\0'));
      // No empty brackets for a player without a name.
      return "configure Keys for " + playerLabel(keyPlayer) + (player.empty() ? "" : " (" + player + ")");
    }
  }
  return {};
}

// The order matters: fired(), select() and the hints identify an entry by its index here. Lists
// that change length also need new marks, see lay_out().
std::vector<std::string> Screens::entries() const {
  std::vector<std::string> e;
  switch (page) {
    case Page::StartMenu: {
      if (resumeFlag) {
        e.push_back("RESUME ACTIVE GAME");
      } else {
        // The style becomes an index into the names, so a stored value outside 0 to 11 is limited
        // first. Without options the entry falls back to style 0 and level 0.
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
      for (int i = 0; i < kLevelCount; ++i) e.push_back("Level " + std::to_string(i));
      break;
    case Page::PlayerSelect:
      for (int i = 0; i < kPlayerCount; ++i) e.push_back(playerLabel(i));
      e.push_back("Back");
      break;
    case Page::KeyConfig:
      e.push_back("refresh Device List");
      e.push_back("profile:");
      for (int a = 0; a < kGameActionCount; ++a) e.push_back(kActionIndent + std::string(gameActionName(a)));
      e.push_back("Back");
      break;
  }
  return e;
}

std::string Screens::hintOfSelected() const {
  // "Back" comes after the last game and has no description.
  if (page == Page::GameSelect) return selected < kGameEntryCount ? kGameEntries[selected].description : "";
  if (page != Page::KeyConfig) return {};
  if (selected == kRefreshEntry) return deviceText;
  if (selected == kProfileEntry) return controlProfileHelp(_options->playerSettings[keyPlayer].profile);
  if (selected == kKeyBackEntry) return "go back to Player-Selection menu.";
  // The entries that are not actions were handled above, so the subtraction gives an action's
  // index.
  return gameActionHelp(selected - kFirstActionEntry);
}

void Screens::setHint(const std::string& hint) {
  // The same text again must not restart the slide, as would happen when the selected entry is
  // selected once more.
  if (hint == _hint.current) return;
  _hint.previous = _hint.current;
  _hint.current = hint;
  _hint.progress = 0;
}

int Screens::rowsBefore(int index) const {
  // "advanced:" takes a row of its own in the key configuration.
  if (page == Page::KeyConfig && index >= kFirstActionEntry + kFirstAdvancedAction) return index + 1;
  // For the other pages, and for entries above "advanced:", row and index are the same.
  return index;
}

float Screens::pageLineHeight() const { return layout().L; }

// Works out the line height first, then the title and first entry, then which entries are in view.
// The letter size is found for the panel at rest; the fade moves the positions alone.
Screens::Layout Screens::layout() const {
  Layout l{};
  const float a = alpha;
  const float H = static_cast<float>(_height);
  const float X = static_cast<float>(_options->menuX), Y = static_cast<float>(_options->menuY);
  const float fontL = static_cast<float>(_font->line_height());
  const std::vector<std::string> list = entries();
  const int n = static_cast<int>(list.size());
  const int rows = rowsBefore(n - 1) + 1;
  l.L = fontL * _scale;
  // Not above the line height itself, because std::clamp below needs its lower bound to be no
  // larger than its upper one.
  const float smallest = std::min(kMinLineHeight, l.L);
  // The title and the entries end within the panel (500 pixels wide) and before the right limit.
  float widest = static_cast<float>(_font->text_width(title()));
  for (const std::string& t : list) widest = std::max(widest, static_cast<float>(_font->text_width(t)));
  const float limit = rightLimit > 0 ? std::min(X + 500, rightLimit) : X + 500;
  // Two lines of indent and half a line to spare go with the widest text. With a font line of 40
  // and 500 pixels of room, a text of 400 fits at 40; one of 900 shrinks the line to 500 / 1000 *
  // 40 = 20.
  l.L = std::max(smallest, std::min(l.L, (limit - X) / (widest + 2.5f * fontL) * fontL));
  // Title, 1.5 lines to the first entry, 1.25 per further entry, a quarter line below the last. A list that does
  // not fit below the panel's anchor starts near the window's top, in smaller letters if need be (decided for the
  // panel at rest, so that it does not change while the panel slides in).
  const float linesHigh = 2.75f + 1.25f * static_cast<float>(rows - 1);
  float restTop = Y - 2 * l.L;
  if (l.L * linesHigh > restTop) {
    // The 21 levels need 27.75 lines. In a window 884 high with lines of 40 that gives (884 - 20)
    // / 27.75, about 31 pixels.
    l.L = std::clamp((H - 0.5f * l.L) / linesHigh, smallest, l.L);
    restTop = H - 0.5f * l.L;
  }
  // With the fade as a factor, the title rises from the window's bottom edge and the text comes in
  // from the left.
  l.titleTop = a * restTop;
  l.scale = l.L / fontL;
  l.x = a * X + 2 * l.L;
  // This is the entry's lower edge: one line for the title and one and a half down to the first
  // entry.
  l.firstY = l.titleTop - 2.5f * l.L;
  // What still does not fit scrolls so that the selected entry stays on screen.
  const int room = std::max(3, static_cast<int>((restTop - 2.75f * l.L) / (1.25f * l.L)) + 1);
  l.visibleCount = std::min(n, room);
  // Keeps the selection near the middle: with 21 entries and room for 10, selecting entry 12
  // starts the view at 7. The start stops at 11, so the last entries fill the view.
  l.first = rows <= room ? 0 : std::clamp(selected - room / 2, 0, std::max(0, n - room));
  return l;
}

float Screens::rowY(const Layout& l, int index) const {
  // Takes the difference of two row numbers, so the extra row of "advanced:" no longer counts once
  // the list has scrolled past it. With lines of 20, rows are 25 apart.
  return l.firstY - 1.25f * l.L * static_cast<float>(rowsBefore(index) - rowsBefore(l.first));
}

Screens::Box Screens::entryBox(int index) const {
  const Layout l = layout();
  const std::vector<std::string> list = entries();
  // Uses the same place and width as the pointer test in entry(), so the box is the area that
  // reacts.
  return Box{l.x, rowY(l, index), textWidth(list[static_cast<std::size_t>(index)], l.scale), l.L};
}

void Screens::select(int index, bool withSound) {
  const int n = static_cast<int>(entries().size());
  if (n == 0) return;
  // Wraps at both ends. The remainder of a negative number is negative in C++, so n is added: with
  // five entries, -1 becomes 4 and 5 becomes 0.
  selected = (index % n + n) % n;
  // One marker: the keyboard's entry; an entry the pointer left behind loses its own.
  if (_states.size() == static_cast<std::size_t>(n))
    for (int i = 0; i < n; ++i) _states[static_cast<std::size_t>(i)].hovered = i == selected;
  if (withSound) sound(SoundEffect::MenuMouseover);
  setHint(hintOfSelected());
  if (page == Page::GameSelect && selected < kGameEntryCount) {
    // A demo of the highlighted style plays behind the menu.
    const int s = static_cast<int>(kGameEntries[selected].style);
    // The last argument marks a demo; fired() passes false for a real game. The style already set
    // in the options is not started again.
    if (s != _options->gameStyle && _act.startGame) _act.startGame(s, 0, true);
  } else if (page == Page::LevelSelect) {
    // Moving through the levels stores the level at once, so it stays even if the page is left
    // with Escape.
    _options->startLevel = selected;
    if (_act.startGame) _act.startGame(_options->gameStyle, selected, true);
  }
}

// Applies one event to one entry and tells whether it fires. Firing takes two events: a press that
// activates the entry and a release that follows. The marks in between are kept in _states.
bool Screens::entry(const Layout& l, int index, const MediaEvent& event) {
  const MediaEvent* e = &event;
  const std::vector<std::string> list = entries();
  const std::string& label = list[static_cast<std::size_t>(index)];
  const float x = l.x, y = rowY(l, index), L = l.L;
  const float tw = textWidth(label, l.scale);
  EntryState& st = _states[static_cast<std::size_t>(index)];
  bool fires = false;
  const bool inside = _pointerX >= x && _pointerX <= x + tw && _pointerY >= y && _pointerY <= y + L;
  // A button's release does not count as pointing, so it leaves the marking to the keyboard's
  // rules below.
  const bool pointing = e->type == media_event::MouseMotion || e->type == media_event::MouseButtonDown;
  if (inside && pointing) {
    st.hovered = true;
    if (e->type == media_event::MouseButtonDown && e->button.button == media_event::ButtonLeft) st.activated = true;
  } else if (index == selected) {
    // The keyboard's entry. A pointer resting over another entry does not keep that one marked: it counts only
    // while it moves or presses.
    st.hovered = true;
    if (isReturn(e, media_event::KeyDown)) st.activated = true;
  } else {
    // Neither pointed at nor selected: the mark goes. A press is dropped as well, unless the
    // pointer still rests here, as it does when the button is released over the entry.
    st.hovered = false;
    if (!inside) st.activated = false;
  }
  // A release counts just for an entry activated before, so letting go of a key that was pressed
  // before the page opened does nothing.
  const bool release = (e->type == media_event::MouseButtonUp && e->button.button == media_event::ButtonLeft) ||
                       isReturn(e, media_event::KeyUp);
  if (st.activated && release) {
    st.activated = false;
    fires = true;
  }
  return fires;
}

void Screens::drawEntry(const Layout& l, int index) const {
  const std::vector<std::string> list = entries();
  const std::string& label = list[static_cast<std::size_t>(index)];
  const float x = l.x, y = rowY(l, index), L = l.L;
  // Laid out with the page (lay_out); a state not yet made is the plain one.
  const EntryState st =
      static_cast<std::size_t>(index) < _states.size() ? _states[static_cast<std::size_t>(index)] : EntryState{};
  const float a = alpha;
  // A dark copy one pixel to the right and down serves as a shadow. A pressed entry is drawn in
  // red at that same offset, so that it looks pushed in.
  glColor4f(0, 0, 0, 0.8f * a);
  text(x + 1, y - 1, label, l.scale);
  if (st.activated) {
    glColor4f(1, 0, 0, a);
    text(x + 1, y - 1, label, l.scale);
  } else {
    glColor4f(1, 1, 1, a);
    text(x, y, label, l.scale);
  }
  if (st.hovered || index == selected) {
    // The marker is a plain shape: with texturing on it would take its colour from the bound
    // texture. Text needs texturing again, so it is switched back on afterwards.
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

void Screens::drawHint(float x, float y, float scale) const {
  const float L = static_cast<float>(_font->line_height()) * scale;
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, alpha);
  glBegin(GL_LINES);
  glVertex2f(x, y);
  glVertex2f(x + 150, y);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  // Draws a hint line by line downwards. The fade is passed in, because the old and the new hint
  // are drawn with different strengths.
  auto lines = [&](const std::string& hint, float px, float py, float a) {
    std::istringstream in(hint);
    std::string line;
    glColor4f(1, 1, 1, a);
    float ly = py;
    while (std::getline(in, line)) {
      text(px, ly, line, scale);
      ly -= L;
    }
  };
  const float p = _hint.progress;
  const float top = y - 1.25f * L;
  // The old hint slides up to 150 pixels to the right and fades, while the new one rises from 150
  // below and grows stronger. At progress 1 just the new one is left, at its resting place.
  if (p < 1 && !_hint.previous.empty()) lines(_hint.previous, x + alpha * p * 150, top, 1 - alpha * p);
  lines(_hint.current, x, top - (1 - p) * 150, alpha * p);
}

void Screens::drawPanel(const Placement& p, int width, int height) const {
  const float a = alpha;
  const LayoutBox& b = p.panel;
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  // The colour is set per corner: both left corners get the blue and both right ones the same blue
  // fully transparent, which gives the fade across the panel.
  glColor4f(0, 0, 0.4f, 0.8f * a);
  glVertex2f(b.x, b.y);
  glColor4f(0, 0, 0.4f, 0);
  glVertex2f(b.x + b.w, b.y);
  glVertex2f(b.x + b.w, b.y + b.h);
  glColor4f(0, 0, 0.4f, 0.8f * a);
  glVertex2f(b.x, b.y + b.h);
  glEnd();
  const float left = p.handleX, D = p.handleY;
  if (p.handleLines)
    glColor4f(1, 0, 0, a);
  else
    glColor4f(0.8f, 0.8f, 0.8f, a);
  glBegin(GL_QUADS);
  // The handle is 20 pixels square around the anchor, which matches the 10 pixels to each side
  // that handle() accepts for a grab.
  glVertex2f(left - 10, D - 10);
  glVertex2f(left + 10, D - 10);
  glVertex2f(left + 10, D + 10);
  glVertex2f(left - 10, D + 10);
  glEnd();
  // The lines across the window help to place the panel: only while the pointer is on the handle or drags it.
  if (p.handleLines) {
    glColor4f(1, 1, 1, 0.3f * a);
    glBegin(GL_LINES);
    glVertex2f(0, D);
    glVertex2f(static_cast<float>(width), D);
    glVertex2f(left, 0);
    glVertex2f(left, static_cast<float>(height));
    glEnd();
  }
  glEnable(GL_TEXTURE_2D);
}

// Collects what a page shows and where, for draw() and report() alike, so the report describes
// what is really drawn.
Screens::Placement Screens::placement() const {
  Placement p;
  p.l = layout();
  const Layout& l = p.l;
  const float a = alpha;
  const float X = static_cast<float>(_options->menuX), Y = static_cast<float>(_options->menuY);
  const float H = static_cast<float>(_height);
  // The anchor comes down from the window's top edge as the menu fades in: with a height of 900
  // and the anchor at 600, half the fade gives 750. handle() uses the same sum to find the handle.
  const float D = H - a * (H - Y);
  const float left = a * X;
  // A page that starts above the anchor gets its panel up to its title.
  const float top = std::max(D, l.titleTop + 0.5f * l.L);
  // The panel fades out to the right over 500 pixels, but ends before the menu tree.
  float panelW = 500;
  // The limit may lie left of the panel while it is being moved; the width then becomes 0 and not
  // negative.
  if (rightLimit > 0) panelW = std::clamp(rightLimit - left, 0.0f, 500.0f);
  p.panel = LayoutBox{left, 0, panelW, top};
  p.handleX = left;
  p.handleY = D;
  p.handleLines = _dragging || (std::abs(static_cast<float>(_pointerX) - left) <= 10 &&
                                std::abs(static_cast<float>(_pointerY) - D) <= 10);
  // The layout gives the title's upper edge, while text is placed by its lower one, so one line is
  // taken off.
  p.title = Placed{l.x, l.titleTop - l.L, l.scale, title()};
  const std::vector<std::string> list = entries();
  float right = 0;  // the right edge of the widest row, for a hint beside the list
  for (int i = l.first; i < l.first + l.visibleCount; ++i)
    right = std::max(right, textWidth(list[static_cast<std::size_t>(i)], l.scale));
  if (page == Page::KeyConfig) {
    const PlayerSettings& player = _options->playerSettings[keyPlayer];
    // The bindings line up to the right of the widest action name.
    float names = 0;
    // Measures the actions out of view too, so that the column of bindings keeps its place while
    // the list scrolls.
    for (int act = 0; act < kGameActionCount; ++act)
      names = std::max(names, textWidth(list[static_cast<std::size_t>(kFirstActionEntry + act)], l.scale));
    names += 0.25f * l.L;
    for (int i = l.first; i < l.first + l.visibleCount; ++i) {
      const float y = rowY(l, i);
      if (i == kProfileEntry) {
        const std::string name = std::string(" ") + controlProfileName(player.profile);
        p.extras.push_back({l.x + textWidth("profile:", l.scale), y, l.scale, name});
        // The value is drawn apart from its entry, so the row's full width is taken here;
        // otherwise the hint beside the list could cover it.
        right = std::max(right, textWidth("profile:" + name, l.scale));
      } else if (i >= kFirstActionEntry && i < kKeyBackEntry) {
        const std::string binding = ": " + describeInput(player.bindings[i - kFirstActionEntry]);
        p.extras.push_back({l.x + names, y, l.scale, binding});
        right = std::max(right, names + textWidth(binding, l.scale));
        // The heading goes into the row that rowsBefore() leaves free above this action. It is no
        // entry, so it cannot be selected.
        if (i == kFirstActionEntry + kFirstAdvancedAction)
          p.extras.push_back({l.x, y + 1.25f * l.L, l.scale, "advanced:"});
      }
    }
    // Beside the list, level with the first action: clear of the title overlay at the top of the window.
    p.hint = true;
    p.hintX = l.x + right + 2 * l.L;
    p.hintY = rowY(l, kFirstActionEntry) + l.L;
    p.hintScale = l.scale;
  } else if (page == Page::GameSelect) {
    // Beside the list, in half-size letters: below it there is no room for the descriptions.
    p.hint = true;
    p.hintX = l.x + right + l.L;
    p.hintY = l.titleTop - l.L * 1.25f;  // below the title
    p.hintScale = 0.5f * l.scale;
  }
  return p;
}

void Screens::report(LayoutReport& r) const {
  // Nothing is reported for a menu that has faded out, or before there is a font to measure with.
  if (alpha <= 0 || _font == nullptr) return;
  const Placement p = placement();
  const std::string owner = "screens: " + title();
  const int panel = r.addPanel(owner, "panel", p.panel);
  auto add = [&](const Placed& t) {
    // Empty lines, such as those between the paragraphs of a hint, take up height but are not
    // reported as text.
    if (t.text.empty()) return;
    r.addText(owner, t.text,
              LayoutBox{t.x, t.y, textWidth(t.text, t.scale), static_cast<float>(_font->line_height()) * t.scale},
              panel);
  };
  add(p.title);
  const std::vector<std::string> list = entries();
  for (int i = p.l.first; i < p.l.first + p.l.visibleCount; ++i) {
    const Box b = entryBox(i);
    // The marker triangle stands left of the entry.
    r.addText(owner, list[static_cast<std::size_t>(i)], LayoutBox{b.x - 2 - b.h / 2, b.y, b.w + 2 + b.h / 2, b.h},
              panel);
  }
  for (const Placed& t : p.extras) add(t);
  if (p.hint) {
    // The hint at rest, line by line below its 150-pixel rule.
    const float L = static_cast<float>(_font->line_height()) * p.hintScale;
    r.addText(owner, "hint rule", LayoutBox{p.hintX, p.hintY - 1, 150, 2}, panel);
    std::istringstream in(_hint.current);
    std::string line;
    // The same steps as in drawHint() once its slide has ended; the two have to be changed
    // together.
    float ly = p.hintY - 1.25f * L;
    while (std::getline(in, line)) {
      add(Placed{p.hintX, ly, p.hintScale, line});
      ly -= L;
    }
  }
}

// Acts on an entry that fired, or on Escape, which comes with index -1 unless an entry fired on
// the same event. Pages are changed through open(), which resets the selection and the marks.
void Screens::fired(int index, bool escape) {
  switch (page) {
    case Page::StartMenu:
      if (index >= 0) sound(SoundEffect::MenuEnter);
      switch (index) {
        case kRepeatOrResume:
          visible = false;
          if (resumeFlag) {
            // Cleared before the callback, so that whatever the callback sets is not overwritten
            // afterwards.
            resumeFlag = false;
            if (_act.resumeGame) _act.resumeGame();
          } else if (_act.startGame) {
            _act.startGame(_options->gameStyle, _options->startLevel, false);
          }
          break;
        case kStartNewGame:
          open(Page::GameSelect);
          break;
        case kOptions:
          if (_act.openOptions) _act.openOptions();
          break;
        case kControls:
          open(Page::PlayerSelect);
          break;
        case kQuit:
          if (_act.quit) _act.quit();
          break;
        default:
          // Escape takes two steps here: the first moves the marker to "QUIT" and the second, with
          // the marker already there, quits.
          if (!escape) break;
          sound(SoundEffect::CantMove);
          if (selected == kQuit) {
            if (_act.quit) _act.quit();
          } else {
            select(kQuit, false);
          }
      }
      break;
    case Page::GameSelect:
      if (index >= 0 && index < kGameEntryCount) {
        const enum_game_style s = kGameEntries[index].style;
        _options->gameStyle = static_cast<int>(s);
        sound(SoundEffect::MenuEnter);
        // These two styles skip the level page and start at level 0; the stored start level is
        // left as it is.
        if (s == enum_game_style::Puzzle || s == enum_game_style::Grow) {
          visible = false;
          // The page is reset while the menu is hidden, and before the game starts, so the
          // callback finds the menu already back at its first page.
          open(Page::StartMenu);
          if (_act.startGame) _act.startGame(static_cast<int>(s), 0, false);
        } else {
          style = static_cast<int>(s);
          open(Page::LevelSelect);
        }
      } else if (index == kGameEntryCount || escape) {
        // An index means "Back" was chosen, and -1 means Escape: both leave the page, but with
        // different sounds.
        sound(index >= 0 ? SoundEffect::MenuEnter : SoundEffect::CantMove);
        open(Page::StartMenu);
      }
      break;
    case Page::LevelSelect:
      if (index >= 0) {
        sound(SoundEffect::MenuEnter);
        visible = false;
        open(Page::StartMenu);
        // Uses the index passed in, because open() has just reset the selection.
        if (_act.startGame) _act.startGame(_options->gameStyle, index, false);
      } else if (escape) {
        sound(SoundEffect::CantMove);
        open(Page::GameSelect);
      }
      break;
    case Page::PlayerSelect:
      if (index >= 0 && index < kPlayerCount) {
        sound(SoundEffect::MenuEnter);
        openKeyConfig(index);
      } else if (index == kPlayerCount || escape) {
        sound(index >= 0 ? SoundEffect::MenuEnter : SoundEffect::CantMove);
        open(Page::StartMenu);
      }
      break;
    case Page::KeyConfig: {
      PlayerSettings& player = _options->playerSettings[keyPlayer];
      if (index == kRefreshEntry) {
        sound(SoundEffect::MenuEnter);
        deviceText = _act.refreshDevices ? _act.refreshDevices() : std::string();
        setHint(hintOfSelected());
      } else if (index == kProfileEntry) {
        sound(SoundEffect::MenuEnter);
        // Each press goes on to the next profile. The help text belongs to the profile, so the
        // hint is fetched again.
        applyControlProfile(*_options, player, nextControlProfile(player.profile));
        setHint(hintOfSelected());
      } else if (index >= kFirstActionEntry && index < kKeyBackEntry) {
        sound(SoundEffect::MenuEnter);
        const int action = index - kFirstActionEntry;
        const std::string prompt = std::string("press key/joy/mouse for \"") + gameActionName(action) + "\" :";
        // The player and the action are copied into the callback, so a binding that arrives after
        // the page has changed still goes to the right place. The callback also holds this object,
        // which must still exist by then.
        if (_act.learn)
          _act.learn(prompt, [this, p = keyPlayer, action](const InputEvent& binding) {
            _options->playerSettings[p].bindings[action] = binding;
          });
      } else if (index == kKeyBackEntry || escape) {
        sound(index >= 0 ? SoundEffect::MenuEnter : SoundEffect::CantMove);
        open(Page::PlayerSelect);
      }
      break;
    }
  }
}

// Events take effect at once and nothing is queued, so handlePending() just has to follow the
// window's size.
void Screens::record(const MediaEvent& e) { handle(e); }

void Screens::handlePending(int width, int height) {
  if (width != _width || height != _height) resize(width, height);
}

void Screens::handle(const MediaEvent& e) {
  // The pointer is followed even while the menu is hidden, so that its position is right when the
  // menu appears.
  if (e.type == media_event::MouseMotion) {
    _pointerX = e.motion.x;
    _pointerY = e.motion.y;
  } else if (e.type == media_event::MouseButtonDown || e.type == media_event::MouseButtonUp) {
    _pointerX = e.button.x;
    _pointerY = e.button.y;
  }
  if (!visible) return;
  // Dragging the panel by its handle.
  const float left = alpha * static_cast<float>(_options->menuX);
  const float D = static_cast<float>(_height) - alpha * static_cast<float>(_height - _options->menuY);
  if (e.type == media_event::MouseButtonDown && e.button.button == media_event::ButtonLeft &&
      std::abs(static_cast<float>(_pointerX) - left) <= 10 && std::abs(static_cast<float>(_pointerY) - D) <= 10) {
    _dragging = true;
    // The press is used up by the handle; an entry lying under it must not be activated as well.
    return;
  }
  // Not a return: the release still has to reach the entries below, where it may complete a press.
  if (e.type == media_event::MouseButtonUp) _dragging = false;
  if (_dragging && e.type == media_event::MouseMotion) {
    _options->menuX = std::clamp(_pointerX, 0, _width - 1);
    _options->menuY = std::clamp(_pointerY, 0, _height - 1);
    return;
  }

  // Has to come before the loop, because entry() looks up its marks by index without a check.
  lay_out();
  // One layout serves the whole event. A selection made further down can scroll a long list, and
  // the entries must be tested where they were on screen.
  const Layout l = layout();
  int firedIndex = -1;
  // The loop goes on after a hit, so that the other entries in view update their marks too; the
  // first one that fired counts.
  for (int i = l.first; i < l.first + l.visibleCount; ++i)
    if (entry(l, i, e) && firedIndex < 0) firedIndex = i;
  for (int i = 0; i < static_cast<int>(_states.size()); ++i)
    if (_states[static_cast<std::size_t>(i)].hovered && i != selected) {
      // The pointer has marked another entry, so the selection follows it. select() clears the
      // other marks, and the loop ends because the selection it compares with has changed.
      select(i, true);
      break;
    }
  // The arrows act when released, so holding one down moves the selection a single step.
  if (e.type == media_event::KeyUp && e.key.keysym.sym == keys::Up) {
    sound(SoundEffect::MenuKeypress);
    // Over a running game the first entry (resume) is as far as Up goes: wrapping would land on QUIT.
    if (!(page == Page::StartMenu && resumeFlag && selected == 0)) select(selected - 1, false);
  } else if (e.type == media_event::KeyUp && e.key.keysym.sym == keys::Down) {
    sound(SoundEffect::MenuKeypress);
    select(selected + 1, false);
  }
  const bool escape = isKey(&e, media_event::KeyDown, keys::Escape);
  // A pad's Start or B over a paused game closes the menu and resumes (a keyboard's Escape steps towards QUIT).
  if (escape && madeByPad(e) && page == Page::StartMenu && resumeFlag) firedIndex = kRepeatOrResume;
  // Comes last, since it may open another page and replace the marks and the selection used above.
  if (firedIndex >= 0 || escape) fired(firedIndex, escape);
}

void Screens::lay_out() {
  // Compares just the number of entries, so the marks of an unchanged page survive. A new page
  // with as many entries is reset by open().
  if (_states.size() != entries().size()) _states.assign(entries().size(), EntryState{});
}

void Screens::draw(int width, int height) const {
  if (alpha <= 0) return;
  const Placement p = placement();
  const Layout& l = p.l;
  // The panel goes first, since the text is blended over it.
  drawPanel(p, width, height);
  begin_text(*_font);
  glColor4f(1, 1, 1, alpha);
  text(p.title.x, p.title.y, p.title.text, p.title.scale);
  for (int i = l.first; i < l.first + l.visibleCount; ++i) drawEntry(l, i);
  // Drawing the entries leaves other colours set, so white is chosen again for the bindings and
  // headings.
  glColor4f(1, 1, 1, alpha);
  for (const Placed& t : p.extras) text(t.x, t.y, t.text, t.scale);
  if (p.hint) drawHint(p.hintX, p.hintY, p.hintScale);
  end_text(*_font);
}
