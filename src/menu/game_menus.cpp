/*
 * Builds the menu tree and ties it to the start screens, the message boxes and the host that runs
 * the game. setup comes first: it stores the host and options, wires the screens' actions and
 * calls build_menus. An event goes to an open dialog first, then to the tree, and what neither
 * takes is left for the screens. tick_menu_system shows or hides the tree as the screens change
 * page, and lay_out measures and places it for drawing. The methods that show, hide or step back
 * through the tree share root->active as the record of the open menu.
 */
#include "menu/game_menus.h"

#include <algorithm>
#include <utility>

#include "menu/glm_painter_gl.h"
#include "render/font.h"
#include "s/version.h"
#include "stored/game_style.h"
#include "stored/options.h"

const char* const kWelcomeText =
    "Welcome to Cubelune!\n\n \t\t* quick start: \n\t\tclick on one of the predefined game modes \n\t\tand control the "
    "game with the cursor keys. \"space\"  \n\t\tdrops the tile, while \"cursor up\" rotates it. \n\n \t\t* "
    "customise:\n\t\tclick on \"extras\" and adjust your controls \n\t\tand your preferred playfield size and tile "
    "complexity. \n\n\t\t* mouse control: \n \t\tclick with mouse on the actual playtile. \n\t\tleft mouse button "
    "drops, right mouse button rotates.\n\t\tscroll wheel rotates too.";

namespace {
// Bounds every index into playerSettings here and sets how many entries the key menu gets.
constexpr int kPlayerCount = 4;

// Picks the events the tree may still see while the screens show; take_menu_event leaves the rest
// to the screens.
bool isMouseEvent(const MediaEvent& e) {
  return e.type == media_event::MouseMotion || e.type == media_event::MouseButtonDown ||
         e.type == media_event::MouseButtonUp;
}

// A plain item with an action.
std::shared_ptr<Glm_Item_Base> plainItem(const std::string& label, std::function<void()> action) {
  auto item = std::make_shared<Glm_Item_Base>(label);
  item->action = std::move(action);
  return item;
}

// Takes the menu as a raw pointer because the item is stored in that same menu; a shared_ptr back
// to it would form a cycle that never frees either.
std::shared_ptr<Glm_Item_Base> hideItem(const std::string& label, Glm_Menu* menu, std::function<void()> action) {
  auto item = std::make_shared<Glm_Menu_Item_Click_And_Hide>(label, menu);
  item->action = std::move(action);
  return item;
}
}  // namespace

std::string aboutText() {
  return std::string(
             "Cubelune\n\n"
             "A falling-block puzzle in three dimensions:\n"
             "clear rows, colour lines and squares,\n"
             "and watch what is left tumble down.\n\n"
             "Music, sounds, pictures and font were made\n"
             "for this game.\n\n"
             "you are playing Cubelune Version: ") +
         kProgramVersionText;
}

// Only the two multi-player styles have a fixed count; repeating the last game takes the count
// from the stored options, so a repeated three-player game gives 3. Any other style counts as one
// player.
int playersOfStyle(const Options& o, int style) {
  switch (static_cast<enum_game_style>(style)) {
    case enum_game_style::Bi:
      return 2;
    case enum_game_style::Tri:
      return 3;
    case enum_game_style::RepeatLast:
      return o.players;
    default:
      return 1;
  }
}

// Returns the lowest player index whose bindings all have kind 0, or -1 when each player checked
// has at least one binding. With 3 players, of whom only the last is blank, it returns 2. The
// count is capped at kPlayerCount because stored options may supply it and it indexes
// playerSettings.
int firstPlayerWithoutBindings(const Options& o, int players) {
  for (int p = 0; p < std::min(players, kPlayerCount); ++p) {
    const PlayerSettings& s = o.playerSettings[p];
    if (std::all_of(std::begin(s.bindings), std::end(s.bindings), [](const InputEvent& b) { return b.kind == 0; }))
      return p;
  }
  return -1;
}

