#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Options;
struct InputEvent;

// What the options dialog does to the options record, kept apart from the toolkit so that it can be tested
// without a display. The FLTK windows (options_dialog_fltk.h) call these from their widget callbacks.

// The dialog's own state besides the options record.
struct OptionsDialogState {
  int player = 0;               // the player shown on the "Player controls" page
  int assignAction = -1;        // the binding waiting for a key of the keyboard window, -1 when none
  bool restartNeeded = false;   // a size or fullscreen change waits for "ok" (restart) or "later"
  int presetPlayerStyle = 0;    // presets window: 0 "casual gamer, beginner", 1 "expert gamer"
  int presetComputerSpeed = 1;  // presets window: 0 slow .. 3 high end
};

// Stores the size as the window size of the next WORLD and marks a restart as needed. Returns the text of
// "selected resolution:" (width + "x" + height). A size outside 0..16384 is brought into it (0 = automatic).
std::string setResolution(Options& options, OptionsDialogState& state, int width, int height);

// The numbers of the "custom (choose/edit):" inputs; anything that is not a number reads as 0 (automatic).
int resolutionFromText(const char* text);

// "ok": whether a restart of the WORLD is to be requested; restartNeeded is consumed either way.
bool confirmOptions(OptionsDialogState& state);
// "later": the change waits for the next start.
void postponeOptions(OptionsDialogState& state);

// The "profile:" choice: item 0 ("Custom") does nothing; items 1..7 apply that profile to the selected player.
void chooseProfile(Options& options, const OptionsDialogState& state, int item);

// A click on a binding button: the binding becomes a key-down binding (kind 2) with ignoreModifiers 1 and modifier
// mask 0x4000, keeping its key, and waits for a key of the keyboard window. Returns the keyboard window's prompt,
// "select key for " + the action's name.
std::string beginKeyAssignment(Options& options, OptionsDialogState& state, int action);
// A key of the keyboard window: its code becomes the waiting binding's key. False when no binding was waiting.
bool finishKeyAssignment(Options& options, OptionsDialogState& state, std::uint32_t keyCode);

// One key of the keyboard window ("IBM model M"), in window pixels of the 799 x 231 window.
struct KeyboardKey {
  const char* label;        // american layout
  const char* germanLabel;  // german layout
  int x, y, w, h;
  int code;         // the SDL 1.2 key code it assigns, -1 for a key that is only drawn
  const char* tip;  // tooltip where the label alone is unclear, else nullptr
};
const std::vector<KeyboardKey>& keyboardKeys();

// "Standard resolutions:" items with their sizes.
struct StandardResolution {
  const char* label;
  int width, height;
};
const std::vector<StandardResolution>& standardResolutions();
// The items of the width and height inputs.
const std::vector<const char*>& customWidthItems();
const std::vector<const char*>& customHeightItems();

// A full-screen mode of the display.
struct DisplayMode {
  int width, height;
};
// The "hardware modes:" text of the graphics page.
std::string hardwareModesHtml(const std::vector<DisplayMode>& modes, bool anySize);

// The audio page's text before the device list, and the device choice's items ("default", then the devices).
std::string audioTipHtml();
std::vector<std::string> audioDeviceItems(const std::vector<std::string>& devices);

// The credits page.
std::string creditsHtml();

// The colour slot that each piece button of the "Colors" tab edits.
struct ColorButton {
  const char* label;  // drawn on one button of each piece; nullptr on the piece's second button
  int slot;
  int x, y, w, h;  // relative to the tab's top-left corner
};
const std::vector<ColorButton>& colorButtons();
