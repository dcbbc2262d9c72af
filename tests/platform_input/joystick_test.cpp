/*
 * Checks the joystick texts from hand-made JoystickInfo lists first, then runs one real scan
 * against the SDL on the machine. The text checks compare whole strings, so a moved newline or tag
 * fails them.
 */
#include "platform/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(Joysticks, ScanTexts) {
  const std::vector<JoystickInfo> pads = {{"Pad A", 2, 10, 1, 0}, {"Pad B", 6, 12, 0, 1}};
  EXPECT_EQ(joystickScanText(pads, false),
            "\nJoystick no. 0\nname   : Pad A\naxes   : 2\nbuttons: 10\nhats   : 1\nballs  : 0"
            "\nJoystick no. 1\nname   : Pad B\naxes   : 6\nbuttons: 12\nhats   : 0\nballs  : 1");
  EXPECT_EQ(joystickScanText({pads[0]}, true),
            "<ul>\nJoystick no. 0<li>\nname   : Pad A<li>\naxes   : 2<li>\nbuttons: 10<li>\nhats   : 1<li>\nballs  "
            ": 0</ul>");
  EXPECT_EQ(joystickFailureText("no driver", true), "<br>\nCould not initialize Joystick support:no driver");
  EXPECT_EQ(joystickFailureText("no driver", false), "\nCould not initialize Joystick support:no driver");
  EXPECT_EQ(deviceSummaryText(0, ""), "* Keyboard\n* Joysticks: 0");
  EXPECT_EQ(deviceSummaryText(1, "\nJoystick no. 0"),
            "* Keyboard\n* Joysticks: 1\n\nJoystick Infos:\n\nJoystick no. 0");
  // A list that was never scanned counts as zero joysticks here.
  JoystickList none;
  EXPECT_EQ(deviceSummaryBeforeRefresh(none), "(press enter to refresh)\n* Keyboard\n* Joysticks: 0");
}

TEST(Joysticks, ScanOnThisMachine) {
  // No joystick is plugged in here; the scan must still run and agree with its list.
  JoystickList list;
  const std::string text = scanJoysticks(list, true);
  // With no joystick support the scan returns the failure text, and then the list has to be empty.
  if (text.find("Could not initialize") == std::string::npos) {
    EXPECT_EQ(list.count(), SDL_NumJoysticks());
    EXPECT_EQ(deviceSummary(list).rfind("* Keyboard\n* Joysticks: ", 0), 0u);
  } else {
    EXPECT_EQ(list.count(), 0);
  }
  // Joystick handles have to be closed while the subsystem that owns them is still running, so the
  // list goes first.
  list.close();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
