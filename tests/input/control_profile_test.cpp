/*
 * Applies the numbered control profiles to player settings and compares the resulting bindings
 * with a table of expected names, then checks the texts that go with profiles and actions.
 * Bindings are read back through describeInput, so a wrong key shows up as a wrong name, while a
 * byte comparison catches leftovers that a name would hide. Most tests build their own options
 * from the defaults, so they can run in any order. Messages on stderr and stdout are captured and
 * compared in full, including their leading newline.
 */
#include "stored/control_profile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include "input/glstrings.h"
#include "stored/options.h"

namespace {

using Names = std::array<const char*, kGameActionCount>;

// Each profile's table, as the names of the sixteen bindings in action order.
const Names kTables[] = {
    // 1 Beginner
    {"left", "right", "down", "space", "left ctrl", "", "up", "", "", "", "", "", "left alt", "", "", ""},
    // 2 Expert
    {"left", "right", "down", "", "left ctrl", "", "x", "z", "c", "", "v", "", "", "up", "a", "s"},
    // 3 Joystick 0
    {" Joy. 0, Axis 0 = -101", " Joy. 0, Axis 0 = 100", " Joy. 0, Axis 1 = -101", "", " Joy. 0, Button 6", "",
     " Joy. 0, Button 0", " Joy. 0, Button 1", "", "", "", "", "", " Joy. 0, Axis 1 = 100", " Joy. 0, Button 7",
     " Joy. 0, Button 8"},
    // 4 2Player-P1
    {"left", "right", "down", "", "/", "", "up", "", "", "", "", "", "", "right ctrl", "", ""},
    // 5 2Player-P2
    {"a", "d", "s", "", "q", "", "w", "", "", "", "", "", "", "left ctrl", "", ""},
    // 6 Cubeflip
    {"left", "right", "down", "", "left ctrl", "", "d", "e", "s", "w", "a", "q", "", "up", "r", "f"},
};

// A profile binding is zero-filled except its kind, its own sub-record and ignoreModifiers.
void expectCleanBinding(const InputEvent& b) {
  // The expected event takes only the fields that belong to the binding's kind from the binding
  // itself. Everything else stays as in an unbound input, so data left in another sub-record makes
  // the comparison fail.
  InputEvent expected = unboundInput();
  expected.kind = b.kind;
  switch (b.kind) {
    case media_event::NoEvent:
      break;
    case media_event::KeyDown:
      expected.key.type = media_event::KeyDown;
      expected.key.keysym.sym = b.key.keysym.sym;
      break;
    case media_event::JoyAxisMotion:
      expected.joyAxis.type = media_event::JoyAxisMotion;
      expected.joyAxis.axis = b.joyAxis.axis;
      expected.joyAxis.value = b.joyAxis.value;
      // Profiles bind an axis only at its two extremes, which the tables above show as -101 and
      // 100.
      EXPECT_TRUE(b.joyAxis.value == -32768 || b.joyAxis.value == 32767);
      break;
    case media_event::JoyButtonDown:
      expected.joyButton.type = media_event::JoyButtonDown;
      expected.joyButton.button = b.joyButton.button;
      expected.joyButton.state = 1;
      break;
    default:
      ADD_FAILURE() << "unexpected kind " << int{b.kind};
  }
  // Comparing raw bytes covers the padding and the sub-records that the kind does not use, which
  // field checks would miss.
  EXPECT_EQ(std::memcmp(&b, &expected, sizeof b), 0) << describeInput(b);
}

TEST(ControlProfiles, EachProfileTable) {
  for (int profile = 1; profile <= 6; ++profile) {
    SCOPED_TRACE(std::string("profile ") + controlProfileName(profile));
    Options o = defaultOptions();
    PlayerSettings& p = o.playerSettings[2];
    // The expression is 7 - profile, so 1 is preceded by 6 and 3 by 4. As 7 is odd, the earlier
    // profile is never the one under test.
    applyControlProfile(o, p, 6 - profile + 1);  // something else first, to see every binding overwritten
    // The first call has already run, so the flag is cleared to make the check below depend on the
    // second call alone.
    p.profileApplied = 0;
    applyControlProfile(o, p, profile);
    EXPECT_EQ(p.profile, profile);
    EXPECT_EQ(p.profileApplied, 1);
    for (int a = 0; a < kGameActionCount; ++a) {
      EXPECT_EQ(describeInput(p.bindings[a]), kTables[profile - 1][a]) << gameActionName(a) << " (" << a << ")";
      expectCleanBinding(p.bindings[a]);
    }
    // The other players are untouched.
    EXPECT_EQ(o.playerSettings[0].profile, 1);
    // Player 0 still has the Beginner key for this action, so applying a profile to index 2 did
    // not leak into another player.
    EXPECT_EQ(describeInput(o.playerSettings[0].binding(GameAction::GravityDrop)), "space");
  }
}

// Profile 7 is a defined profile that binds nothing and stays silent. An undefined id clears the
// bindings as well, but also reports on stderr.
TEST(ControlProfiles, NoKeysAndUndefinedClearEverything) {
  Options o = defaultOptions();
  PlayerSettings& p = o.playerSettings[0];
  ::testing::internal::CaptureStderr();
  applyControlProfile(o, p, 7);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(p.profile, 7);
  for (const InputEvent& b : p.bindings) {
    EXPECT_EQ(describeInput(b), "");
    expectCleanBinding(b);
  }

  // 0 and 8 are the nearest ids outside the range 1 to 7, and -1 covers a negative one.
  for (int id : {0, 8, -1}) {
    // Fills the bindings again on each round; without it the loop would find them already empty
    // and prove nothing.
    applyControlProfile(o, p, 2);
    ::testing::internal::CaptureStderr();
    applyControlProfile(o, p, id);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\nundefined keyboard profile");
    // The undefined id is stored as given, not replaced by a valid one, and the profile still
    // counts as applied.
    EXPECT_EQ(p.profile, id);
    EXPECT_EQ(p.profileApplied, 1);
    for (const InputEvent& b : p.bindings) EXPECT_EQ(b.kind, 0);
  }
}

TEST(ControlProfiles, TwoPlayersOnOneKeyboardShareNoKey) {
  Options o = defaultOptions();
  applyControlProfile(o, o.playerSettings[0], 4);
  applyControlProfile(o, o.playerSettings[1], 5);
  // Comparing the key symbols alone is enough here because profiles 4 and 5 bind nothing but keys.
  // Unbound actions are skipped, since their symbols are all zero and would look like a shared
  // key.
  std::set<std::uint32_t> first;
  for (const InputEvent& b : o.playerSettings[0].bindings)
    if (b.kind) first.insert(b.key.keysym.sym);
  // Profile 4 binds six actions, so six distinct symbols also mean that no key serves two actions
  // of the same player.
  EXPECT_EQ(first.size(), 6u);
  for (const InputEvent& b : o.playerSettings[1].bindings)
    if (b.kind) {
      EXPECT_EQ(first.count(b.key.keysym.sym), 0u) << describeInput(b);
    }
}

TEST(ControlProfiles, KeyConfigurationCycleSkipsCustom) {
  // The cycle runs from 1 to 7 and wraps there, so it never reaches 8. Starting from 0 it enters
  // at 1.
  EXPECT_EQ(nextControlProfile(7), 1);
  EXPECT_EQ(nextControlProfile(6), 7);
  EXPECT_EQ(nextControlProfile(1), 2);
  EXPECT_EQ(nextControlProfile(0), 1);
}

TEST(ControlProfiles, TextsAndDefaults) {
  EXPECT_STREQ(controlProfileName(1), "Beginner");
  EXPECT_STREQ(controlProfileDialogItem(5), "2Player - Player 2");
  EXPECT_STREQ(controlProfileName(7), "no keys");
  // An id past the last profile gives an empty string, not a null pointer.
  EXPECT_STREQ(controlProfileName(8), "");
  // rfind with start position 0 can only match at the very beginning, so this is a prefix test
  // that leaves the rest of the text open.
  EXPECT_EQ(std::string(controlProfileHelp(2))
                .rfind("Hardcore Gamer profile:\nfull fledged keyboard layout\nas used "
                       "by expert players.",
                       0),
            0u);
  EXPECT_EQ(std::string(controlProfileHelp(6)).rfind("Cubeflip Profile:\n", 0), 0u);
  // The degree sign in the fonts' own code page (Latin-1 0xB0), not as UTF-8 bytes (drawn as "Â°").
  const std::string cubeflip = controlProfileHelp(6);
  EXPECT_NE(cubeflip.find("are done with 180\xB0"), std::string::npos);
  // The comma ends the hex escape. A hex digit directly after B0 would be read as part of it.
  EXPECT_NE(cubeflip.find("with 90\xB0,"), std::string::npos);
  // UTF-8 would write the degree sign as C2 B0, so the absence of C2 extends the check to the
  // whole text.
  EXPECT_EQ(cubeflip.find('\xC2'), std::string::npos);

  // The defaults: player 1 on Beginner, players 2 to 4 on no keys.
  const Options o = defaultOptions();
  EXPECT_EQ(o.playerSettings[0].profile, 1);
  EXPECT_EQ(describeInput(o.playerSettings[0].binding(GameAction::SonicDrop)), "left alt");
  for (int p = 1; p < 4; ++p) {
    EXPECT_EQ(o.playerSettings[p].profile, 7);
    for (const InputEvent& b : o.playerSettings[p].bindings) EXPECT_EQ(b.kind, 0);
  }
}

TEST(GameActions, NamesLabelsAndHelp) {
  EXPECT_STREQ(gameActionName(0), "move left");
  EXPECT_STREQ(gameActionLabel(2), "down / soft drop:");
  EXPECT_STREQ(gameActionName(5), "hold");
  EXPECT_STREQ(gameActionLabel(5), "hold:");
  EXPECT_STREQ(gameActionName(12), "hard drop+delay");
  EXPECT_STREQ(gameActionLabel(15), "far right:");
  EXPECT_STREQ(gameActionName(16), "");
  // The rotation names share one width, padded with an extra space where needed: "rotate
  // clockwise" is 6 + 2 + 9 = 17 characters.
  for (int a = 6; a <= 11; ++a) EXPECT_EQ(std::strlen(gameActionName(a)), 17u) << a;
}

TEST(GlStrings, TablesAndLifetimeMessage) {
  ::testing::internal::CaptureStdout();
  {
    // The inner block destroys the object before the captured output is read, because the message
    // appears on destruction. The exact comparison also shows that construction and the lookups
    // print nothing.
    GlStrings strings;
    EXPECT_EQ(strings.actionName(6), "rotate  clockwise");
    EXPECT_EQ(strings.profileName(3), "Joystick 0");
    EXPECT_EQ(strings.profileHelp(7).rfind("press enter", 0), 0u);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nglstrings free'd");
}

}  // namespace
