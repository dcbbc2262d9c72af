#include "platform/joystick.h"

#include <algorithm>
#include <cstring>

#include "s/log.h"

namespace {
JoystickInfo describe(SDL_Joystick* j, int number) {
  JoystickInfo info;
  const char* name = SDL_JoystickName(j);
  info.name = name ? name : "";
  info.axes = SDL_JoystickNumAxes(j);
  info.buttons = SDL_JoystickNumButtons(j);
  info.hats = SDL_JoystickNumHats(j);
  info.balls = SDL_JoystickNumBalls(j);
  info.number = number;
  return info;
}
}  // namespace

int JoystickList::count() const {
  return static_cast<int>(std::count_if(_places.begin(), _places.end(), [](const Place& p) { return p.open; }));
}

int JoystickList::indexOf(SDL_JoystickID id) const {
  for (std::size_t i = 0; i < _places.size(); ++i)
    if (_places[i].open && _places[i].id == id) return static_cast<int>(i);
  return -1;
}

void JoystickList::close() {
  for (Place& p : _places)
    if (p.open && p.handle) SDL_JoystickClose(p.handle);
  _places.clear();
}

void JoystickList::add(SDL_Joystick* handle, SDL_JoystickID id) {
  Place p;
  p.handle = handle;
  p.id = id;
  if (handle) p.guid = SDL_JoystickGetGUID(handle);
  p.open = true;
  _places.push_back(p);
}

int JoystickList::deviceAdded(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id >= 0 && indexOf(id) >= 0) return indexOf(id);  // the scan opened it already
  SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
  if (!j) return -1;
  Place p;
  p.handle = j;
  p.id = SDL_JoystickInstanceID(j);
  p.guid = SDL_JoystickGetGUID(j);
  p.open = true;
  auto sameKind = [&](const Place& q) {
    return !q.open && q.id >= 0 && std::memcmp(q.guid.data, p.guid.data, sizeof p.guid.data) == 0;
  };
  auto it = std::find_if(_places.begin(), _places.end(), sameKind);
  if (it == _places.end()) it = std::find_if(_places.begin(), _places.end(), [](const Place& q) { return !q.open; });
  if (it == _places.end()) it = _places.insert(_places.end(), Place{});
  *it = p;
  ++_changes;
  return static_cast<int>(it - _places.begin());
}

int JoystickList::deviceRemoved(SDL_JoystickID id) {
  const int index = indexOf(id);
  if (index < 0) return -1;
  Place& p = _places[static_cast<std::size_t>(index)];
  if (p.handle) SDL_JoystickClose(p.handle);
  p.handle = nullptr;
  p.open = false;  // the id and GUID stay: the pad's place waits for it
  ++_changes;
  return index;
}

std::vector<JoystickInfo> JoystickList::infos() const {
  std::vector<JoystickInfo> out;
  for (std::size_t i = 0; i < _places.size(); ++i)
    if (_places[i].open && _places[i].handle) out.push_back(describe(_places[i].handle, static_cast<int>(i)));
  return out;
}

std::string joystickScanText(const std::vector<JoystickInfo>& joysticks, bool html) {
  const char* li = html ? "<li>" : "";
  std::string text;
  for (std::size_t i = 0; i < joysticks.size(); ++i) {
    const JoystickInfo& j = joysticks[i];
    if (html) text += "<ul>";
    text += "\nJoystick no. " + std::to_string(j.number >= 0 ? j.number : static_cast<int>(i));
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
    infos.push_back(describe(j, -1));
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

std::string currentDeviceSummary(const JoystickList& list) {
  return deviceSummaryText(list.count(), joystickScanText(list.infos(), false));
}

std::string deviceSummaryBeforeRefresh(const JoystickList& list) {
  return "(press enter to refresh)\n* Keyboard\n* Joysticks: " + std::to_string(list.count());
}
