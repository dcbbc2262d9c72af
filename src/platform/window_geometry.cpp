/*
 * Plain arithmetic for window sizes and positions, free of SDL calls.
 */
#include "platform/window_geometry.h"

#include <algorithm>

// Each zero side is filled in separately: a 1024 x 768 desktop gives 870 x 618, fractions cut off.
WindowSize defaultWindowSize(int requestedWidth, int requestedHeight, int desktopWidth, int desktopHeight) {
  WindowSize s{requestedWidth, requestedHeight};
  if (s.width == 0) s.width = static_cast<int>(0.85f * static_cast<float>(desktopWidth));
  if (s.height == 0) s.height = static_cast<int>(0.85f * static_cast<float>(desktopHeight) - 34.0f);
  return s;
}

WindowSize resizeFloor(int width, int height) { return {std::max(width, 200), std::max(height, 200)}; }

// A window larger than the desktop gets negative coordinates.
WindowSize centredPosition(int width, int height, int desktopWidth, int desktopHeight) {
  return {static_cast<int>(desktopWidth * 0.5f - width * 0.5f), static_cast<int>(desktopHeight * 0.5f - height * 0.5f)};
}
