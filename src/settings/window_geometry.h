#pragma once

// The window size rules, kept free of SDL so they can be tested and fuzzed.
struct WindowSize {
  int width;
  int height;
};

// A requested size of 0 means "not set": 85 % of the desktop width, and 85 % of the desktop height less 34 pixels
// for the title bar and task bar (both truncated).
WindowSize defaultWindowSize(int requestedWidth, int requestedHeight, int desktopWidth, int desktopHeight);

// A window is never made smaller than 200 x 200.
WindowSize resizeFloor(int width, int height);

// Top-left corner that centres a window on the desktop (truncated).
WindowSize centredPosition(int width, int height, int desktopWidth, int desktopHeight);

// The size a window is created with from the stored size. A stored size larger than the desktop on either side
// cannot be recovered from by the player (the menu lies off-screen, a huge frame takes a minute to draw, and the
// same size would be saved again): it becomes the default size rule's result, and `repaired` says so. 0 still
// means automatic; the result is never below 200 x 200.
struct WindowSizeDecision {
  WindowSize size;
  bool repaired;
};
WindowSizeDecision windowSizeAtCreation(int storedWidth, int storedHeight, int desktopWidth, int desktopHeight);

// Whether a window size may be stored as the one to open with next time: within the desktop and at least
// 200 x 200, the bounds windowSizeAtCreation keeps.
bool storableWindowSize(int width, int height, int desktopWidth, int desktopHeight);

// The 2D layer's size for a window: the menus, the head-up display, the statistics panel and the highscore view
// are laid out in `width` x `height` units drawn `scale` pixels each. Windows taller than 720 lines grow them with
// their height (scale = height / 720, the layout that of a 720-line window of the same shape); at 720 lines and
// below, or with `fixedSizes` (the option `fixedUiSize`), they keep their pixel sizes (scale 1, the window's size).
struct UiSize {
  float scale;
  int width, height;
};
UiSize uiSize(int windowWidth, int windowHeight, bool fixedSizes);