// The entries' actions capture menus, host and options by reference and some menus by raw pointer,
// so all of these must outlive the tree.
void build_menus(GameMenus& menus, MenuHost& host, Options& options) {
  Glm_Menu_System& system = menus.system;
  auto root = std::make_shared<Glm_Menu>();
  root->parent = &menus.treeArea;
  Glm_Menu* r = root.get();
  auto extras = std::make_shared<Glm_Menu>();
  auto optionsMenu = std::make_shared<Glm_Menu>();
  auto keys = std::make_shared<Glm_Menu>();
  Glm_Menu* e = extras.get();

  auto welcome = [&system] { system.message_box(kWelcomeText); };
  // Decided once, while the tree is built: a change to usingDefaults afterwards does not swap this
  // entry.
  if (options.usingDefaults)
    menus.firstRootItem = plainItem("first time help", welcome);
  else
    menus.firstRootItem = hideItem("repeat last game", r,
                                   [&menus] { menus.request_game(static_cast<int>(enum_game_style::RepeatLast), 0); });
  root->add(menus.firstRootItem);
  const std::pair<const char*, enum_game_style> games[] = {
      {"Color Stackrun", enum_game_style::Color},     {"Coloris", enum_game_style::Coloris},
      {"Classic Stackrun", enum_game_style::Classic}, {"Puzzle Stackrun", enum_game_style::Puzzle},
      {"Extreme Stackrun", enum_game_style::Extreme}, {"Maniac Stackrun", enum_game_style::Maniac},
      {"Grow-Stackrun", enum_game_style::Grow},       {"BI-STACKRUN", enum_game_style::Bi},
      {"TRI-STACKRUN", enum_game_style::Tri},         {"Fuse-Stackrun", enum_game_style::Fuse},
  };
  // The style is copied into s, since the action runs long after this loop and its local table are
  // gone.
  for (const auto& [label, style] : games)
    root->add(hideItem(label, r, [&menus, s = static_cast<int>(style)] { menus.request_game(s, 0); }));
  root->add(std::make_shared<Glm_Menu_Item_Submenu>("> extras", r, extras, r));
  root->add(hideItem("quit", r, [&menus] { menus.request_quit(); }));

  extras->add(std::make_shared<Glm_Menu_Item_Submenu>("> options", e, optionsMenu, r));
  // Clicking hides the extras menu. If the view opens, the flag makes tick_menu_system bring the
  // menu back once the view closes; if it does not open, the menu is shown again right here.
  extras->add(hideItem("highscores", e, [&menus, &host, e] {
    if (host.openHighscores())
      menus._highscoresOpened = true;
    else
      e->show(true);
  }));
  extras->add(plainItem("check for updates", [&host] { host.checkForUpdates(); }));
  extras->add(plainItem("visit homepage", [&host] { host.visitHomepage(); }));
  extras->add(plainItem("quick help", welcome));
  extras->add(plainItem("about cubelune", [&system] { system.message_box(aboutText()); }));
  extras->add(std::make_shared<Glm_Menu_Item_Back>("< back", r, e, r));

  optionsMenu->add(std::make_shared<Glm_Menu_Item_Submenu>("> define keys", optionsMenu.get(), keys, r));
  optionsMenu->add(std::make_shared<Glm_Menu_Item_Bool>("music: ", "on", "off", &options.playMusic));
  optionsMenu->add(std::make_shared<Glm_Menu_Item_Bool>("sound fx: ", "on", "off", &options.playSoundEffects));
  optionsMenu->add(std::make_shared<Glm_Menu_Item_Bool>("visual fx: ", "on", "off", &options.specialEffects));

  // Each player's key configuration, so that the menu is more than its way back.
  for (int p = 0; p < kPlayerCount; ++p)
    keys->add(plainItem(playerLabel(p), [&menus, p] { menus.screens.openKeyConfig(p); }));
  keys->add(std::make_shared<Glm_Menu_Item_Back>("< back", e, keys.get(), r));

  // Child and parent pairs for tree_back. The root has no pair, which is what ends the way back
  // there.
  menus._treeParents = {{extras.get(), root.get()}, {optionsMenu.get(), extras.get()}, {keys.get(), optionsMenu.get()}};
  menus.root = root;
  menus.keyDefinitions = keys;
  system.root = root;
  root->show(true);
}

