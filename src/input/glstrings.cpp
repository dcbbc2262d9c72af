#include "input/glstrings.h"

#include "input/control_profile.h"
#include "input/game_action.h"
#include "s/log.h"

GlStrings::~GlStrings() { logInfo("\nglstrings free'd"); }

std::string GlStrings::actionName(int action) const { return gameActionName(action); }
std::string GlStrings::actionHelp(int action) const { return gameActionHelp(action); }
std::string GlStrings::profileName(int profile) const { return controlProfileName(profile); }
std::string GlStrings::profileHelp(int profile) const { return controlProfileHelp(profile); }
