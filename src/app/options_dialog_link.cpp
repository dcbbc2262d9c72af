/*
 * Builds a fresh set of callbacks for the options dialog and moves it over, one set for a running
 * WORLD and a smaller one for the gap between two.
 */
#include "app/options_dialog_link.h"

#include "app/world.h"
#include "platform/joystick.h"
#include "settings/options_dialog_fltk.h"

void connectOptionsDialog(OptionsDialog& dialog, WORLD& world) {
  OptionsDialogServices s;
  // The callbacks hold the WORLD by reference, so disconnectOptionsDialog must run before that
  // WORLD is destroyed.
  s.joystickHtml = [&world] { return world.joystick_html(); };
  s.displayModes = [] {
    std::vector<DisplayMode> modes;
    for (const WindowSize& m : fullscreenModes()) modes.push_back(DisplayMode{m.width, m.height});
    return modes;
  };
  s.audioDevices = [&world] { return world.audio().deviceNames(); };
  s.audioDevicesHtml = [&world] { return world.audio().audioDevicesHtml(); };
  s.initAudio = [&world](const std::string& device) { world.audio().initAudio(device); };
  s.requestRestart = requestRestart;
  dialog.setServices(std::move(s));
}

void disconnectOptionsDialog(OptionsDialog& dialog) {
  // Between two WORLDs only the restart request is left (the presets window may still be answered).
  OptionsDialogServices s;
  s.requestRestart = requestRestart;
  dialog.setServices(std::move(s));
}
