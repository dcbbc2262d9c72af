/*
 * Holds the predefined key and joystick layouts as constant tables and writes a chosen one into a
 * player's record. Applying a profile first unbinds every action and then fills in just the
 * actions its table lists, so an action absent from a table ends up unbound. Tables store plain
 * numbers, which are turned into full binding records by the builders of input_event.h at the
 * moment of writing. The display texts sit in a separate array indexed by the same profile number.
 */
#include "stored/control_profile.h"

#include <cstdint>

#include "s/log.h"
#include "stored/game_action.h"
#include "stored/input_event.h"
#include "stored/options.h"

namespace {

// The three texts are independent of each other: profile 0 is "custom keys" as a name but "Custom"
// as a dialog item.
struct ProfileText {
  const char* name;
  const char* dialogItem;
  const char* help;
};

// Row order must follow the ControlProfile values, because the number is used directly as the
// index. Too few rows would still compile and leave null pointers at the end. In the Cubeflip text
// a comma follows each \xB0; a hex escape swallows any hex digits after it, so a letter a to f or
// a digit placed there would change the character.
constexpr ProfileText kProfiles[kControlProfileCount] = {
    {"custom keys", "Custom", "user-defined key bindings."},
    {"Beginner", "beginner", "Beginner: common keyboard\nLayout as found in most PC\nStackrun games."},
    {"Expert", "Expert",
     "Hardcore Gamer profile:\nfull fledged keyboard layout\nas used by expert players.\nRotate both ways, flip and "
     "slide\nto the walls with single keys."},
    {"Joystick 0", "Joystick 0", "Joystick profile:\nShould work with most USB-\nJoysticks and Gamepads."},
    {"2Player-P1", "2Player Player1",
     "2Player, Player 1:\nSetting for two players\non one keyboard. Player 1\nuses the right side of the\nkeyboard."},
    {"2Player-P2", "2Player - Player 2",
     "2Player, Player 2:\nSetting for two players\non one keyboard. Player 2\nuses the left side of the\nkeyboard."},
    {"Cubeflip", "Cubeflip",
     "Cubeflip Profile:\nIf you grew up with classic 3D\nblock-flipping puzzlers, you may\nfeel at home with this "
     "layout.\nRotations around z-axis are done\nwith 90\xB0, while other rotations\nare done with 180\xB0, "
     "resulting in\nhorizontal/vertical flipping of\nthe piece under control."},
    {"no keys", "no keys",
     "press enter to select different,\npredefined keyboard layouts.\nor define your keys individually."},
};

// One table entry: the action and the binding it gets.
enum class Kind { Key, Axis, Button };
// The meaning of `a` depends on `kind`, and `b` is read for Axis entries alone; Key and Button
// entries carry 0 there.
struct Entry {
  GameAction action;
  Kind kind;
  std::int32_t a;  // key number, axis or button
  std::int32_t b;  // axis value
};

// The two ends of the signed 16-bit axis range, so the cast in writeTable loses nothing. Both lie
// far outside the dead zone of inputMatches and 65535 apart, which keeps opposite directions of
// one axis distinct.
constexpr std::int32_t kNeg = -32768;
constexpr std::int32_t kPos = 32767;

// Seven actions are bound; HardDrop and RotateCcw, for example, are not listed and stay unbound.
constexpr Entry kBeginner[] = {
    {GameAction::MoveLeft, Kind::Key, keys::Left, 0},       {GameAction::MoveRight, Kind::Key, keys::Right, 0},
    {GameAction::MoveDown, Kind::Key, keys::Down, 0},       {GameAction::GravityDrop, Kind::Key, keys::Space, 0},
    {GameAction::GravityGun, Kind::Key, keys::LeftCtrl, 0}, {GameAction::RotateCw, Kind::Key, keys::Up, 0},
    {GameAction::SonicDrop, Kind::Key, keys::LeftAlt, 0},
};
constexpr Entry kExpert[] = {
    {GameAction::MoveLeft, Kind::Key, keys::Left, 0}, {GameAction::MoveRight, Kind::Key, keys::Right, 0},
    {GameAction::MoveDown, Kind::Key, keys::Down, 0}, {GameAction::GravityGun, Kind::Key, keys::LeftCtrl, 0},
    {GameAction::RotateCw, Kind::Key, 'x', 0},        {GameAction::RotateCcw, Kind::Key, 'z', 0},
    {GameAction::RotateYCw, Kind::Key, 'c', 0},       {GameAction::RotateXCw, Kind::Key, 'v', 0},
    {GameAction::HardDrop, Kind::Key, keys::Up, 0},   {GameAction::MoveFarLeft, Kind::Key, 'a', 0},
    {GameAction::MoveFarRight, Kind::Key, 's', 0},
};
// MoveDown and HardDrop share axis 1 and differ just in the sign of the value. The builders leave
// the joystick number at 0, so these bindings match events of joystick 0 and no other.
constexpr Entry kJoystick[] = {
    {GameAction::MoveLeft, Kind::Axis, 0, kNeg},    {GameAction::MoveRight, Kind::Axis, 0, kPos},
    {GameAction::MoveDown, Kind::Axis, 1, kNeg},    {GameAction::GravityGun, Kind::Button, 6, 0},
    {GameAction::RotateCw, Kind::Button, 0, 0},     {GameAction::RotateCcw, Kind::Button, 1, 0},
    {GameAction::HardDrop, Kind::Axis, 1, kPos},    {GameAction::MoveFarLeft, Kind::Button, 7, 0},
    {GameAction::MoveFarRight, Kind::Button, 8, 0},
};
// This table and kTwoPlayerP2 have no key in common, which lets both be used on one keyboard at
// once. A key changed in one must be checked against the other.
constexpr Entry kTwoPlayerP1[] = {
    {GameAction::MoveLeft, Kind::Key, keys::Left, 0}, {GameAction::MoveRight, Kind::Key, keys::Right, 0},
    {GameAction::MoveDown, Kind::Key, keys::Down, 0}, {GameAction::GravityGun, Kind::Key, '/', 0},
    {GameAction::RotateCw, Kind::Key, keys::Up, 0},   {GameAction::HardDrop, Kind::Key, keys::RightCtrl, 0},
};
constexpr Entry kTwoPlayerP2[] = {
    {GameAction::MoveLeft, Kind::Key, 'a', 0}, {GameAction::MoveRight, Kind::Key, 'd', 0},
    {GameAction::MoveDown, Kind::Key, 's', 0}, {GameAction::GravityGun, Kind::Key, 'q', 0},
    {GameAction::RotateCw, Kind::Key, 'w', 0}, {GameAction::HardDrop, Kind::Key, keys::LeftCtrl, 0},
};
constexpr Entry kCubeflip[] = {
    {GameAction::MoveLeft, Kind::Key, keys::Left, 0}, {GameAction::MoveRight, Kind::Key, keys::Right, 0},
    {GameAction::MoveDown, Kind::Key, keys::Down, 0}, {GameAction::GravityGun, Kind::Key, keys::LeftCtrl, 0},
    {GameAction::RotateCw, Kind::Key, 'd', 0},        {GameAction::RotateCcw, Kind::Key, 'e', 0},
    {GameAction::RotateYCw, Kind::Key, 's', 0},       {GameAction::RotateYCcw, Kind::Key, 'w', 0},
    {GameAction::RotateXCw, Kind::Key, 'a', 0},       {GameAction::RotateXCcw, Kind::Key, 'q', 0},
    {GameAction::HardDrop, Kind::Key, keys::Up, 0},   {GameAction::MoveFarLeft, Kind::Key, 'r', 0},
    {GameAction::MoveFarRight, Kind::Key, 'f', 0},
};

// The array length is deduced, so tables of different sizes need no end marker. Each binding is
// replaced whole through the reference; if an action appeared twice, the later entry would win.
template <std::size_t N>
void writeTable(PlayerSettings& player, const Entry (&table)[N]) {
  for (const Entry& e : table) {
    InputEvent& binding = player.binding(e.action);
    switch (e.kind) {
      case Kind::Key:
        binding = keyBinding(static_cast<std::uint32_t>(e.a));
        break;
      case Kind::Axis:
        binding = axisBinding(static_cast<std::uint8_t>(e.a), static_cast<std::int16_t>(e.b));
        break;
      case Kind::Button:
        binding = joyButtonBinding(static_cast<std::uint8_t>(e.a));
        break;
    }
  }
}

}  // namespace

