// Pads plugged in and out while the game runs, with SDL's virtual joysticks: the list opens and closes them
// through the event edge, keeps each pad's number, the device text follows, and the learn widget captures the new
// pad's input under that number. A recognised gamepad's controller events come as pad events and, for the menus,
// as the keys they stand for; its hat and trigger can be learnt and bound; the scan keeps it open; the player's own
// mapping file recognises a pad SDL does not know.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/bindings.h"
#include "menu/glm_menu_system.h"
#include "os/save_file.h"
#include "platform/joystick.h"
#include "platform/sdl_event.h"
#include "settings/options_file.h"
#include "stored/options.h"
#include "virtual_pad.h"

namespace {

struct Hotplug : testing::Test {
  JoystickList list;
  SdlEventEdge edge;
  std::vector<int> attached;

  void SetUp() override {
    allowPadEventsInBackground();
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
  static std::vector<MediaEvent> ofType(const std::vector<MediaEvent>& events, std::uint8_t type) {
    std::vector<MediaEvent> out;
    for (const MediaEvent& e : events)
      if (e.type == type) out.push_back(e);
    return out;
  }
  // The keys among `events`, as "+up" (pressed) and "-up" (let go), each checked to come from pad 0.
  static std::string keysOf(const std::vector<MediaEvent>& events) {
    std::string text;
    for (const MediaEvent& e : events) {
      if (e.type != media_event::KeyDown && e.type != media_event::KeyUp) continue;
      EXPECT_TRUE(madeByPad(e));
      EXPECT_EQ(e.key.which, media_event::PadKeys | 0);
      text += (e.type == media_event::KeyDown ? " +" : " -") + std::string(keyName(e.key.keysym.sym));
    }
    return text;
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

TEST_F(Hotplug, ARecognisedPadSendsPadEventsAndTheMenuKeys) {
  VirtualPad pad;
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  const std::vector<MediaEvent> plugged = pump();
  ASSERT_EQ(ofType(plugged, media_event::PadAdded).size(), 1u);
  EXPECT_EQ(ofType(plugged, media_event::PadAdded)[0].pad.number, 0);
  ASSERT_TRUE(list.recognised(0));

  // A: the raw button (bindings keep matching it), the pad's A, and Return for the menus.
  pad.button(0, true);
  std::vector<MediaEvent> got = pump();
  ASSERT_EQ(ofType(got, media_event::JoyButtonDown).size(), 1u);
  ASSERT_EQ(ofType(got, media_event::PadButtonDown).size(), 1u);
  EXPECT_EQ(ofType(got, media_event::PadButtonDown)[0].pad.control, pad::A);
  EXPECT_EQ(keysOf(got), " +return");
  pad.button(0, false);
  EXPECT_EQ(keysOf(pump()), " -return");
  struct Case {
    int button;
    const char* keys;
  };
  for (const Case& c : {Case{1, " +escape -escape"}, Case{6, " +escape -escape"}, Case{2, ""}, Case{10, ""}}) {
    pad.button(c.button, true);
    pad.button(c.button, false);
    EXPECT_EQ(keysOf(pump()), c.keys) << c.button;
  }

  // The D-pad on the hat: the raw hat event carries its bits before; a diagonal holds two arrows.
  pad.hat(SDL_HAT_UP);
  got = pump();
  ASSERT_EQ(ofType(got, media_event::JoyHatMotion).size(), 1u);
  EXPECT_EQ(ofType(got, media_event::JoyHatMotion)[0].jhat.previous, 0);
  EXPECT_EQ(keysOf(got), " +up");
  pad.hat(SDL_HAT_RIGHTUP);
  got = pump();
  EXPECT_EQ(ofType(got, media_event::JoyHatMotion)[0].jhat.previous, hat::Up);
  EXPECT_EQ(keysOf(got), " +right");
  pad.hat(SDL_HAT_CENTERED);
  got = pump();
  EXPECT_NE(keysOf(got).find("-up"), std::string::npos);
  EXPECT_NE(keysOf(got).find("-right"), std::string::npos);

  // The left stick past half its travel holds an arrow and repeats it like a held key; centred it lets go.
  pad.axis(1, 30000);
  got = pump();
  EXPECT_EQ(keysOf(got), " +down");
  ASSERT_FALSE(ofType(got, media_event::PadAxisMotion).empty());
  pad.axis(1, 12000);  // between a quarter and half: still held
  EXPECT_EQ(keysOf(pump()), "");
  // (The clock jumps ahead here; the edge's own polls, with SDL's clock, come again only once the stick is let go.)
  std::vector<MediaEvent> repeats;
  const std::uint32_t now = SDL_GetTicks();
  edge.repeatStick(now + 100, repeats);
  EXPECT_EQ(keysOf(repeats), "") << "repeated before its delay";
  edge.repeatStick(now + 410, repeats);
  EXPECT_EQ(keysOf(repeats), " -down +down");
  repeats.clear();
  edge.repeatStick(now + 420, repeats);
  EXPECT_EQ(keysOf(repeats), "") << "not again before its interval";
  edge.repeatStick(now + 540, repeats);
  EXPECT_EQ(keysOf(repeats), " -down +down");
  pad.axis(1, 0);
  EXPECT_EQ(keysOf(pump()), " -down");
  repeats.clear();
  edge.repeatStick(now + 10000, repeats);
  EXPECT_TRUE(repeats.empty());

  // Scanning again (the key configuration's refresh) keeps the pad open: its events still come.
  scanJoysticks(list, false);
  EXPECT_EQ(list.count(), 1);
  pad.button(3, true);
  EXPECT_EQ(ofType(pump(), media_event::PadButtonDown).size(), 1u) << "the scan closed the pad";

  // Pulled out: the pad's loss is an event of its own.
  pad.detach();
  got = pump();
  ASSERT_EQ(ofType(got, media_event::PadRemoved).size(), 1u);
  EXPECT_EQ(ofType(got, media_event::PadRemoved)[0].pad.number, 0);
}

// The learn widget takes a hat direction and a trigger measured from its rest; the trigger's binding is pressed
// past the middle and let go by a jump back to rest; a hat binding is saved in the options file and read back.
TEST_F(Hotplug, HatsAndTriggersAreLearntBoundAndStored) {
  VirtualPad pad;
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  pump();
  Glm_Menu_System menus;
  menus.set_area(800, 600);
  Options options = defaultOptions();

  auto learn = menus.learn("press key/joy/mouse for \"move left\" :",
                           [&](const InputEvent& b) { options.playerSettings[0].binding(GameAction::MoveLeft) = b; });
  pad.hat(SDL_HAT_LEFT);  // also the Left key for the menus: neither captured nor obeyed here
  for (MediaEvent& e : pump()) menus.on_event(e);
  EXPECT_EQ(learn->capturedName, " Joy. 0, Hat 0 left");
  pad.hat(SDL_HAT_CENTERED);
  for (MediaEvent& e : pump()) menus.on_event(e);
  pad.button(0, true);  // A is Return for the menus, but here it is a button to learn
  for (MediaEvent& e : pump()) menus.on_event(e);
  EXPECT_EQ(learn->capturedName, " Joy. 0, Button 0");
  pad.button(0, false);
  pad.hat(SDL_HAT_LEFT);
  for (MediaEvent& e : pump()) menus.on_event(e);
  MediaEvent enter{};
  enter.key.type = media_event::KeyDown;
  enter.key.keysym.sym = keys::Return;
  menus.on_event(enter);
  for (int i = 0; i < 3; ++i) menus.tick();
  ASSERT_EQ(describeInput(options.playerSettings[0].binding(GameAction::MoveLeft)), " Joy. 0, Hat 0 left");

  // Stored and read back from the options file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("cubelune_gamepad_" + std::to_string(getpid()) + ".cfg");
  ASSERT_TRUE(saveOptions(options, file, saveFileSafely));
  Options read = defaultOptions();
  loadOptions(read, file);
  std::filesystem::remove(file);
  const InputEvent& back = read.playerSettings[0].binding(GameAction::MoveLeft);
  EXPECT_EQ(std::memcmp(&back, &options.playerSettings[0].binding(GameAction::MoveLeft), sizeof back), 0);
  EXPECT_EQ(describeInput(back), " Joy. 0, Hat 0 left");

  // The right trigger (axis 5) rests at -32768: that is no press, nor is a touch short of the middle.
  auto trigger = menus.learn("press key/joy/mouse for \"gravity gun\" :", {});
  pad.axis(5, -20000);
  const std::vector<MediaEvent> touched = pump();
  for (MediaEvent e : touched) menus.on_event(e);
  EXPECT_EQ(trigger->captured.kind, 0) << trigger->capturedName;
  pad.axis(5, 10000);
  const std::vector<MediaEvent> pulled = pump();
  for (MediaEvent e : pulled) menus.on_event(e);
  EXPECT_EQ(trigger->capturedName, " Joy. 0, Axis 5 = 100");
  const InputEvent binding = trigger->captured;
  EXPECT_EQ(binding.joyAxis.pad, axis_rest::Low);
  auto rawAxis = [](const std::vector<MediaEvent>& events) {
    for (const MediaEvent& e : events)
      if (e.type == media_event::JoyAxisMotion && e.jaxis.axis == 5) return inputFromEvent(e);
    ADD_FAILURE() << "no raw axis event";
    return unboundInput();
  };
  EXPECT_FALSE(pressesBinding(rawAxis(touched), binding));
  EXPECT_TRUE(pressesBinding(rawAxis(pulled), binding));
  pad.axis(5, -32768);  // let go at once: a jump back to rest
  const std::vector<MediaEvent> released = pump();
  EXPECT_TRUE(releasesBinding(rawAxis(released), binding));
}

// The player's own gamecontrollerdb.txt beside the options recognises a pad SDL knows no mapping for; a file past
// the size bound is not read.
TEST_F(Hotplug, ThePlayersOwnMappingFileRecognisesAPad) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("cubelune_pad_mappings_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "gamecontrollerdb.txt";
  VirtualPad pad("Cubelune unknown pad", false);
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  // SDL's own table does not know it: the virtual pad's automatic mapping has no D-pad. A mapping file's lines name
  // their platform (SDL reads only those of its own).
  std::ofstream(file) << "# the player's pads\n" << pad.mapping << "platform:Linux,\n";
  list.useMappingsFile(file);
  scanJoysticks(list, false);
  pump();
  ASSERT_EQ(list.count(), 1);
  pad.hat(SDL_HAT_DOWN);
  std::vector<MediaEvent> got = pump();
  EXPECT_EQ(ofType(got, media_event::PadButtonDown).size(), 1u) << "the file's D-pad mapping was not used";

  std::filesystem::resize_file(file, kMaxMappingsFileSize + 1);
  EXPECT_EQ(addPadMappings(file), -1);
  EXPECT_EQ(addPadMappings(folder / "missing.txt"), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
