#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct JoystickInfo;

// The opened joysticks of a WORLD. A joystick's place in the list is the joystick number that its events carry and
// that bindings store. A scan fills the list in SDL device order. Pads plugged in or out while the game runs (SDL's
// device events, handled by the event edge) keep the numbers stable: a pad that goes leaves its place empty, and a
// pad that comes takes the empty place last held by a pad of the same kind (GUID), else the first empty place, else
// a new one at the end. So a replugged pad gets its old number back, and the bindings of a pad that is gone stay
// stored and simply match nothing until a pad takes that place again.
//
// A pad that SDL's game-controller mappings know (the ones SDL carries, SDL_GAMECONTROLLERCONFIG, and the player's
// own gamecontrollerdb.txt) is also opened as a game controller: a recognised pad. The recognised pads are numbered
// in the order of their places (a place keeps its number while its pad is away), which gives each its player.
class JoystickList {
 public:
  JoystickList() = default;
  ~JoystickList() { close(); }
  JoystickList(const JoystickList&) = delete;
  JoystickList& operator=(const JoystickList&) = delete;

  // Pads open now.
  int count() const;
  // Place of the open joystick with SDL2 instance id `id`, or -1.
  int indexOf(SDL_JoystickID id) const;
  // Closes every pad and forgets the places (a scan starts over).
  void close();
  // Appends an opened pad (the scan; tests may pass a null handle).
  void add(SDL_Joystick* handle, SDL_JoystickID id);

  // A pad was plugged in (SDL device index): opens it unless it is open already. Its place, or -1; `opened` says
  // whether this call opened it.
  int deviceAdded(int deviceIndex, bool* opened = nullptr);
  // Whether the pad at `place` is recognised, and its number among the recognised pads (media_event::kMaxPads for
  // one that is not, or past the eighth).
  bool recognised(int place) const;
  std::uint8_t padNumber(int place) const;
  // Where an axis of the pad at `place` rests (axis_rest::), from SDL's initial axis state: a trigger rests at an
  // end.
  std::uint8_t axisRest(int place, int axis) const;

  // The player's own mapping file, read (at most kMaxMappingsFileSize bytes) when the scan first starts the
  // game-controller support, before it opens any pad.
  void useMappingsFile(const std::filesystem::path& file) { _mappingsFile = file; }
  const std::filesystem::path& mappingsFile() const { return _mappingsFile; }
  // A pad was pulled out: closes it and leaves its place empty. Its former place, or -1 for a pad not in the list.
  int deviceRemoved(SDL_JoystickID id);
  // How many hot-plug changes the list has seen (the key configuration rebuilds its device text when it moves).
  unsigned changes() const { return _changes; }
  // The open pads, each with its place.
  std::vector<JoystickInfo> infos() const;

 private:
  struct Place {
    SDL_Joystick* handle = nullptr;
    SDL_GameController* controller = nullptr;  // a recognised pad
    SDL_JoystickID id = -1;
    SDL_JoystickGUID guid{};
    bool open = false;
    bool recognised = false;  // stays while the pad is away, so the numbers after it stay too
  };
  std::vector<Place> _places;
  unsigned _changes = 0;
  std::filesystem::path _mappingsFile;
};

// What the scan reports of one joystick.
struct JoystickInfo {
  std::string name;
  int axes = 0, buttons = 0, hats = 0, balls = 0;
  int number = -1;  // its place in the list; -1: its position in the scan
};

// The text of a scan: per joystick "\nJoystick no. " i and its name, axes, buttons, hats and balls; in HTML form
// wrapped in <ul> and <li>.
std::string joystickScanText(const std::vector<JoystickInfo>& joysticks, bool html);
// The text of a failed joystick initialisation.
std::string joystickFailureText(const std::string& error, bool html);

// Starts SDL's game-controller (and joystick) support unless it runs (reading the list's mapping file first), opens
// every joystick not yet in `list` and returns the scan text of the list. It never restarts the support: that
// would close every open pad (and drop SDL's virtual ones). A failure gives the failure text (also written to the
// error log) and leaves the list as it was.
std::string scanJoysticks(JoystickList& list, bool html);

// Adds the game-controller mappings in `file` (gamecontrollerdb.txt lines). A missing file adds nothing; a file
// larger than kMaxMappingsFileSize is not read (a log line says so). The number of mappings added, or -1.
constexpr std::uintmax_t kMaxMappingsFileSize = 1u << 20;
int addPadMappings(const std::filesystem::path& file);

// The key-configuration screen's device text after a refresh: runs a plain scan.
std::string deviceSummary(JoystickList& list);
// Its text before the first refresh.
std::string deviceSummaryBeforeRefresh(const JoystickList& list);
// The summary for a given count and plain scan text (what deviceSummary composes).
std::string deviceSummaryText(int joystickCount, const std::string& plainScan);
// The summary of the list as it is now, without a rescan (after a pad came or went).
std::string currentDeviceSummary(const JoystickList& list);