// The range check comes before the lookup, so -1 or 8 never reaches the array. The two functions
// below follow the same pattern.
const char* controlProfileName(int profile) {
  return profile >= 0 && profile < kControlProfileCount ? kProfiles[profile].name : "";
}
const char* controlProfileDialogItem(int profile) {
  return profile >= 0 && profile < kControlProfileCount ? kProfiles[profile].dialogItem : "";
}
const char* controlProfileHelp(int profile) {
  return profile >= 0 && profile < kControlProfileCount ? kProfiles[profile].help : "";
}

// The number is stored and the bindings are cleared before the profile is recognised. An unknown
// id, or 0 for the custom profile, therefore still wipes the player's keys and leaves that id in
// the record. Code that wants to keep user-defined keys must not pass 0 here.
void applyControlProfile(Options& /*options*/, PlayerSettings& player, int profile) {
  player.profile = profile;
  for (InputEvent& binding : player.bindings) binding = unboundInput();
  player.profileApplied = 1;
  switch (profile) {
    case 1:
      writeTable(player, kBeginner);
      break;
    case 2:
      writeTable(player, kExpert);
      break;
    case 3:
      writeTable(player, kJoystick);
      break;
    case 4:
      writeTable(player, kTwoPlayerP1);
      break;
    case 5:
      writeTable(player, kTwoPlayerP2);
      break;
    case 6:
      writeTable(player, kCubeflip);
      break;
    // Needs its own case although it writes nothing: without it, the deliberate empty layout would
    // be logged as undefined.
    case 7:
      break;
    default:
      logError("\nundefined keyboard profile");
      break;
  }
}

// Steps through 1 to 7 and leaves out the custom profile: 0 and 7 both lead to 1, 3 leads to 4,
// and a negative number such as -5 also gives 1.
int nextControlProfile(int profile) {
  const int next = profile + 1;
  return next > 7 || next < 1 ? 1 : next;
}
