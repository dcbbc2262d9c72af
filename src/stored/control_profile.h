#pragma once

struct Options;
struct PlayerSettings;

// The predefined binding sets for one player. Applying one overwrites all sixteen bindings of the player.
enum class ControlProfile : int {
  Custom = 0,
  Beginner = 1,
  Expert = 2,
  Joystick0 = 3,
  TwoPlayerP1 = 4,
  TwoPlayerP2 = 5,
  Cubeflip = 6,
  NoKeys = 7,
};

constexpr int kControlProfileCount = 8;

// Name ("Beginner"), options-dialog item ("beginner") and help text of a profile; "" outside 0..7.
const char* controlProfileName(int profile);
const char* controlProfileDialogItem(int profile);
const char* controlProfileHelp(int profile);

// Stores `profile` in the player's record, clears all bindings, sets profileApplied, then writes the profile's
// table (ids 1..6), nothing more (id 7) or logs "\nundefined keyboard profile" (any other id, 0 included).
// `options` is the record that holds `player`.
void applyControlProfile(Options& options, PlayerSettings& player, int profile);

// The profile number that the key-configuration screen's "profile:" item moves to: one up, 7 wraps to 1.
int nextControlProfile(int profile);
