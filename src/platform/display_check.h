#pragma once

#include <string>

// Whether the game can open a window at all, asked before anything tries to (the first-start dialog included).
// Without a display SDL would quietly fall back to its offscreen driver and the game would run invisibly; that
// driver (and the dummy one) counts only when asked for by SDL_VIDEODRIVER. On failure `reason` says why in words
// for the player. Leaves SDL's video initialised when it succeeds.
bool displayAvailable(std::string& reason);

// The check as start-up uses it: on failure one error line ("\nno display: ...") and false.
bool checkDisplay();
