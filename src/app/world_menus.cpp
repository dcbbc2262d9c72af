// What the menus ask of the game (MenuHost). Each extra that another part of the program provides is one function
// here; until that part is in the build, its entry says so in a message box rather than doing nothing.
#include "app/world.h"
#include "platform/joystick.h"
#include "settings/options.h"
#include "settings/options_file.h"

void WORLD::resumeGame() {
  ::resumeGame(session, clockMs());
  if (options.grabInput) grab_input(true);
}

void WORLD::openOptionsDialog() {
  menus.system.message_box(
      "The options dialog is not part of this build yet.\n\n"
      "Music, sound effects and visual effects can be switched\n"
      "in the menu: \"> extras\", \"> options\".\n"
      "Keys are set under \"CONTROLS\".\n\n"
      "The settings are kept in " +
      optionsPathFor(executable_path).filename().string());
}

bool WORLD::openHighscores() {
  menus.system.message_box("The highscore list is not part of this build yet.");
  return false;
}

void WORLD::checkForUpdates() {
  menus.system.message_box("Checking for a newer version is not part of this build yet.");
}

void WORLD::visitHomepage() { menus.system.message_box("Opening the home page is not part of this build yet."); }

std::string WORLD::refreshDevices() { return deviceSummary(joysticks); }
