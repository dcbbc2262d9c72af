/*
 * Passes each lookup on to the free functions over the constant action and control profile tables,
 * and logs one line when the object is destroyed.
 */
#include "input/glstrings.h"

#include "s/log.h"
#include "stored/control_profile.h"
#include "stored/game_action.h"

GlStrings::~GlStrings() { logInfo("\nglstrings free'd"); }

std::string GlStrings::actionName(int action) const { return gameActionName(action); }
std::string GlStrings::actionHelp(int action) const { return gameActionHelp(action); }
std::string GlStrings::profileName(int profile) const { return controlProfileName(profile); }
std::string GlStrings::profileHelp(int profile) const { return controlProfileHelp(profile); }
