#include "platform/joystick.h"

#include "s/log.h"

int JoystickList::indexOf(SDL_JoystickID id) const {
  for (std::size_t i = 0; i < _ids.size(); ++i)
    if (_ids[i] == id) return static_cast<int>(i);
  return -1;
}

void JoystickList::close() {
  for (SDL_Joystick* j : _handles)
    if (j) SDL_JoystickClose(j);
  _handles.clear();
  _ids.clear();
}

void JoystickList::add(SDL_Joystick* handle, SDL_JoystickID id) {
  _handles.push_back(handle);
  _ids.push_back(id);
}

std::string joystickScanText(const std::vector<JoystickInfo>& joysticks, bool html) {
  const char* li = html ? "<li>" : "";
  std::string text;
  for (std::size_t i = 0; i < joysticks.size(); ++i) {
    const JoystickInfo& j = joysticks[i];
    if (html) text += "<ul>";
    text += "\nJoystick no. " + std::to_string(i);
    text += li + std::string("\nname   : ") + j.name;
    text += li + std::string("\naxes   : ") + std::to_string(j.axes);
    text += li + std::string("\nbuttons: ") + std::to_string(j.buttons);
    text += li + std::string("\nhats   : ") + std::to_string(j.hats);
    text += li + std::string("\nballs  : ") + std::to_string(j.balls);
    if (html) text += "</ul>";
  }
  return text;
}

std::string joystickFailureText(const std::string& error, bool html) {
  return std::string(html ? "<br>" : "") + "\nCould not initialize Joystick support:" + error;
}

std::string scanJoysticks(JoystickList& list, bool html) {
  list.close();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    const std::string text = joystickFailureText(SDL_GetError(), html);
    logError(text);
    return text;
  }
  SDL_JoystickEventState(SDL_ENABLE);
  std::vector<JoystickInfo> infos;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j) continue;  // unplugged while scanning
    list.add(j, SDL_JoystickInstanceID(j));
    JoystickInfo info;
    const char* name = SDL_JoystickName(j);
    info.name = name ? name : "";
    info.axes = SDL_JoystickNumAxes(j);
    info.buttons = SDL_JoystickNumButtons(j);
    info.hats = SDL_JoystickNumHats(j);
    info.balls = SDL_JoystickNumBalls(j);
    infos.push_back(info);
  }
  return joystickScanText(infos, html);
}

std::string deviceSummaryText(int joystickCount, const std::string& plainScan) {
  std::string text = "* Keyboard\n* Joysticks: " + std::to_string(joystickCount);
  if (joystickCount > 0) text += "\n\nJoystick Infos:\n" + plainScan;
  return text;
}

std::string deviceSummary(JoystickList& list) {
  const std::string scan = scanJoysticks(list, false);
  return deviceSummaryText(list.count(), scan);
}

std::string deviceSummaryBeforeRefresh(const JoystickList& list) {
  return "(press enter to refresh)\n* Keyboard\n* Joysticks: " + std::to_string(list.count());
}