namespace {
// Room kept free for the statistics panel in the upper right corner.
constexpr float kStatisticsPanelRoom = 240;
constexpr float kTreeGap = 16;  // between the screens' text and the tree
}  // namespace

// The screens' actions capture this, and the host and options are kept as pointers, so the object
// must stay where it is and both must outlive it.
void GameMenus::setup(MenuHost& host, Options& options, glFont* bigFont, int width, int height) {
  _host = &host;
  _options = &options;
  system.set_area(width, height);
  treeArea.x = treeArea.y = 0;
  treeArea.w = static_cast<float>(width);
  treeArea.h = static_cast<float>(height);
  ScreenActions a;
  // A demo goes straight to the host; a real game goes through request_game, which may first ask
  // about a player without bindings.
  a.startGame = [this](int style, int level, bool demo) {
    if (demo)
      _host->startGame(style, level, true);
    else
      request_game(style, level);
  };
  a.resumeGame = [this] {
    hide();
    _host->resumeGame();
  };
  a.quit = [this] { request_quit(); };
  a.playSound = [this](SoundEffect effect) { _host->playMenuSound(effect); };
  a.openOptions = [this] { _host->openOptionsDialog(); };
  a.refreshDevices = [this] { return _host->refreshDevices(); };
  a.learn = [this](const std::string& prompt, std::function<void(const InputEvent&)> done) {
    system.learn(prompt, std::move(done));
  };
  screens.setup(&options, bigFont, width, height, std::move(a));
  build_menus(*this, host, options);
  // build_menus has just shown the root, so the remembered state must say so; otherwise the first
  // tick could miss that the tree has to be hidden.
  _treeWanted = true;
  place_tree(width, height);
}

// Sets the tree's column and the right limit of the screens' text. It relies on menu widths from
// an earlier layout, which is why lay_out calls it between two layout passes.
void GameMenus::place_tree(int width, int height) {
  // The widest of the tree's menus as last laid out.
  float widest = root ? root->w : 0;
  // The nesting follows the depth of the tree: extras, then options, then the key menu. A submenu
  // below those would not be measured.
  if (root)
    for (auto& item : root->items)
      if (Glm_Menu* sub = item->submenu()) {
        widest = std::max(widest, sub->w);
        for (auto& inner : sub->items)
          if (Glm_Menu* deeper = inner->submenu()) {
            widest = std::max(widest, deeper->w);
            for (auto& last : deeper->items)
              if (Glm_Menu* keys = last->submenu()) widest = std::max(widest, keys->w);
          }
      }
  const float W = static_cast<float>(width);
  treeArea.w = widest;
  // The smaller value wins: clear of the statistics panel, or centred and shifted right by a
  // quarter of the window. With a widest menu of 300, a 1280 window gives min(740, 810) = 740 and
  // a 1920 window min(1380, 1290) = 1290.
  float x = std::min(W - kStatisticsPanelRoom - widest, (W - widest) / 2 + W / 4);
  // Never over the arena: right of it, over the statistics panel if need be (which then gives way).
  if (!arena.empty()) x = std::max(x, arena.x + arena.w + kTreeGap);
  // The inner max keeps the upper bound from dropping below 0 when the menu is wider than the
  // window; std::clamp requires low <= high.
  treeArea.x = std::clamp(x, 0.0f, std::max(0.0f, W - widest));
  treeArea.y = 0;
  treeArea.h = static_cast<float>(height);
  screens.rightLimit = treeArea.x - kTreeGap;
}

void GameMenus::resize(int width, int height) {
  system.set_area(width, height);
  screens.resize(width, height);
  place_tree(width, height);
}

// A non-zero grabInput switches the tree off for input, layout, drawing, fingerprint and report
// alike. Dialogs do not depend on it. Before setup there are no options and the tree counts as
// enabled.
bool GameMenus::tree_enabled() const { return _options == nullptr || _options->grabInput == 0; }

