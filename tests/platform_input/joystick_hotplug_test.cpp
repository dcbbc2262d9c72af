// Pads plugged in and out while the game runs, with SDL's virtual joysticks: the list opens and closes them
// through the event edge, keeps each pad's number, the device text follows, and the learn widget captures the new
// pad's input under that number.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/glm_menu_system.h"
#include "platform/joystick.h"
#include "platform/sdl_event.h"

namespace {

struct Hotplug : testing::Test {
  JoystickList list;
  SdlEventEdge edge;
  std::vector<int> attached;

  void SetUp() override {
    const std::string scan = scanJoysticks(list, false);
    if (scan.find("Could not initialize") != std::string::npos) GTEST_SKIP() << scan;
    if (list.count() != 0) GTEST_SKIP() << "a real joystick is plugged in";
    edge.useJoysticks(&list);
    pump();
  }
  void TearDown() override {
    list.close();
    for (int i = static_cast<int>(attached.size()) - 1; i >= 0; --i) SDL_JoystickDetachVirtual(attached[i]);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  std::vector<MediaEvent> pump() {
    std::vector<MediaEvent> out;
    MediaEvent e;
    while (edge.poll(e)) out.push_back(e);
    return out;
  }
  // Plugs a virtual pad in; returns its SDL device index.
  int plug() {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 6, 1);
    EXPECT_GE(device, 0) << SDL_GetError();
    pump();
    return device;
  }
  SDL_Joystick* handleOf(int device) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device)); }
  void unplug(int device) {
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    pump();
  }
};

TEST_F(Hotplug, PadsComeAndGoAndKeepTheirNumbers) {
  const unsigned changes = list.changes();
  EXPECT_EQ(currentDeviceSummary(list), "* Keyboard\n* Joysticks: 0");
  const int first = plug();
  ASSERT_EQ(list.count(), 1);
  EXPECT_GT(list.changes(), changes);
  const std::string text = currentDeviceSummary(list);
  EXPECT_EQ(text.rfind("* Keyboard\n* Joysticks: 1\n\nJoystick Infos:\n\nJoystick no. 0\nname   : ", 0), 0u) << text;
  EXPECT_NE(text.find("buttons: 6"), std::string::npos);

  // The learn widget hears the new pad's button under its number.
  Glm_Menu_System menus;
  menus.set_area(800, 600);
  auto learn = menus.learn("press key/joy/mouse for \"hard drop\" :", {});
  ASSERT_EQ(SDL_JoystickSetVirtualButton(handleOf(first), 3, SDL_PRESSED), 0);
  SDL_JoystickUpdate();
  for (MediaEvent& e : pump()) menus.on_event(e);
  EXPECT_EQ(learn->capturedName, " Joy. 0, Button 3");

  // A second pad comes at 1; the first goes and leaves 0 empty; the second keeps 1.
  const int second = plug();
  EXPECT_EQ(list.count(), 2);
  unplug(first);
  EXPECT_EQ(list.count(), 1);
  EXPECT_NE(currentDeviceSummary(list).find("Joystick no. 1"), std::string::npos);
  EXPECT_EQ(currentDeviceSummary(list).find("Joystick no. 0"), std::string::npos);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(handleOf(second - 1), 1, 20000), 0);
  SDL_JoystickUpdate();
  bool heard = false;
  for (const MediaEvent& e : pump())
    if (e.type == media_event::JoyAxisMotion && e.jaxis.axis == 1) heard = e.jaxis.which == 1;
  EXPECT_TRUE(heard);

  // Plugged in again, the first pad gets its old number back.
  const int again = plug();
  EXPECT_EQ(list.count(), 2);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(handleOf(again), 2, SDL_PRESSED), 0);
  SDL_JoystickUpdate();
  int number = -1;
  for (const MediaEvent& e : pump())
    if (e.type == media_event::JoyButtonDown) number = e.jbutton.which;
  EXPECT_EQ(number, 0);
  attached = {second - 1, again};
}

}  // namespace
