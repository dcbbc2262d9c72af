#pragma once

#include <string>
#include <vector>

#include "render/hud.h"
#include "render/layout_report.h"

class glFont;
class GameMenus;
class HighscoreScreen;
class LogConsole;
struct GameStatistics;
struct Options;
struct TitleOverlay;

// What one frame's 2D layer is made of.
struct FrameLayoutInput {
  int width = 0, height = 0;
  glFont* big = nullptr;                  // head-up display, the statistics' time, the screens
  glFont* small = nullptr;                // statistics lines, menu tree, dialogs, highscore view
  GameMenus* menus = nullptr;             // null until the resources are loaded
  HighscoreScreen* highscores = nullptr;  // drawn while shown
  const GameStatistics* stats = nullptr;
  const Options* options = nullptr;  // the bindings of the key reference under the pause text
  int level = 0;
  bool paused = false;    // the pause text shows (a paused game with the menus hidden)
  bool gameOver = false;  // "GAME OVER" shows (a player's game is over and its closing explosions run)
  bool over = false;      // the arena's game has ended: the head-up score is the final one
  std::string replay;     // the line over a watched replay (replayLine); empty: none
  std::string hint;       // the line at the bottom of a Mouse-O-Mania game (mouseHint); empty: none
  bool extras = true;     // computerSpeed above 0: logo, statistics panel, title and console are drawn
  const TitleOverlay* title = nullptr;
  LogConsole* console = nullptr;
  int arenaRows = 0, arenaColumns = 0;
};

// Where the 2D layer of one frame draws what. The front (the screens and the menu tree, the highscore view, the
// dialogs) always shows; of the back (title, console, head-up display, logo, statistics panel) each part only where
// the front and the parts before it leave room, so that nothing a player reads is drawn over anything else. The frame
// draws from this, and the layout test checks it.
struct FrameLayers {
  LayoutReport shown;  // every widget the frame draws
  LayoutBox arena;     // where the arena shows (not a widget: the menu tree keeps clear of it)
  std::vector<HudText> hud;
  std::vector<HudText> keys;   // the key reference under the pause text (small font)
  std::vector<HudText> notes;  // Mouse-O-Mania's hint and the watched replay's line, bottom right (small font)
  bool menus = false;          // screens and tree; not while the highscore view shows (it takes every event then)
  bool logo = false, statistics = false, title = false, console = false;
};
FrameLayers layoutFrame(const FrameLayoutInput& in);

// "REPLAY - <name> - score <score>" (without the name part when the row has none): who played the watched game and
// what it scored.
std::string replayLine(const std::string& name, int score);