// Returns true when the event is used up. It works on a copy because on_event marks a taken event
// by changing its type to NoEvent; the caller's event stays as it was. An open dialog swallows
// everything, whether it reacts or not.
bool GameMenus::take_menu_event(const MediaEvent& event) {
  MediaEvent e = event;
  if (system.has_dialog()) {
    system.on_event(e);
    return true;
  }
  if (!tree_enabled()) return false;
  // Escape and the right button lead back out of the tree's submenus; the event goes no further (the start menu
  // would take that Escape for a step towards QUIT).
  const bool back = (e.type == media_event::KeyDown && e.key.keysym.sym == keys::Escape) ||
                    (e.type == media_event::MouseButtonDown && e.button.button == media_event::ButtonRight);
  // At the root tree_back returns false, so the event carries on below: Escape is left to visible
  // screens, and the right button goes to the tree.
  if (back && tree_back()) return true;
  // While the screens show, the keyboard is theirs and the tree has only the pointer.
  if (screens.visible && !isMouseEvent(e)) return false;
  system.on_event(e);
  return e.type == media_event::NoEvent;
}

void GameMenus::take_screen_event(const MediaEvent& event) {
  if (screens.visible) screens.record(event);
}

// False means only that the menus did not take the event; the screens may still have recorded it.
bool GameMenus::handle_event(MediaEvent& e) {
  if (take_menu_event(e)) return true;
  take_screen_event(e);
  return false;
}

void GameMenus::tick_menu_system() {
  system.tick();
  // The tree follows the start menu: it comes when the screens show it and steps aside when they leave it. Only on
  // those changes, so that an entry that hid its own menu (the highscore view) is not overruled.
  const bool wanted = screens.visible && screens.page == Screens::Page::StartMenu;
  // The highscore view that "highscores" opened has closed: its menu comes back.
  if (_highscoresOpened && !_host->highscoresShown()) {
    _highscoresOpened = false;
    if (wanted) show_tree();
  }
  if (wanted != _treeWanted) {
    _treeWanted = wanted;
    if (wanted)
      show_tree();
    else
      hide_tree();
  }
}

void GameMenus::step_screens(float dt) { screens.step(dt); }

void GameMenus::devices_changed(const std::string& deviceText) { screens.devicesChanged(deviceText); }

// The first tree layout yields the widths place_tree needs; place_tree then moves treeArea, and
// the second layout puts the items into the moved area.
void GameMenus::lay_out(const glFont& menuFont, int width, int height) {
  screens.lay_out();
  GlmGlPainter metrics(menuFont);
  const bool tree = tree_enabled() && system.root;
  if (tree) system.root->layout(metrics);
  place_tree(width, height);
  if (tree) system.root->layout(metrics);
  for (auto& d : system.dialogs) d->layout(metrics);
}

void GameMenus::draw_screens(int width, int height) const {
  if (screens.active()) screens.draw(width, height);
}

void GameMenus::draw_tree(const glFont& menuFont, int, int) const {
  GlmGlPainter painter(menuFont);
  if (tree_enabled() && system.root) system.root->draw(painter, 1);
}

void GameMenus::draw_dialogs(const glFont& menuFont) const {
  GlmGlPainter painter(menuFont);
  for (const auto& d : system.dialogs) d->draw(painter, 1);
}

// Runs the tree through the same draw as draw_tree, only with another painter, so the fingerprint
// follows what is drawn. The flag added first records whether there is a tree at all.
void GameMenus::fingerprint_screens_and_tree(Fingerprint& f, const glFont& menuFont) const {
  screens.fingerprint(f);
  GlmGlPainter metrics(menuFont);
  GlmFingerprintPainter tree(metrics, f);
  f.add(tree_enabled() && system.root);
  if (tree_enabled() && system.root) system.root->draw(tree, 1);
}

void GameMenus::fingerprint_dialogs(Fingerprint& f, const glFont& menuFont) const {
  GlmGlPainter metrics(menuFont);
  GlmFingerprintPainter dialogs(metrics, f);
  f.add(system.dialogs.size());
  for (const auto& d : system.dialogs) d->draw(dialogs, 1);
}

