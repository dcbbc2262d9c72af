/*
 * Checks the part of the options dialog that works without widgets: its tables of keys, sizes and
 * color buttons, its texts, and the functions that turn a choice into changed options. Those
 * functions take the Options they edit and, where a choice depends on an earlier one, an
 * OptionsDialogState. That state carries the selected player, a pending key assignment and the
 * restart flag from call to call, so the order of calls matters in these tests.
 */
#include "settings/options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "stored/control_profile.h"
#include "stored/game_action.h"
#include "stored/input_event.h"
#include "stored/options.h"

namespace {

// Every key of the keyboard window that assigns a code, against the table of the key codes: label (with its
// row, where a label repeats) -> SDL 1.2 code.
TEST(OptionsDialogKeyboard, EveryAssigningKeyGivesItsCode) {
  // A multimap, since labels repeat: "up", "down", "/" and "Strg" occur twice each.
  const std::multimap<std::string, int> expected = {
      {"Esc", 27},    {"F1", 282},   {"F2", 283},    {"F3", 284},    {"F4", 285},
      {"F5", 286},    {"F6", 287},   {"F7", 288},    {"F8", 289},    {"F9", 290},
      {"F10", 291},   {"F11", 292},  {"F12", 293},   {"`", 96},      {"1", 49},
      {"2", 50},      {"3", 51},     {"4", 52},      {"5", 53},      {"6", 54},
      {"7", 55},      {"8", 56},     {"9", 57},      {"0", 48},      {"-", 45},
      {"=", 61},      {"<--", 8},    {"ins", 277},   {"home", 278},  {"up", 280},
      {"num", 300},   {"/", 47},     {"tab", 9},     {"Q", 113},     {"W", 119},
      {"E", 101},     {"R", 114},    {"T", 116},     {"Y", 122},     {"U", 117},
      {"I", 105},     {"O", 111},    {"P", 112},     {"[", 91},      {"]", 93},
      {"return", 13}, {"del", 127},  {"end", 279},   {"down", 281},  {"caps l.", 301},
      {"A", 97},      {"S", 115},    {"D", 100},     {"F", 102},     {"G", 103},
      {"H", 104},     {"J", 106},    {"K", 107},     {"L", 108},     {";", 59},
      {"'", 39},      {"#", 35},     {"shift", 304}, {"<", 60},      {"Z", 121},
      {"X", 120},     {"C", 99},     {"V", 118},     {"B", 98},      {"N", 110},
      {"M", 109},     {",", 44},     {".", 46},      {"/", 47},      {"right shift", 303},
      {"up", 273},    {"Strg", 306}, {"ALT", 308},   {"SPACE", 32},  {"AltGr", 307},
      {"Strg", 305},  {"left", 276}, {"down", 274},  {"right", 275},
  };
  std::multimap<std::string, int> actual;
  int assigning = 0;
  for (const KeyboardKey& k : keyboardKeys()) {
    // A negative code marks a key that is drawn but assigns nothing.
    if (k.code < 0) continue;
    ++assigning;
    actual.emplace(k.label, k.code);
  }
  EXPECT_EQ(assigning, 84);
  // Entries with equal labels are compared in insertion order, so repeated labels must stand here
  // in the order of the key table: "Strg" with 306 before "Strg" with 305.
  EXPECT_EQ(actual, expected);
}

// Digits such as "7" also occur among the assigning keys; the entries here are the second ones,
// without a code. The multiset would show a label that is drawn twice.
TEST(OptionsDialogKeyboard, DrawnOnlyKeysAreTheKeypadAndThePrintGroup) {
  std::multiset<std::string> drawn;
  for (const KeyboardKey& k : keyboardKeys())
    if (k.code < 0) drawn.insert(k.label);
  const std::multiset<std::string> expected = {"print", "roll", "break", "*", "-", "7", "8",      "9", "+",
                                               "4",     "5",    "6",     "1", "2", "3", "return", "0", ","};
  EXPECT_EQ(drawn, expected);
}

TEST(OptionsDialogKeyboard, KeysStayInsideTheWindowAndDoNotOverlap) {
  const auto& keys = keyboardKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const KeyboardKey& a = keys[i];
    EXPECT_GE(a.x, 0) << a.label;
    EXPECT_GE(a.y, 32) << a.label << " overlaps the caption row";
    EXPECT_LE(a.x + a.w, 799) << a.label;
    EXPECT_LE(a.y + a.h, 231) << a.label;
    // Starting at i + 1 compares each pair once and no key with itself.
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      const KeyboardKey& b = keys[j];
      // Two rectangles are apart if one ends before the other begins, horizontally or vertically.
      // With <=, keys that touch count as apart: one from 0 to 10 and one starting at 10 pass.
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << a.label << " overlaps " << b.label;
    }
  }
}

