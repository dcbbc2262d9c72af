#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fx/sound_effect.h"
#include "render/layout_report.h"
#include "s/fingerprint.h"
#include "stored/input_event.h"
#include "stored/media_event.h"

class glFont;
struct Options;

// How a player is named to the player: "Player 1" for index 0 (the options keep the index).
std::string playerLabel(int player);

// What the screens ask of the rest of the program (the menus object fills it in; tests fake it).
struct ScreenActions {
  // demo: a preview behind the menu; otherwise a game for the player (which may first ask about unbound players).
  std::function<void(int style, int level, bool demo)> startGame;
  std::function<void()> resumeGame;
  std::function<void()> quit;
  std::function<void(SoundEffect effect)> playSound;
  std::function<void()> openOptions;            // "OPTIONS"
  std::function<std::string()> refreshDevices;  // rescans the joysticks, returns the device text
  // Opens the learn widget with `prompt`; the callback gets the captured binding.
  std::function<void(const std::string& prompt, std::function<void(const InputEvent&)> done)> learn;
};

// One entry's state: activated (pressed, drawn red) and hovered (pointed at, with a triangle).
struct EntryState {
  bool activated = false;
  bool hovered = false;
};

// The screens: start menu, game selection, level selection, player selection and key configuration, text lists on
// a translucent panel the player can drag. Events are handled as they come (record); drawing only draws.
class Screens {
 public:
  enum class Page { StartMenu, GameSelect, LevelSelect, PlayerSelect, KeyConfig };
  // The start menu's entries, in order.
  enum StartEntry { kRepeatOrResume = 0, kStartNewGame, kOptions, kControls, kQuit };

  void setup(Options* options, glFont* font, int windowWidth, int windowHeight, ScreenActions actions);
  // Handles one event (y counted upwards, as drawn).
  void record(const MediaEvent& event);
  // Alpha follows visibility: up by 3 per second, down by 5 per second; the hints cross-fade.
  void step(float dt);
  // One state per entry of the page shown (after the page or its list changed): what draw reads.
  void lay_out();
  void draw(int windowWidth, int windowHeight) const;
  // Everything draw reads, fed into `f` (nothing but "not active" while it draws nothing).
  void fingerprint(Fingerprint& f) const;
  // Kept for callers that queue: handles nothing (events are handled as they come).
  void handlePending(int windowWidth, int windowHeight);
  // The window changed size.
  void resize(int windowWidth, int windowHeight);

  bool active() const { return visible || alpha > 0; }
  // Escape in a running game: pause is the caller's; the start menu comes back with "RESUME ACTIVE GAME".
  void showForResume();
  // After a game has ended: the start menu with the repeat entry.
  void showStartMenu();
  // The key configuration of `player`, with the device text rebuilt (from a two-button question, or the tree).
  void openKeyConfig(int player);
  void hide() { visible = false; }
  // New device text (a pad came or went); the hint follows while "refresh Device List" is selected.
  void devicesChanged(const std::string& text);

  bool visible = true;
  float alpha = 0;
  bool resumeFlag = false;
  Page page = Page::StartMenu;
  int selected = 0;
  int style = 1;      // the style whose levels are offered
  int keyPlayer = 0;  // whose keys the key configuration shows
  std::string deviceText;
  // Where the text must end (window pixels; 0: no limit but the panel's own width), so that it keeps clear of what
  // stands to the right of the panel (the menu tree).
  float rightLimit = 0;

  // The entry texts of the current page.
  std::vector<std::string> entries() const;
  // The title of the current page.
  std::string title() const;
  // The hint of the selected entry (key configuration and game selection; empty elsewhere).
  std::string hintOfSelected() const;
  // Where entry `index` is drawn (lower left corner, window pixels) and its size: for tests and the pointer.
  struct Box {
    float x, y, w, h;
  };
  Box entryBox(int index) const;
  // The hint cross-fade: the hint fading in, the one fading out, and the progress 0..1 (2 per second).
  const std::string& hintCurrent() const { return _hint.current; }
  const std::string& hintPrevious() const { return _hint.previous; }
  float hintProgress() const { return _hint.progress; }
  // Line height of the current page (smaller for long lists so they fit the window).
  float pageLineHeight() const;
  // What a draw puts where (nothing while alpha is 0): the panel with the title, the entries, the texts beside them
  // and the hint in it. The drawing takes its places from the same layout.
  void report(LayoutReport& report) const;
  // Whether the handle's lines across the window are drawn (the pointer is on the handle, or drags it).
  bool handleLinesShown() const { return placement().handleLines; }

 private:
  struct Hint {
    std::string current, previous;
    float progress = 1;
  };
  struct Layout {
    float L;         // line height
    float scale;     // font scale
    float x;         // text column
    float titleTop;  // top of the title line
    float firstY;    // lower edge of the first visible entry
    int first;       // first visible entry (long lists scroll)
    int visibleCount;
  };
  Layout layout() const;
  // A text at its place (lower left corner) in the font scaled by `scale`.
  struct Placed {
    float x = 0, y = 0, scale = 1;
    std::string text;
  };
  // Everything of one frame but the entries and the moving hint: panel, handle, title, the texts beside the entries,
  // and where the hint's line starts.
  struct Placement {
    Layout l;
    LayoutBox panel;  // the gradient quad
    float handleX = 0, handleY = 0;
    bool handleLines = false;  // the pointer is on the handle or drags it
    Placed title;
    std::vector<Placed> extras;  // the profile's name, the bindings, "advanced:"
    bool hint = false;
    float hintX = 0, hintY = 0, hintScale = 1;
  };
  Placement placement() const;
  // The y of entry `index` in the layout (headings take a row).
  float rowY(const Layout& l, int index) const;
  int rowsBefore(int index) const;  // entry index -> row number (with headings)
  // An event at entry `index`: whether it fires the entry.
  bool entry(const Layout& l, int index, const MediaEvent& event);
  void drawEntry(const Layout& l, int index) const;
  void fired(int index, bool escape);
  void setHint(const std::string& hint);
  void drawHint(float x, float y, float scale) const;
  void drawPanel(const Placement& p, int width, int height) const;
  void select(int index, bool withSound);
  void open(Page p);
  void sound(SoundEffect e) const {
    if (_act.playSound) _act.playSound(e);
  }
  void handle(const MediaEvent& e);

  float textWidth(const std::string& text, float scale) const;
  void text(float x, float y, const std::string& t, float scale) const;

  float _scale = 1.0f;
  Options* _options = nullptr;
  glFont* _font = nullptr;
  ScreenActions _act;
  std::vector<EntryState> _states;
  int _pointerX = -1, _pointerY = -1;
  bool _dragging = false;
  Hint _hint;
  int _width = 0, _height = 0;
};
