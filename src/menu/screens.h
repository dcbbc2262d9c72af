#pragma once

#include <functional>
#include <string>
#include <vector>

#include "input/media_event.h"

class glFont;
struct Options;

// What the screens ask of the WORLD.
struct ScreenActions {
  std::function<void(int style, int level, bool demo)> startGame;
  std::function<void()> resumeGame;
  std::function<void()> quit;
  std::function<void(int effect)> playSound;  // menu sounds by effect number (1, 21, 22, 23)
  std::function<bool()> openOptions;          // "OPTIONS": opens the options dialog; false when it cannot open
  std::function<std::string()> optionsText;   // what "OPTIONS" shows when the options dialog cannot open
  std::function<std::string()> controlsText;  // what "CONTROLS" shows until the key configuration exists
};

// One entry's state: activated (pressed, drawn red) and hovered (pointed at, with a triangle).
struct EntryState {
  bool activated = false;
  bool hovered = false;
};

// The start screens: start menu, game selection, level selection, on a translucent panel the player can drag.
// Drawn every frame with the big font; events are queued and run through the entries in order before drawing, so
// a press and release that arrive within one frame both count.
class Screens {
 public:
  enum class Page { StartMenu, GameSelect, LevelSelect, Info };

  void setup(Options* options, glFont* font, int windowWidth, int windowHeight, ScreenActions actions);
  // Keeps a copy of the event (y counted upwards, as drawn).
  void record(const MediaEvent& event) { _pending.push_back(event); }
  // Alpha follows visibility: up by 3 per second, down by 5 per second.
  void step(float dt);
  // Runs the pending events through the active page, then draws it.
  void draw(int windowWidth, int windowHeight);
  // The first half of draw: the pending events, in order (needs no GL).
  void handlePending(int windowWidth, int windowHeight);

  bool active() const { return visible || alpha > 0; }
  // Escape in a running game: pause is the caller's; the start menu comes back with "RESUME ACTIVE GAME".
  void showForResume();
  // After a game has ended: the start menu with the repeat entry.
  void showStartMenu();
  void hide() { visible = false; }

  bool visible = true;
  float alpha = 0;
  bool resumeFlag = false;
  Page page = Page::StartMenu;
  int selected = 0;
  int style = 1;  // the style whose levels are offered
  std::string infoTitle, infoText;

  // Entry layout for tests: the entry texts of the current page.
  std::vector<std::string> entries() const;

 private:
  struct Hint {
    std::string current, previous;
    float progress = 1;
  };
  // One pass over the page: with `event` the entries react, with `draw` they are drawn.
  void runPage(const MediaEvent* event, bool draw);
  bool entry(float x, float y, const std::string& text, int index, const MediaEvent* event, bool draw);
  void setHint(const std::string& hint);
  void drawHint(float x, float y);
  void drawPanel(int width, int height);
  void select(int index, bool withSound);
  void open(Page p);

  float lineHeight() const;
  float textWidth(const std::string& text) const;
  void text(float x, float y, const std::string& t) const;

  float _scale = 1.0f;
  Options* _options = nullptr;
  glFont* _font = nullptr;
  ScreenActions _act;
  std::vector<MediaEvent> _pending;
  std::vector<EntryState> _states;
  int _pointerX = -1, _pointerY = -1;
  bool _dragging = false;
  Hint _hint;
  int _width = 0, _height = 0;
};
