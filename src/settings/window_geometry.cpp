/*
 * Works out window and UI sizes by pure arithmetic on the numbers passed in, with no state kept
 * between calls. At creation the stored size is checked against the desktop, replaced by the
 * default rule where needed, and raised to the floor last. The UI size is derived separately from
 * the window's final size.
 */
#include "settings/window_geometry.h"

#include <algorithm>

WindowSize defaultWindowSize(int requestedWidth, int requestedHeight, int desktopWidth, int desktopHeight) {
  WindowSize s{requestedWidth, requestedHeight};
  if (s.width == 0) s.width = static_cast<int>(0.85f * static_cast<float>(desktopWidth));
  // Height and width are filled in independently, so one can be automatic while the other is kept.
  // On a 1024 x 768 desktop the automatic size is 870 x 618 (870.4 and 652.8 - 34, truncated).
  if (s.height == 0) s.height = static_cast<int>(0.85f * static_cast<float>(desktopHeight) - 34.0f);
  return s;
}

WindowSize resizeFloor(int width, int height) { return {std::max(width, 200), std::max(height, 200)}; }

WindowSize centredPosition(int width, int height, int desktopWidth, int desktopHeight) {
  return {static_cast<int>(desktopWidth * 0.5f - width * 0.5f), static_cast<int>(desktopHeight * 0.5f - height * 0.5f)};
}

WindowSizeDecision windowSizeAtCreation(int storedWidth, int storedHeight, int desktopWidth, int desktopHeight) {
  // A desktop that reports nothing usable gets the size the window code assumes when it cannot ask.
  if (desktopWidth <= 0 || desktopHeight <= 0) {
    desktopWidth = 1024;
    desktopHeight = 768;
  }
  // One oversized side discards both stored values: 1920 x 600 on a 1024 x 768 desktop becomes 870
  // x 618.
  const bool tooLarge = storedWidth > desktopWidth || storedHeight > desktopHeight;
  const bool negative = storedWidth < 0 || storedHeight < 0;
  const WindowSize wanted = tooLarge || negative
                                ? defaultWindowSize(0, 0, desktopWidth, desktopHeight)
                                : defaultWindowSize(storedWidth, storedHeight, desktopWidth, desktopHeight);
  // A stored 100 x 100 is raised to 200 x 200 here without counting as repaired.
  return {resizeFloor(wanted.width, wanted.height), tooLarge || negative};
}

bool storableWindowSize(int width, int height, int desktopWidth, int desktopHeight) {
  return width >= 200 && height >= 200 && width <= desktopWidth && height <= desktopHeight;
}

UiSize uiSize(int windowWidth, int windowHeight, bool fixedSizes) {
  constexpr int kDesignLines = 720;
  // Returning early keeps the scale from falling below 1 and a zero height out of the division. A
  // 1920 x 1080 window goes on to scale 1.5 and a 1280 x 720 layout.
  if (fixedSizes || windowHeight <= kDesignLines) return {1.0f, windowWidth, windowHeight};
  const float scale = static_cast<float>(windowHeight) / static_cast<float>(kDesignLines);
  return {scale, static_cast<int>(static_cast<float>(windowWidth) / scale), kDesignLines};
}
