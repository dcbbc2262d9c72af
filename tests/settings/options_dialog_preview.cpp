// Shows one window of the options dialog with the default options, for screenshots and for looking at the layout:
//   options_dialog_preview general|controls|graphics|audio|colors|credits|keyboard|presets
// Runs until the window is closed (or the process is ended).
#include <cstring>
#include <iostream>
#include <string>

#include "settings/fltk_widgets_fltk.h"
#include "settings/options_dialog_fltk.h"
#include "stored/options.h"

int main(int argc, char** argv) {
  const std::string page = argc > 1 ? argv[1] : "general";
  if (!dialogDisplayAvailable()) return 1;
  Options options = defaultOptions();
  OptionsDialog dialog(options);
  OptionsDialogServices s;
  s.audioDevices = [] { return std::vector<std::string>{"OpenAL Soft"}; };
  s.audioDevicesHtml = [] {
    return std::string("available openAL audio devices:<br><ul><li>OpenAL Soft (default)</li>\n</ul>");
  };
  s.displayModes = [] { return std::vector<DisplayMode>{{1280, 720}, {1024, 768}, {800, 600}, {640, 480}}; };
  s.joystickHtml = [] { return std::string(""); };
  dialog.setServices(s);
  auto& w = dialog.w;
  Fl_Group* tabs[] = {w.general, w.controls, w.graphics, w.audio, w.colors, w.credits};
  const char* names[] = {"general", "controls", "graphics", "audio", "colors", "credits"};
  bool found = false;
  for (int i = 0; i < 6; ++i)
    if (page == names[i]) {
      dialog.showOptions();
      w.tabs->value(tabs[i]);
      found = true;
    }
  if (page == "keyboard") {
    dialog.fillOptionsDialog();
    w.bindings[0]->do_callback();
    found = true;
  } else if (page == "presets") {
    w.presetsWindow->label("first startup:");
    w.presetsWindow->show();
    found = true;
  }
  if (!found) {
    std::cerr << "unknown page " << page << "\n";
    return 2;
  }
  std::cout << "shown" << std::endl;
  return Fl::run();
}
