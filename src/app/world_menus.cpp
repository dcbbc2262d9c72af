// What the menus ask of the game (MenuHost). Each extra that another part of the program provides is one function
// here; until that part is in the build, its entry says so in a message box rather than doing nothing.
#include "app/world.h"
#include "platform/joystick.h"
#include "settings/options_dialog_fltk.h"
#include "settings/options_file.h"
#include "stored/options.h"

void WORLD::resumeGame() {
  _runner.command(SessionCommand::Resume, clockMs());
  if (_options.grabInput) grab_input(true);
}

void WORLD::openOptionsDialog() {
  if (_optionsDialog != nullptr && _optionsDialog->showOptions()) return;
  // No dialog window can be shown (no display for the toolkit): say where the settings are.
  _menus.system.message_box(
      "The options dialog cannot open here.\n\n"
      "Music, sound effects and visual effects can be switched\n"
      "in the menu: \"> extras\", \"> options\".\n"
      "Keys are set under \"CONTROLS\".\n\n"
      "The settings are kept in\n" +
      _storage.optionsFile.string());
}

bool WORLD::openHighscores() { return _highscores && _highscores->openHighscores(); }

bool WORLD::highscoresShown() const { return _highscores && _highscores->shown(); }

void WORLD::checkForUpdates() {
  if (_highscores) _highscores->checkForUpdates();
}

void WORLD::visitHomepage() {
  if (_highscores) _highscores->visitHomepage();
}

std::string WORLD::refreshDevices() { return deviceSummary(_joysticks); }
