#pragma once

#include <string>

// The program's string tables of actions and control profiles, as one object that the application creates once
// at start-up; it logs "\nglstrings free'd" when it goes. The texts themselves are constant tables
// (game_action.h, control_profile.h); this object only gives them their lifetime message and one access point.
class GlStrings {
 public:
  GlStrings() = default;
  ~GlStrings();
  GlStrings(const GlStrings&) = delete;
  GlStrings& operator=(const GlStrings&) = delete;

  std::string actionName(int action) const;
  std::string actionHelp(int action) const;
  std::string profileName(int profile) const;
  std::string profileHelp(int profile) const;
};
