/*
 * Turns user actions into changes of the Options record and supplies the tables and HTML that the
 * pages show, without calling the widget toolkit. The caller owns both the record and an
 * OptionsDialogState, which carries what has to survive between two calls: the selected player,
 * the binding waiting for a key and the pending restart. A size change sets the restart flag, and
 * confirmOptions or postponeOptions clears it; beginKeyAssignment opens a key choice and
 * finishKeyAssignment closes it. The tables are built on first use and then handed out by
 * reference.
 */
#include "settings/options_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "stored/control_profile.h"
#include "stored/game_action.h"
#include "stored/input_event.h"
#include "stored/media_event.h"
#include "stored/options.h"

namespace {
// The largest window side the options accept (the options file's own limit).
constexpr int kMaxWindowSide = 16384;

// Zero passes through unchanged because it stands for an automatic size; negative input ends up
// there too.
int clampSide(int v) { return std::clamp(v, 0, kMaxWindowSide); }

// Guards the index into playerSettings; the functions below return before touching the record when
// it fails.
bool validPlayer(int p) { return p >= 0 && p < kMaxPlayers; }
// An action of -1, the mark for no waiting binding, fails here as well, so finishKeyAssignment
// needs no separate test for it.
bool validAction(int a) { return a >= 0 && a < kGameActionCount; }
}  // namespace

std::string setResolution(Options& options, OptionsDialogState& state, int width, int height) {
  // The clamped values are stored and then read back for the text: 20000 by -5 gives "16384x0".
  options.windowWidth = clampSide(width);
  options.windowHeight = clampSide(height);
  // Set even when the new size equals the old one, since nothing compares them.
  state.restartNeeded = true;
  return std::to_string(options.windowWidth) + "x" + std::to_string(options.windowHeight);
}

int resolutionFromText(const char* text) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  // strtol skips leading blanks and stops at the first character that is no digit, so "1024px"
  // reads as 1024. A number too big for a long comes back as the largest long and is then clamped
  // to 16384.
  const long v = std::strtol(text, &end, 10);
  // No digits were consumed, as with an empty field or a word.
  if (end == text) return 0;
  // Clamped while still a long: narrowing first could turn a huge number into a small or negative
  // int.
  return static_cast<int>(std::clamp<long>(v, 0, kMaxWindowSide));
}

bool confirmOptions(OptionsDialogState& state) {
  // Read before clearing: the answer is given once, and a second call returns false until another
  // change sets the flag.
  const bool restart = state.restartNeeded;
  state.restartNeeded = false;
  return restart;
}

// The new size or fullscreen flag already sits in the options record; what is dropped is the
// request to restart.
void postponeOptions(OptionsDialogState& state) { state.restartNeeded = false; }

void chooseProfile(Options& options, const OptionsDialogState& state, int item) {
  // The upper bound is exclusive. With an item or player out of range, such as -1 from a menu
  // without a selection, the record stays as it was.
  if (item < 1 || item >= kControlProfileCount || !validPlayer(state.player)) return;
  applyControlProfile(options, options.playerSettings[state.player], item);
}

std::string beginKeyAssignment(Options& options, OptionsDialogState& state, int action) {
  if (!validPlayer(state.player) || !validAction(action)) {
    // Drops an earlier wait as well; otherwise the next key would go to the action chosen before.
    state.assignAction = -1;
    return "";
  }
  // The binding is rewritten at the click, before a key is chosen. key.keysym.sym is left alone,
  // so the old key stays until finishKeyAssignment replaces it.
  InputEvent& b = options.playerSettings[state.player].bindings[action];
  b.kind = media_event::KeyDown;
  // The binding's kind and the key event inside it hold the type separately, so both have to say
  // key-down.
  b.key.type = media_event::KeyDown;
  b.ignoreModifiers = 1;
  // The dialog's own marker: a learned key reads " + " and its name.
  b.key.keysym.mod = mods::Mode;
  state.assignAction = action;
  return std::string("select key for ") + gameActionName(action);
}

