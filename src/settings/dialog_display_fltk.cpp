// The toolkit's display connection, kept apart from the dialog: X11's headers define names (KeySym, None) that
// the game's own input records use.
#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

#include "s/log.h"
#include "settings/options_dialog_fltk.h"

void toolkitTurn() {
  if (fl_display != nullptr) Fl::check();
}

bool dialogDisplayAvailable() {
  if (fl_display != nullptr) return true;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    const char* name = std::getenv("DISPLAY");
    logError("\nthe options dialog cannot open the display \"", name ? name : "", "\"");
    return false;
  }
  fl_open_display(d);
  return true;
}
