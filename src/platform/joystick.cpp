/*
 * Keeps the opened joysticks in numbered places and describes them as text. A scan starts SDL's
 * controller support, loads the player's mappings and passes each device to deviceAdded, which
 * hot-plug events use as well. deviceRemoved closes a pad but keeps its entry, and from that entry
 * deviceAdded can later give the old number back. A place is an index into one vector, so single
 * entries are never erased; only close empties the list.
 */
#include "platform/joystick.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "s/log.h"
#include "stored/media_event.h"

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

// Only open places match: an empty one still holds the id of the pad that left it.
int JoystickList::indexOf(SDL_JoystickID id) const {
  for (std::size_t i = 0; i < _places.size(); ++i)
    if (_places[i].open && _places[i].id == id) return static_cast<int>(i);
  return -1;
}

namespace {
// The controller is closed before the joystick beneath it. Both pointers are cleared, so a place
// that stays in the list holds no dangling handle and a second call does nothing.
void closePlace(SDL_Joystick*& handle, SDL_GameController*& controller) {
  if (controller) SDL_GameControllerClose(controller);
  if (handle) SDL_JoystickClose(handle);
  controller = nullptr;
  handle = nullptr;
}
}  // namespace

void JoystickList::close() {
  for (Place& p : _places)
    if (p.open) closePlace(p.handle, p.controller);
  _places.clear();
}

// Neither opens a controller nor touches the change count, so a pad added this way is not
// recognised and has no pad number.
void JoystickList::add(SDL_Joystick* handle, SDL_JoystickID id) {
  Place p;
  p.handle = handle;
  p.id = id;
  if (handle) p.guid = SDL_JoystickGetGUID(handle);
  p.open = true;
  _places.push_back(p);
}

int JoystickList::deviceAdded(int deviceIndex, bool* opened) {
  if (opened) *opened = false;
  // The id is read without opening the device. SDL also announces pads that were present at the
  // start, and opening one of them again would give it a second place.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id >= 0 && indexOf(id) >= 0) return indexOf(id);  // the scan opened it already
  SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
  if (!j) return -1;
  Place p;
  p.handle = j;
  p.id = SDL_JoystickInstanceID(j);
  p.guid = SDL_JoystickGetGUID(j);
  p.open = true;
  // Recognition is decided here, once per opening, so mappings must be loaded before; those added
  // later do not change a pad that is already open.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && SDL_IsGameController(deviceIndex))
    p.controller = SDL_GameControllerOpen(deviceIndex);
  p.recognised = p.controller != nullptr;
  // Example: places 0 and 1 are empty and last held pads of kinds X and Y. A new Y takes place 1,
  // while a Z matches neither and takes place 0.
  auto sameKind = [&](const Place& q) {
    return !q.open && q.id >= 0 && std::memcmp(q.guid.data, p.guid.data, sizeof p.guid.data) == 0;
  };
  auto it = std::find_if(_places.begin(), _places.end(), sameKind);
  if (it == _places.end()) it = std::find_if(_places.begin(), _places.end(), [](const Place& q) { return !q.open; });
  if (it == _places.end()) it = _places.insert(_places.end(), Place{});
  *it = p;
  // The whole entry was replaced, `recognised` included, so a pad of another kind in this place
  // can shift the pad numbers of the places after it.
  ++_changes;
  if (opened) *opened = true;
  return static_cast<int>(it - _places.begin());
}

bool JoystickList::recognised(int place) const {
  return place >= 0 && place < static_cast<int>(_places.size()) && _places[static_cast<std::size_t>(place)].recognised;
}

std::uint8_t JoystickList::padNumber(int place) const {
  if (!recognised(place)) return media_event::kMaxPads;
  // Empty places count as well. With recognised pads at places 0, 2 and 3, the pad at place 3 has
  // two before it and gets number 2.
  const auto before =
      std::count_if(_places.begin(), _places.begin() + place, [](const Place& p) { return p.recognised; });
  return static_cast<std::uint8_t>(std::min<long>(before, media_event::kMaxPads));
}

// The limits lie three quarters of the way out (24576 of 32768): a trigger resting at -32768 gives
// Low, a stick resting at 900 gives Centre. An unknown place, a null handle or an axis whose
// initial state SDL does not have also gives Centre.
std::uint8_t JoystickList::axisRest(int place, int axis) const {
  if (place < 0 || place >= static_cast<int>(_places.size())) return axis_rest::Centre;
  SDL_Joystick* j = _places[static_cast<std::size_t>(place)].handle;
  Sint16 state = 0;
  if (!j || !SDL_JoystickGetAxisInitialState(j, axis, &state)) return axis_rest::Centre;
  // A trigger rests at an end; a stick a little off its centre is still a stick.
  if (state <= -24576) return axis_rest::Low;
  if (state >= 24576) return axis_rest::High;
  return axis_rest::Centre;
}

int JoystickList::deviceRemoved(SDL_JoystickID id) {
  const int index = indexOf(id);
  if (index < 0) return -1;
  Place& p = _places[static_cast<std::size_t>(index)];
  closePlace(p.handle, p.controller);
  p.open = false;  // the id and GUID stay: the pad's place waits for it
  ++_changes;
  return index;
}

// Places without a handle are skipped but the numbers are not closed up: pads at places 0 and 2
// are reported as 0 and 2, the numbers their events carry.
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

int addPadMappings(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return 0;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return -1;
  if (size > kMaxMappingsFileSize) {
    logError("\n", file.string(), ": larger than ", kMaxMappingsFileSize, " bytes, its gamepad mappings are not read");
    return -1;
  }
  // The size limit above keeps this buffer small and the later cast to int in range. A file that
  // became shorter since its size was taken fails the read and gives -1.
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return -1;
  // The final 1 makes SDL free the memory stream; the text itself stays ours and outlives the
  // call.
  const int added =
      SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), 1);
  if (added < 0)
    logError("\n", file.string(), ": its gamepad mappings could not be read: ", SDL_GetError());
  else
    logInfo("\n", file.string(), ": ", added, " gamepad mappings");
  return added;
}

std::string scanJoysticks(JoystickList& list, bool html) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      const std::string text = joystickFailureText(SDL_GetError(), html);
      logError(text);
      return text;
    }
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_GameControllerEventState(SDL_ENABLE);
  }
  // Every time: a WORLD that starts again (the options asked for it) finds the player's file as it is now.
  if (!list.mappingsFile().empty()) addPadMappings(list.mappingsFile());
  // Counted after the mappings are loaded, because deviceAdded asks SDL about recognition as it
  // opens each pad.
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) list.deviceAdded(i);  // one unplugged while scanning is left out
  return joystickScanText(list.infos(), html);
}

std::string deviceSummaryText(int joystickCount, const std::string& plainScan) {
  std::string text = "* Keyboard\n* Joysticks: " + std::to_string(joystickCount);
  if (joystickCount > 0) text += "\n\nJoystick Infos:\n" + plainScan;
  return text;
}

std::string deviceSummary(JoystickList& list) {
  // The scan comes first, as it may open pads that count() has to include.
  const std::string scan = scanJoysticks(list, false);
  return deviceSummaryText(list.count(), scan);
}

std::string currentDeviceSummary(const JoystickList& list) {
  return deviceSummaryText(list.count(), joystickScanText(list.infos(), false));
}

std::string deviceSummaryBeforeRefresh(const JoystickList& list) {
  return "(press enter to refresh)\n* Keyboard\n* Joysticks: " + std::to_string(list.count());
}
