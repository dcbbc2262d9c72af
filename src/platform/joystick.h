#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// The opened joysticks of a WORLD, in SDL device index order. Closes them when destroyed or rescanned.
class JoystickList {
 public:
  JoystickList() = default;
  ~JoystickList() { close(); }
  JoystickList(const JoystickList&) = delete;
  JoystickList& operator=(const JoystickList&) = delete;

  int count() const { return static_cast<int>(_handles.size()); }
  // Position of the joystick with SDL2 instance id `id`, or -1.
  int indexOf(SDL_JoystickID id) const;
  void close();
  void add(SDL_Joystick* handle, SDL_JoystickID id);

 private:
  std::vector<SDL_Joystick*> _handles;
  std::vector<SDL_JoystickID> _ids;
};

// What the scan reports of one joystick.
struct JoystickInfo {
  std::string name;
  int axes = 0, buttons = 0, hats = 0, balls = 0;
};

// The text of a scan: per joystick "\nJoystick no. " i and its name, axes, buttons, hats and balls; in HTML form
// wrapped in <ul> and <li>.
std::string joystickScanText(const std::vector<JoystickInfo>& joysticks, bool html);
// The text of a failed joystick initialisation.
std::string joystickFailureText(const std::string& error, bool html);

// Restarts the joystick subsystem, opens every joystick into `list` and returns the scan text. A failure gives
// the failure text (also written to the error log) and an empty list.
std::string scanJoysticks(JoystickList& list, bool html);

// The key-configuration screen's device text after a refresh: runs a plain scan.
std::string deviceSummary(JoystickList& list);
// Its text before the first refresh.
std::string deviceSummaryBeforeRefresh(const JoystickList& list);
// The summary for a given count and plain scan text (what deviceSummary composes).
std::string deviceSummaryText(int joystickCount, const std::string& plainScan);
