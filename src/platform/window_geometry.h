#pragma once

// The window size rules, kept free of SDL so they can be tested.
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