bool finishKeyAssignment(Options& options, OptionsDialogState& state, std::uint32_t keyCode) {
  if (!validPlayer(state.player) || !validAction(state.assignAction)) return false;
  // The player is looked up again here rather than remembered, so state.player must stay the same
  // between the two calls if the key is to reach the binding that was clicked.
  options.playerSettings[state.player].bindings[state.assignAction].key.keysym.sym = keyCode;
  // One click assigns one key: a further call returns false until beginKeyAssignment runs again.
  state.assignAction = -1;
  return true;
}

// The order of the result is the order of defs, and the dialog relies on it when it swaps the
// labels by position.
const std::vector<KeyboardKey>& keyboardKeys() {
  // Columns and widths in quarter key units, rows 0 (function keys) to 5; converted to pixels below.
  struct Def {
    // Must not be null, because it also serves as the German label where german is nullptr.
    const char* label;
    const char* german;
    // Quarter units keep the staggered rows in whole numbers: Q starts at 6, one and a half keys
    // from the left. rows is 2 for a key that reaches into the next row.
    int col4, row, w4, rows, code;
    const char* tip;
  };
  // A code of -1 makes a key that is drawn but cannot be chosen. The layout changes the label and
  // not the code: the key reading "Y" or "Z" next to T assigns 'z' in both layouts.
  static const Def defs[] = {
      // Function row.
      {"Esc", nullptr, 0, 0, 4, 1, 27, nullptr},
      {"F1", nullptr, 8, 0, 4, 1, 282, nullptr},
      {"F2", nullptr, 12, 0, 4, 1, 283, nullptr},
      {"F3", nullptr, 16, 0, 4, 1, 284, nullptr},
      {"F4", nullptr, 20, 0, 4, 1, 285, nullptr},
      {"F5", nullptr, 26, 0, 4, 1, 286, nullptr},
      {"F6", nullptr, 30, 0, 4, 1, 287, nullptr},
      {"F7", nullptr, 34, 0, 4, 1, 288, nullptr},
      {"F8", nullptr, 38, 0, 4, 1, 289, nullptr},
      {"F9", nullptr, 44, 0, 4, 1, 290, nullptr},
      {"F10", nullptr, 48, 0, 4, 1, 291, nullptr},
      {"F11", nullptr, 52, 0, 4, 1, 292, nullptr},
      {"F12", nullptr, 56, 0, 4, 1, 293, nullptr},
      {"print", nullptr, 62, 0, 4, 1, -1, nullptr},
      {"roll", nullptr, 66, 0, 4, 1, -1, nullptr},
      {"break", nullptr, 70, 0, 4, 1, -1, nullptr},
      // Digit row.
      {"`", "^", 0, 1, 4, 1, 96, nullptr},
      {"1", nullptr, 4, 1, 4, 1, '1', nullptr},
      {"2", nullptr, 8, 1, 4, 1, '2', nullptr},
      {"3", nullptr, 12, 1, 4, 1, '3', nullptr},
      {"4", nullptr, 16, 1, 4, 1, '4', nullptr},
      {"5", nullptr, 20, 1, 4, 1, '5', nullptr},
      {"6", nullptr, 24, 1, 4, 1, '6', nullptr},
      {"7", nullptr, 28, 1, 4, 1, '7', nullptr},
      {"8", nullptr, 32, 1, 4, 1, '8', nullptr},
      {"9", nullptr, 36, 1, 4, 1, '9', nullptr},
      {"0", nullptr, 40, 1, 4, 1, '0', nullptr},
      {"-", "\xc3\x9f", 44, 1, 4, 1, '-', nullptr},
      {"=", "\xc2\xb4", 48, 1, 4, 1, '=', nullptr},
      {"<--", nullptr, 52, 1, 8, 1, 8, "backspace"},
      {"ins", nullptr, 62, 1, 4, 1, 277, nullptr},
      {"home", nullptr, 66, 1, 4, 1, 278, nullptr},
      {"up", nullptr, 70, 1, 4, 1, 280, "page up"},
      {"num", nullptr, 76, 1, 4, 1, 300, nullptr},
      {"/", nullptr, 80, 1, 4, 1, '/', nullptr},
      {"*", nullptr, 84, 1, 4, 1, -1, nullptr},
      {"-", nullptr, 88, 1, 4, 1, -1, nullptr},
      // Top letter row.
      {"tab", nullptr, 0, 2, 6, 1, 9, nullptr},
      {"Q", nullptr, 6, 2, 4, 1, 'q', nullptr},
      {"W", nullptr, 10, 2, 4, 1, 'w', nullptr},
      {"E", nullptr, 14, 2, 4, 1, 'e', nullptr},
      {"R", nullptr, 18, 2, 4, 1, 'r', nullptr},
      {"T", nullptr, 22, 2, 4, 1, 't', nullptr},
      {"Y", "Z", 26, 2, 4, 1, 'z', nullptr},  // as on a German keyboard
      {"U", nullptr, 30, 2, 4, 1, 'u', nullptr},
      {"I", nullptr, 34, 2, 4, 1, 'i', nullptr},
      {"O", nullptr, 38, 2, 4, 1, 'o', nullptr},
      {"P", nullptr, 42, 2, 4, 1, 'p', nullptr},
      {"[", "\xc3\x9c", 46, 2, 4, 1, '[', nullptr},
      {"]", "+", 50, 2, 4, 1, ']', nullptr},
      {"return", nullptr, 55, 2, 5, 2, 13, nullptr},
      {"del", nullptr, 62, 2, 4, 1, 127, nullptr},
      {"end", nullptr, 66, 2, 4, 1, 279, nullptr},
      {"down", nullptr, 70, 2, 4, 1, 281, "page down"},
      {"7", nullptr, 76, 2, 4, 1, -1, nullptr},
      {"8", nullptr, 80, 2, 4, 1, -1, nullptr},
      {"9", nullptr, 84, 2, 4, 1, -1, nullptr},
      {"+", nullptr, 88, 2, 4, 2, -1, nullptr},
      // Home row.
      {"caps l.", nullptr, 0, 3, 7, 1, 301, nullptr},
      {"A", nullptr, 7, 3, 4, 1, 'a', nullptr},
      {"S", nullptr, 11, 3, 4, 1, 's', nullptr},
      {"D", nullptr, 15, 3, 4, 1, 'd', nullptr},
      {"F", nullptr, 19, 3, 4, 1, 'f', nullptr},
      {"G", nullptr, 23, 3, 4, 1, 'g', nullptr},
      {"H", nullptr, 27, 3, 4, 1, 'h', nullptr},
      {"J", nullptr, 31, 3, 4, 1, 'j', nullptr},
      {"K", nullptr, 35, 3, 4, 1, 'k', nullptr},
      {"L", nullptr, 39, 3, 4, 1, 'l', nullptr},
      {";", "\xc3\x96", 43, 3, 4, 1, ';', nullptr},
      {"'", "\xc3\x84", 47, 3, 4, 1, '\'', nullptr},
      {"#", nullptr, 51, 3, 4, 1, '#', nullptr},
      {"4", nullptr, 76, 3, 4, 1, -1, nullptr},
      {"5", nullptr, 80, 3, 4, 1, -1, nullptr},
      {"6", nullptr, 84, 3, 4, 1, -1, nullptr},
      // Bottom letter row.
      {"shift", nullptr, 0, 4, 5, 1, 304, nullptr},
      {"<", nullptr, 5, 4, 4, 1, '<', nullptr},
      {"Z", "Y", 9, 4, 4, 1, 'y', nullptr},  // as on a German keyboard
      {"X", nullptr, 13, 4, 4, 1, 'x', nullptr},
      {"C", nullptr, 17, 4, 4, 1, 'c', nullptr},
      {"V", nullptr, 21, 4, 4, 1, 'v', nullptr},
      {"B", nullptr, 25, 4, 4, 1, 'b', nullptr},
      {"N", nullptr, 29, 4, 4, 1, 'n', nullptr},
      {"M", nullptr, 33, 4, 4, 1, 'm', nullptr},
      {",", nullptr, 37, 4, 4, 1, ',', nullptr},
      {".", nullptr, 41, 4, 4, 1, '.', nullptr},
      {"/", "-", 45, 4, 4, 1, '/', nullptr},
      {"right shift", nullptr, 49, 4, 11, 1, 303, nullptr},
      {"up", nullptr, 66, 4, 4, 1, 273, nullptr},
      {"1", nullptr, 76, 4, 4, 1, -1, nullptr},
      {"2", nullptr, 80, 4, 4, 1, -1, nullptr},
      {"3", nullptr, 84, 4, 4, 1, -1, nullptr},
      {"return", nullptr, 88, 4, 4, 2, -1, nullptr},
      // Space row.
      {"Strg", nullptr, 0, 5, 6, 1, 306, "left control"},
      {"ALT", nullptr, 6, 5, 6, 1, 308, nullptr},
      {"SPACE", nullptr, 12, 5, 29, 1, 32, nullptr},
      {"AltGr", nullptr, 42, 5, 6, 1, 307, nullptr},
      {"Strg", nullptr, 54, 5, 6, 1, 305, "right control"},
      {"left", nullptr, 62, 5, 4, 1, 276, nullptr},
      {"down", nullptr, 66, 5, 4, 1, 274, nullptr},
      {"right", nullptr, 70, 5, 4, 1, 275, nullptr},
      {"0", nullptr, 76, 5, 8, 1, -1, nullptr},
      {",", nullptr, 84, 5, 4, 1, -1, nullptr},
  };
  // The lambda runs once, on the first call. Later calls return the same vector, so references to
  // it stay valid while the program runs.
  static const std::vector<KeyboardKey> keys = [] {
    constexpr int kLeft = 20, kUnit = 33;  // 23 units of 33 pixels fill the 799-pixel window
    constexpr int kFunctionRowY = 36, kFunctionRowH = 26, kRowY = 70, kRowH = 31;
    std::vector<KeyboardKey> out;
    for (const Def& d : defs) {
      KeyboardKey k{};
      k.label = d.label;
      k.germanLabel = d.german ? d.german : d.label;
      // Multiplied before dividing, so the fraction is lost only at the end: Q gives 20 + 6 * 33 /
      // 4 = 69, whereas 6 / 4 * 33 would move it to 53.
      k.x = kLeft + d.col4 * kUnit / 4;
      // Two pixels are left as the gap to the next key: a plain key is 4 * 33 / 4 - 2 = 31 wide.
      k.w = d.w4 * kUnit / 4 - 2;
      // The function row stands apart at 36; row 1 starts at 70 and row 5 at 70 + 4 * 31 = 194.
      k.y = d.row == 0 ? kFunctionRowY : kRowY + (d.row - 1) * kRowH;
      // A key of two rows also covers the gap between them: 2 * 31 - 2 = 60.
      k.h = d.row == 0 ? kFunctionRowH : d.rows * kRowH - 2;
      k.code = d.code;
      k.tip = d.tip;
      out.push_back(k);
    }
    return out;
  }();
  return keys;
}