// Each side is limited separately to 0 to 16384, so -5 becomes 0 and 99999 becomes 16384.
TEST(OptionsDialogResolution, SetResolutionStoresTheSizeAndNeedsARestart) {
  Options o = defaultOptions();
  OptionsDialogState s;
  EXPECT_EQ(setResolution(o, s, 800, 600), "800x600");
  EXPECT_EQ(o.windowWidth, 800);
  EXPECT_EQ(o.windowHeight, 600);
  EXPECT_TRUE(s.restartNeeded);
  // A size the window could not take is brought into range instead of being stored.
  EXPECT_EQ(setResolution(o, s, -5, 99999), "0x16384");
}

TEST(OptionsDialogResolution, CustomTextReadsNumbersAndTreatsTheRestAsAutomatic) {
  // Leading spaces are skipped and digits are read up to the first other character, so "800px"
  // gives 800. A negative number gives 0, and one too large for an int gives the upper limit 16384
  // instead of wrapping.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"1024", 1024}, {" 640", 640}, {"800px", 800},         {"", 0},
               {"abc", 0},     {"-3", 0},     {"99999999999", 16384}, {nullptr, 0}};
  // The null text is replaced in the message, because a null pointer must not be streamed as a
  // string.
  for (const Case& c : cases) EXPECT_EQ(resolutionFromText(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(OptionsDialogResolution, StandardItemsCarryTheSizeOfTheirLabel) {
  ASSERT_EQ(standardResolutions().size(), 13u);
  for (const StandardResolution& r : standardResolutions()) {
    // The label starts with width, a separator ("x" or the multiplication sign) and height.
    const std::string label = r.label;
    // rfind() with position 0 can match at the very start only, so this tests for a prefix.
    EXPECT_EQ(label.rfind(std::to_string(r.width), 0), 0u) << label;
    // The " (" pins the number to the end of the size: for 800x600 it looks for "600 (".
    EXPECT_NE(label.find(std::to_string(r.height) + " ("), std::string::npos) << label;
  }
  EXPECT_EQ(standardResolutions()[3].label, std::string("800x600 (svga)"));
}

// The restart flag: set by a size change, consumed by "ok" (which then asks for a restart), dropped by "later".
TEST(OptionsDialogRestart, OkConsumesAndLaterDropsTheRestartFlag) {
  Options o = defaultOptions();
  OptionsDialogState s;
  EXPECT_FALSE(confirmOptions(s)) << "ok without a change restarts nothing";
  setResolution(o, s, 640, 480);
  EXPECT_TRUE(confirmOptions(s));
  EXPECT_FALSE(s.restartNeeded);
  // confirmOptions() returns the flag and clears it in one call, so a second call finds nothing to
  // do.
  EXPECT_FALSE(confirmOptions(s)) << "a second ok does not restart again";
  setResolution(o, s, 1024, 768);
  postponeOptions(s);
  EXPECT_FALSE(s.restartNeeded);
  EXPECT_FALSE(confirmOptions(s));
  EXPECT_EQ(o.windowWidth, 1024) << "later keeps the size for the next start";
}

TEST(OptionsDialogProfiles, ProfileChoiceChangesOnlyTheSelectedPlayer) {
  Options o = defaultOptions();
  // A full copy, so that the other three players can be compared byte for byte after the change.
  const Options before = o;
  OptionsDialogState s;
  s.player = 2;
  chooseProfile(o, s, static_cast<int>(ControlProfile::Expert));
  EXPECT_EQ(o.playerSettings[2].profile, 2);
  EXPECT_EQ(o.playerSettings[2].binding(GameAction::RotateCw).key.keysym.sym, static_cast<std::uint32_t>('x'));
  for (int p : {0, 1, 3})
    EXPECT_EQ(std::memcmp(&o.playerSettings[p], &before.playerSettings[p], sizeof(PlayerSettings)), 0) << p;
  // "Custom" does nothing at all.
  const Options afterExpert = o;
  // Profile 0 is the custom one: choosing it must leave even the profile number at 2.
  chooseProfile(o, s, 0);
  EXPECT_EQ(std::memcmp(&o, &afterExpert, sizeof o), 0);
}

TEST(OptionsDialogBindings, AssigningAKeyMarksTheBindingAndStoresTheCode) {
  Options o = defaultOptions();
  OptionsDialogState s;
  s.player = 1;
  const std::string prompt = beginKeyAssignment(o, s, actionIndex(GameAction::RotateCw));
  EXPECT_EQ(prompt, "select key for rotate  clockwise");
  // A reference into o, so the checks after finishKeyAssignment() see the new code without
  // fetching the binding again.
  InputEvent& b = o.playerSettings[1].binding(GameAction::RotateCw);
  // The kind, the modifier flag and the modifier bits are written when the assignment begins;
  // finishing it adds the key code.
  EXPECT_EQ(b.kind, 2);
  EXPECT_EQ(b.ignoreModifiers, 1);
  EXPECT_EQ(b.key.keysym.mod, 0x4000u);
  EXPECT_TRUE(finishKeyAssignment(o, s, 'k'));
  EXPECT_EQ(b.key.keysym.sym, static_cast<std::uint32_t>('k'));
  EXPECT_EQ(describeInput(b), " + k");
  // The first key ended the pending assignment, so this one has no action to go to and 'k' stays.
  EXPECT_FALSE(finishKeyAssignment(o, s, 'j')) << "a second key without a new click assigns nothing";
  EXPECT_EQ(b.key.keysym.sym, static_cast<std::uint32_t>('k'));
  // Player 1's bindings were not touched.
  EXPECT_EQ(o.playerSettings[0].binding(GameAction::RotateCw).key.keysym.sym, 273u);
}

TEST(OptionsDialogBindings, HoldCanBeAssignedAlthoughNoActionUsesIt) {
  Options o = defaultOptions();
  OptionsDialogState s;
  EXPECT_EQ(beginKeyAssignment(o, s, actionIndex(GameAction::Hold)), "select key for hold");
  EXPECT_TRUE(finishKeyAssignment(o, s, 'h'));
  // A new state has player 0 selected, so the key lands in the first player's settings.
  EXPECT_EQ(o.playerSettings[0].binding(GameAction::Hold).key.keysym.sym, static_cast<std::uint32_t>('h'));
}

TEST(OptionsDialogTexts, HardwareModesListEachSizeOnce) {
  EXPECT_EQ(hardwareModesHtml({}, false), "<b>No modes available!</b>");
  // The flag takes precedence over the list: 640x480 is not mentioned.
  EXPECT_EQ(hardwareModesHtml({{640, 480}}, true), "<br>All resolutions available.");
  EXPECT_EQ(hardwareModesHtml({{1280, 720}, {1280, 720}, {800, 600}}, false),
            "<br>Available Modes:\n<ul><li>1280x720</li><li>800x600</li></ul>");
}

TEST(OptionsDialogTexts, AudioChoiceOffersDefaultThenTheListedDevices) {
  EXPECT_EQ(audioDeviceItems({}), std::vector<std::string>{"default"});
  // "default" comes first once, although the device list names it too, and the empty name is
  // dropped.
  EXPECT_EQ(audioDeviceItems({"OpenAL Soft", "default", ""}), (std::vector<std::string>{"default", "OpenAL Soft"}));
}

TEST(OptionsDialogColors, EveryPieceSlotHasAButtonAndFivePiecesTwo) {
  std::map<int, int> buttonsPerSlot;
  // operator[] starts a new slot at 0. Comparing whole maps below also fails on a button for a
  // slot that is not listed, such as 9.
  for (const ColorButton& b : colorButtons()) ++buttonsPerSlot[b.slot];
  const std::map<int, int> expected = {{5, 1}, {2, 2}, {4, 1},  {6, 2},  {1, 2}, {3, 2},
                                       {7, 2}, {8, 2}, {10, 1}, {11, 1}, {12, 1}};
  EXPECT_EQ(buttonsPerSlot, expected);
}

}  // namespace
