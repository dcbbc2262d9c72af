#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fx/sound_effect.h"
#include "menu/glm_menu.h"
#include "menu/glm_menu_system.h"
#include "menu/screens.h"

class glFont;
struct Options;

// What the menus ask of the application. WORLD implements it; each extra is one function, so a feature that
// arrives later fills in one place.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // Applies the style's preset (RepeatLast keeps it) and starts a game, or a preview behind the menu with `demo`.
  virtual void startGame(int style, int level, bool demo) = 0;
  virtual void resumeGame() = 0;
  virtual void quit() = 0;
  virtual void playMenuSound(SoundEffect effect) = 0;
  virtual void openOptionsDialog() = 0;  // "OPTIONS" of the start menu
  // extras: "highscores"; false when no view opened (the extras menu then stays open).
  virtual bool openHighscores() = 0;
  // Whether the view that "highscores" opened still shows (the extras menu comes back when it closes).
  virtual bool highscoresShown() const { return false; }
  virtual void checkForUpdates() = 0;  // extras: "check for updates"
  virtual void visitHomepage() = 0;    // extras: "visit homepage"
  // Closes and reopens the joysticks; returns the key configuration's device text.
  virtual std::string refreshDevices() = 0;
  // A game of the player's is running or paused (not the demo, not over): quitting would lose it.
  virtual bool gameRunning() const { return false; }
};

// The question before a quit would lose the running game.
extern const char* const kQuitQuestion;

// The welcome text of "first time help" and "quick help", and the about text.
extern const char* const kWelcomeText;
std::string aboutText();

// The in-game menus of one WORLD: the window's widget layer (menu tree and dialogs) and the screens.
//
// Where things stand: the screens' panel on the left; the menu tree to its right, its right edge kept clear of the
// statistics panel in the window's upper right corner; dialogs centred on the window. The tree shows beside the
// start menu and steps aside while another screen is open, so that the two never overlap.
//
// Who gets the keyboard: an open dialog takes every event. Otherwise, while the screens show, keys go to the screens
// and the menu tree takes only the mouse; while they are hidden the tree gets everything (it is hidden then too).
class GameMenus {
 public:
  // Sets up the screens and builds the menu tree (build_menus). `bigFont` draws the screens.
  void setup(MenuHost& host, Options& options, glFont* bigFont, int width, int height);
  void resize(int width, int height);

  // One event with y counted upwards, in the event stage of the window's menu system: true when a dialog or the
  // menu tree took it, so that nothing else is to see it.
  bool take_menu_event(const MediaEvent& event);
  // The same event in the screens' stage: theirs while they show.
  void take_screen_event(const MediaEvent& event);
  // Both stages in turn (true: taken by a dialog or the tree).
  bool handle_event(MediaEvent& event);
  // One physics step of the menu tree and the dialogs (physics_dt), and of the screens (their fade).
  void tick_menu_system();
  void step_screens(float dt);
  // A pad came or went: the key configuration shows the new device text.
  void devices_changed(const std::string& deviceText);
  // Lays out what the next frame draws for the 2D layer's size, with menuFont's metrics: the screens' entries, the
  // tree's menus (measured, the tree placed by its widest menu, then centred on that place; the screens' text ends
  // before it) and the dialogs. Before drawing, which only reads where they are.
  void lay_out(const glFont& menuFont, int width, int height);
  // Drawing: the screens (big font); the menu tree and the dialogs (menuFont). With the option "grab input" the
  // pointer is hidden: the tree is then neither drawn nor given events (the dialogs are).
  void draw_screens(int width, int height) const;
  void draw_tree(const glFont& menuFont, int width, int height) const;
  void draw_dialogs(const glFont& menuFont) const;
  // What draw_screens with draw_tree, and draw_dialogs, would draw, fed into `f` (app/participant.h, fingerprint).
  void fingerprint_screens_and_tree(Fingerprint& f, const glFont& menuFont) const;
  void fingerprint_dialogs(Fingerprint& f, const glFont& menuFont) const;
  // What the three draws above put where, from the last layout (the tree and each dialog as one panel); the
  // screens and the tree only with `screensAndTree`.
  void report(LayoutReport& report, const glFont& menuFont, bool screensAndTree = true) const;
  // Where the arena shows (the tree keeps clear of it); empty: unknown.
  LayoutBox arena;

  // Starts a game for the player. A 2- or 3-player game in which a player has no binding at all first asks:
  // "configure" opens that player's key configuration, "play anyway" starts the game.
  void request_game(int style, int level);
  // Every quit of the menus: at once without a game; with one running or paused, first the question
  // kQuitQuestion ("yes" quits; "no", Return and Escape keep the game and go back to it).
  void request_quit();
  // The screens and the menu tree come back (Escape in a game, a game that ended) or go (a game starts).
  void show_for_resume();
  void show_start_menu();
  void hide();
  // Shows the tree's open menu again (for a view that an entry of the tree hid, such as the highscore view, when
  // it closes; otherwise the tree comes back with the next visit of the start menu).
  void show_tree();
  bool screens_active() const { return screens.active(); }

  Glm_Menu_System system;
  Glm_Widget treeArea;                       // what the tree's menus centre on
  std::shared_ptr<Glm_Menu> root;            // the menu tree's root
  std::shared_ptr<Glm_Menu> keyDefinitions;  // "> define keys"
  std::shared_ptr<Glm_Item_Base> firstRootItem;
  Screens screens;

 private:
  friend void build_menus(GameMenus& menus, MenuHost& host, Options& options);
  void hide_tree();
  // Escape or the right button in a submenu of the tree: back to the menu it was opened from. True when it went.
  bool tree_back();
  std::vector<std::pair<Glm_Menu*, Glm_Menu*>> _treeParents;  // submenu, the menu that opens it
  bool tree_enabled() const;
  // The tree's place for the window size and its widest menu; the screens' text ends before it.
  void place_tree(int width, int height);
  bool _treeWanted = true;         // the screens show the start menu
  bool _highscoresOpened = false;  // "highscores" hid the extras for the highscore view
  MenuHost* _host = nullptr;
  Options* _options = nullptr;
};

// Builds the menu tree (root, extras, options, key definitions) into `menus.system` and shows the root.
void build_menus(GameMenus& menus, MenuHost& host, Options& options);

// How many players a game of `style` has (RepeatLast: the current parameters').
int playersOfStyle(const Options& options, int style);
// The first of the first `players` players with every binding unbound, or -1.
int firstPlayerWithoutBindings(const Options& options, int players);