const std::vector<StandardResolution>& standardResolutions() {
  // Two labels are split after their last escape because a hex escape takes in every hex digit
  // that follows; joined, the first digits of the height would be read as part of it.
  static const std::vector<StandardResolution> r = {
      {"640x480 (vga)", 640, 480},
      {"720x486 (NTSC)", 720, 486},
      {"768x576 (PAL)", 768, 576},
      {"800x600 (svga)", 800, 600},
      {"1024x768 (CRT, Plasma)", 1024, 768},
      {"1280x720 (DLP, LCoS)", 1280, 720},
      {"1280\xc3\x97"
       "960 (LCD)",
       1280, 960},
      {"1280x1024 (4:3 LCD)", 1280, 1024},
      {"1366x768 (LCD-TV)", 1366, 768},
      {"1400x1050 (4:3 LCD)", 1400, 1050},
      {"1900x1200 (16:10 LCD)", 1900, 1200},
      {"1600\xc3\x97"
       "1200 (4:3 LCD)",
       1600, 1200},
      {"1920x1080 (fullHD LCD-TV)", 1920, 1080},
  };
  return r;
}

const std::vector<const char*>& customWidthItems() {
  // Texts rather than numbers, since the field is editable: resolutionFromText converts whatever
  // is picked or typed.
  static const std::vector<const char*> w = {"640",  "640",  "720",  "800",  "1024", "1280",
                                             "1360", "1366", "1400", "1600", "1900"};
  return w;
}

