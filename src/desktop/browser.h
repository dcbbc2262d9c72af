#pragma once

#include <string>

// Opens a web page in the desktop's browser through the system's opener (xdg-open), started directly with an
// argument vector, so no shell ever sees the address. Only http and https addresses are opened (anything else
// could be taken as an option or a local file by the opener). Returns whether the opener was started; it runs on
// its own and the game never waits for it.
bool openInBrowser(const std::string& url);

// Collects openers that have ended, without waiting (called once per frame), so none is left as a zombie.
void reapBrowserOpeners();
// Openers started and not yet collected.
int browserOpenersRunning();