// With screensAndTree false only the dialogs are reported. A panel is added only if drawing it
// produced some bounds.
void GameMenus::report(LayoutReport& r, const glFont& menuFont, bool screensAndTree) const {
  if (screensAndTree) screens.report(r);
  GlmGlPainter metrics(menuFont);
  if (screensAndTree && tree_enabled() && system.root) {
    GlmBoundsPainter tree(metrics);
    system.root->draw(tree, 1);
    if (tree.bounds.any) r.addPanel("menu tree", "open menu", tree.bounds.box());
  }
  for (const auto& d : system.dialogs) {
    GlmBoundsPainter dialog(metrics);
    d->draw(dialog, 1);
    if (dialog.bounds.any) r.addPanel("dialog", "message box", dialog.bounds.box());
  }
}

// Steps one level up and returns false if the tree is hidden or already at its root. From options,
// the first call opens extras, the second the root, and a third returns false.
bool GameMenus::tree_back() {
  if (!root || root->active == nullptr || !root->active->visible) return false;
  Glm_Menu* open = root->active;
  for (const auto& [sub, parent] : _treeParents) {
    if (sub != open) continue;
    parent->show(true);  // its items start small again and grow, as "< back" shows it
    for (auto& item : parent->items) item->shownW = item->shownH = 2 * item->radius;
    open->show(false);
    // All three must name the parent: show_tree, hide_tree and the next tree_back read
    // root->active to find the open menu.
    open->active = parent;
    parent->active = parent;
    root->active = parent;
    _host->playMenuSound(SoundEffect::MenuEnter);
    return true;
  }
  return false;
}

// Reopens the menu that was last active, not necessarily the root, so the player returns to the
// submenu they left.
void GameMenus::show_tree() {
  if (root && !root->active->visible) root->active->show(true);
}

void GameMenus::show_for_resume() {
  screens.showForResume();
  show_tree();
}

// Shows the tree at once, since tick_menu_system would do so only on a change of the wanted state.
void GameMenus::show_start_menu() {
  screens.showStartMenu();
  show_tree();
}

void GameMenus::hide_tree() {
  if (root && root->active->visible) root->active->show(false);
}

void GameMenus::hide() {
  screens.hide();
  hide_tree();
}

const char* const kQuitQuestion = "quit and lose the running game?";

void GameMenus::request_quit() {
  if (!_host->gameRunning()) {
    _host->quit();
    return;
  }
  // A repeated request while a box is open is dropped, so questions do not pile up.
  if (system.has_dialog()) return;
  // The safe answer is the default: the box opens on "no" (Return keeps the game), Escape presses "no" too; "yes" is
  // a Tab or Left away. Each "no" goes back to the game.
  auto box = system.message_box2(kQuitQuestion, "yes", "no", [this](const std::string&) { _host->quit(); });
  box->focus = Glm_Message_Box::kSecond;
  box->onDeclined = [this] {
    // Asked again because the game may have ended while the box was open.
    if (_host->gameRunning()) {
      hide();
      screens.resumeFlag = false;
      _host->resumeGame();
    }
  };
}

// Starts the game at once unless it has two or more players and one of them has no bindings;
// single-player games never ask. For a three-player style with only index 2 blank, the question
// names that player and "configure" opens that player's keys.
void GameMenus::request_game(int style, int level) {
  const int players = playersOfStyle(*_options, style);
  const int player = players >= 2 ? firstPlayerWithoutBindings(*_options, players) : -1;
  if (player < 0) {
    _host->startGame(style, level, false);
    return;
  }
  // The menus stay behind the question, so that closing it with Escape leaves the player in them.
  screens.visible = true;
  // The clicked entry has hidden its own menu, so the tree must be brought back explicitly.
  show_tree();
  const std::string name = playerLabel(player);
  auto box = system.message_box2(name + " has no keys, buttons or axes bound:\nthat player's pieces would fall\n" +
                                     "without anyone steering them.",
                                 "configure", "play anyway",
                                 [this, player](const std::string&) { screens.openKeyConfig(player); });
  // Neither answer is the safe one: Escape closes the question and the player stays in the menus.
  box->safeButton = Glm_Message_Box::kNoButton;
  // Calls the host directly; going through request_game would ask the same question again.
  box->onSecond = [this, style, level] { _host->startGame(style, level, false); };
}