const std::vector<const char*>& customHeightItems() {
  static const std::vector<const char*> h = {"480",  "576",  "600",  "720",  "768", "960",
                                             "1024", "1050", "1080", "1200", "1900"};
  return h;
}

std::string hardwareModesHtml(const std::vector<DisplayMode>& modes, bool anySize) {
  // This wins over the list, so modes may be empty when anySize is set.
  if (anySize) return "<br>All resolutions available.";
  if (modes.empty()) return "<b>No modes available!</b>";
  std::string s = "<br>Available Modes:\n<ul>";
  // A display lists one size once per refresh rate and pixel format; the page lists each size once.
  std::set<std::pair<int, int>> seen;
  for (const DisplayMode& m : modes) {
    // insert reports false for a size already present. The set merely filters, so the page keeps
    // the order of modes: 800x600, 640x480, 800x600 prints as 800x600, 640x480.
    if (!seen.insert({m.width, m.height}).second) continue;
    s += "<li>" + std::to_string(m.width) + "x" + std::to_string(m.height) + "</li>";
  }
  return s + "</ul>";
}

// The text ends with an opened paragraph because the dialog appends the device list directly to
// it.
std::string audioTipHtml() {
  return "<b>Tip:</b><br>If you do not hear sounds or music, or have any audio troubles(cracks, stuttering etc.) "
         "please try <b>default</b> audio device. This one works with most audio cards.<p>";
}

std::vector<std::string> audioDeviceItems(const std::vector<std::string>& devices) {
  // The result has at least this one item, even when no device is reported. Names other than
  // "default" are not checked for repeats.
  std::vector<std::string> items{"default"};
  for (const std::string& d : devices)
    if (!d.empty() && d != "default") items.push_back(d);
  return items;
}

std::string creditsHtml() {
  return "<h2>Cubelune</h2>"
         "<p>A falling-block puzzle in three dimensions, written for this project by its own small team.</p>"
         "<h3>Thanks to</h3><ul>"
         "<li>SDL, for the window, the input and the joysticks</li>"
         "<li>OpenAL Soft and libvorbis, for sound and music</li>"
         "<li>FLTK, for this dialog</li>"
         "<li>Mesa, GLU and GLEW, for the drawing</li>"
         "<li>tinyxml2, bzip2, libjpeg-turbo and libcurl</li>"
         "<li>the DejaVu fonts, espeak-ng and SoX, from which the game's letters, voices and sounds were made</li>"
         "<li>GoogleTest, Xvfb and xdotool, which play the game before you do</li>"
         "</ul><p>Everybody who plays, reports a fault or sends a better idea.</p>";
}

// A shape made of two rectangles is two entries with one slot, so a click on either half selects
// the same colour: T is a 60x20 bar at 120,20 with a 20x20 foot at 140,40. The dialog finds a
// button's slot by its position in this table, so buttons must be created in the same order.
const std::vector<ColorButton>& colorButtons() {
  // Pieces on a 20-pixel grid; five pieces need two rectangles each.
  static const std::vector<ColorButton> b = {
      {"I", 5, 20, 20, 20, 80},       {"O", 4, 60, 20, 40, 40},        {"T", 6, 120, 20, 60, 20},
      {nullptr, 6, 140, 40, 20, 20},  {"S", 2, 200, 40, 40, 20},       {nullptr, 2, 220, 20, 40, 20},
      {"Z", 1, 20, 130, 40, 20},      {nullptr, 1, 40, 150, 40, 20},   {"J", 3, 120, 130, 20, 60},
      {nullptr, 3, 100, 170, 20, 20}, {"L", 7, 180, 130, 20, 60},      {nullptr, 7, 200, 170, 20, 20},
      {"B", 8, 20, 220, 20, 130},     {nullptr, 8, 260, 220, 20, 130}, {"4x4", 10, 50, 240, 40, 40},
      {"4x8", 11, 100, 240, 80, 40},  {"8x8", 12, 190, 240, 60, 60},
  };
  return b;
}
