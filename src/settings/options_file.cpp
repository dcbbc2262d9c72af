/*
 * Loads, checks and saves the game's options as one fixed-size binary record. loadOptions checks
 * the file's status, size and version signature in turn, falls back to default values when one of
 * them fails, and ends in the repair pass unless there was no file at all. Its result has to be
 * kept and handed to saveOptions, which refuses to write while a rejected file still lies at the
 * path. The repair pass replaces single bad fields, and the same checks run on a copy when a
 * caller only wants the names of the bad ones.
 */
#include "settings/options_file.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>

#include "s/log.h"
#include "stored/palettes.h"

// The file is the in-memory image of the record; that image is the little-endian one on every platform the game
// builds for. A big-endian port would have to swap each field here.
static_assert(std::endian::native == std::endian::little, "options file I/O assumes a little-endian host");
static_assert(std::numeric_limits<float>::is_iec559, "options file I/O assumes IEEE single-precision floats");

namespace fs = std::filesystem;

// The suffix is appended to the whole file name, so an existing extension stays: "game.exe" gives
// "game.exe.dat". With folder "cfg" and program "/opt/game" the result is "cfg/game.dat"; an empty
// folder leaves the file beside the program.
std::filesystem::path optionsPathFor(const std::filesystem::path& programFile, const std::filesystem::path& folder) {
  fs::path p = folder.empty() ? programFile : folder / programFile.filename();
  p += ".dat";
  return p;
}

namespace {

// Shared by the three outcomes that start from the presets: no file, a file of the wrong size and
// a deviating version signature.
void resetToPresets(Options& o) { applyPresets(o, 0, 1); }

// Reads the whole file into `buffer`; on failure, the reason.
bool readExactly(const fs::path& path, unsigned char* buffer, std::size_t size, std::string& reason) {
  // Cleared first because the C standard does not oblige fopen to set errno; a leftover value
  // would otherwise be reported as the reason.
  errno = 0;
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (!f) {
    reason = errno != 0 ? std::generic_category().message(errno) : "cannot be opened";
    return false;
  }
  const std::size_t got = std::fread(buffer, 1, size, f);
  // The caller has compared the size already, but the file can shrink before it is read, so a
  // short read counts as a failure too.
  const bool ok = got == size && !std::ferror(f);
  if (!ok) reason = std::ferror(f) ? "read error" : "the file ended early";
  std::fclose(f);
  return ok;
}

// A file that exists but was not loaded: move it aside, or forbid saving over it.
void setAside(OptionsLoadResult& result, const fs::path& path, const MoveAsideFn& moveAside) {
  // Saving is forbidden first and allowed again only after a successful move, so a missing
  // callback and a failed move both keep the old file from being overwritten.
  result.mayOverwrite = false;
  if (!moveAside) return;
  const MoveAsideOutcome moved = moveAside(path);
  if (moved.ok) {
    result.mayOverwrite = true;
    result.movedTo = moved.movedTo;
    if (!moved.movedTo.empty())
      logError("\nmoved the options file that could not be loaded to ", moved.movedTo.string());
  } else {
    logError("\ncould not move ", path.string(), " aside: ", moved.reason, "; the options will not be saved over it");
    // Appends to the text, so callers must set whyDefaults before calling setAside.
    result.whyDefaults += "; it could not be moved aside (" + moved.reason + ")";
  }
}

}  // namespace

// The caller's record must already hold usable values: when the file cannot be read, it is only
// repaired, not reset. A wrong size or signature does reset it to the presets.
OptionsLoadResult loadOptions(Options& options, const std::filesystem::path& path, const MoveAsideFn& moveAside) {
  OptionsLoadResult result;
  options.usingDefaults = 1;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // exists() is also false when the status could not be determined, for instance for lack of
  // permission. The error code separates that case from a file that is really absent, so an
  // unreadable file is not taken for a first start.
  if (!fs::exists(status) && (!ec || ec == std::errc::no_such_file_or_directory)) {  // a first start: no message
    resetToPresets(options);
    return result;
  }
  // Anything else that keeps the file from being read: the record keeps its defaults.
  std::string reason;
  if (ec) {
    reason = ec.message();
  } else if (!fs::is_regular_file(status)) {
    reason = "it is not a regular file";
  }
  // Each step runs only while no reason has been found, so the first failure is the one reported.
  const std::uintmax_t size = reason.empty() ? fs::file_size(path, ec) : 0;
  if (reason.empty() && ec) reason = ec.message();
  unsigned char buffer[kOptionsFileSize];
  // A file of another size is not read at all and leaves the reason empty; it is handled by the
  // size branch further down.
  if (reason.empty() && size == kOptionsFileSize) readExactly(path, buffer, sizeof buffer, reason);
  if (!reason.empty()) {
    logError("\ncould not open and load ", path.string(), ": ", reason);
    result.whyDefaults = path.string() + " could not be loaded: " + reason;
    setAside(result, path, moveAside);
    repairOptions(options);
    return result;
  }
  if (size == kOptionsFileSize) {
    // Read into a buffer first, so that a read error cannot leave a half-overwritten record behind.
    std::memcpy(&options, buffer, sizeof buffer);
    logInfo("\noptions loaded from ", path.string());
    options.usingDefaults = 0;
    result.fileRead = true;
  } else {
    logError("\nfilesize of ", path.string(), " differs from needed size of ", "7284",
             " bytes. Probably you have updated to a newer version of this stackrun program. simply re-adjust your "
             "settings and restart.");
    result.whyDefaults =
        path.string() + " could not be loaded: its size is " + std::to_string(size) + " bytes, not 7284";
    resetToPresets(options);
    setAside(result, path, moveAside);
  }
  // Written so that a NaN signature counts as deviating too.
  if (!(std::fabs(options.versionSignature - kOptionsVersionSignature) < 0.5f)) {
    logError("\nCubelune version differs from version signature in config file.\nresetting to default values.");
    // Only a file that was read still needs moving here; one of the wrong size was set aside
    // above. The message must be built before the reset, since it quotes the signature found in
    // the file.
    if (result.fileRead) {
      // The reset replaces the player's settings: the file they came from is kept aside first, as it is.
      std::ostringstream why;
      why << path.string() << " was reset to the presets: its version signature " << options.versionSignature
          << " differs from " << kOptionsVersionSignature;
      result.whyDefaults = why.str();
      setAside(result, path, moveAside);
    }
    resetToPresets(options);
    // Store the current signature, or every later start would reset the user's settings again.
    options.versionSignature = kOptionsVersionSignature;
  }
  // Runs last so that it covers loaded values and presets alike.
  repairOptions(options);
  return result;
}

// Empty when whyDefaults is empty, as after a first start or a normal load; single repaired fields
// do not cause a notice. A failed move needs no extra text because setAside has already added it
// to whyDefaults.
std::string defaultsNotice(const OptionsLoadResult& loaded) {
  if (loaded.whyDefaults.empty()) return {};
  std::string notice = "the game runs on default options: " + loaded.whyDefaults;
  if (!loaded.movedTo.empty()) notice += " (it was moved to " + loaded.movedTo.string() + ")";
  return notice;
}

namespace {

// Checks fields of one record against its own copy of the defaults and counts the replacements. It
// holds the record by reference and the name list by pointer, so both must outlive it.
class Repairer {
 public:
  // With `names`, each field out of range is added to it instead of logged.
  Repairer(Options& o, std::vector<std::string>* names = nullptr) : _o(o), _d(defaultOptions()), _names(names) {}

  // Both limits are inclusive. type_identity_t keeps them out of template deduction, so T comes
  // from the field alone and a plain 0 also works for fields that are not int.
  template <class T>
  void range(T Options::*field, const char* name, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    T& v = _o.*field;
    if (v < lo || v > hi) fix(v, _d.*field, name);
  }
  // The field is unsigned, so testing the upper side is enough: 0 and 1 pass, 2 to 255 are
  // replaced.
  void flag(std::uint8_t Options::*field, const char* name) {
    std::uint8_t& v = _o.*field;
    if (v > 1) fix(v, _d.*field, name);
  }
  // Takes a reference instead of a member pointer so that it can check single array elements; the
  // caller passes the matching default.
  void finite(float& v, float def, const char* name) {
    if (!std::isfinite(v)) fix(v, def, name);
  }
  // A float the game steps with: finite and within [lo, hi].
  void bounded(float& v, float def, const char* name, float lo, float hi) {
    // The isfinite test is needed because a NaN compares false with both limits and would slip
    // through.
    if (!std::isfinite(v) || v < lo || v > hi) fix(v, def, name);
  }
  // Without a terminator inside the array, code reading it as a C string would run past its end. A
  // text that has one is left alone, whatever follows it.
  template <std::size_t N>
  void text(char (&v)[N], const char (&def)[N], const char* name) {
    if (std::memchr(v, '\0', N) == nullptr) {
      std::memcpy(v, def, N);
      report(name);
    }
  }
  // One non-finite member clears the whole timer to zeros, not to the default record's timer, and
  // counts as one repair.
  void timer(RepeatTimer& t, const char* name) {
    if (!std::isfinite(t.interval) || !std::isfinite(t.delay)) {
      t = RepeatTimer{0, 0.0f, 0.0f};
      report(name);
    }
  }

  const Options& defaults() const { return _d; }
  int count() const { return _count; }
  // Called once per replaced field or array element, so a name can repeat: two NaN components in
  // the block colours give "blockColors" twice.
  void report(const std::string& name) {
    if (_names)
      _names->push_back(name);
    else
      logError("\noptions: ", name, " out of range, reset to its default");
    ++_count;
  }

 private:
  // The value becomes the default, not the nearest limit: 12 for colors turns into the default
  // number of colours, not into 10.
  template <class T>
  void fix(T& v, const T& def, const char* name) {
    v = def;
    report(name);
  }

  Options& _o;
  Options _d;
  std::vector<std::string>* _names;
  int _count = 0;
};

}  // namespace

namespace {
// Returns the number of replacements. versionSignature is not checked here, since loadOptions
// deals with it before the repair.
int repair(Options& o, std::vector<std::string>* names) {
  Repairer r(o, names);
  const Options& d = r.defaults();

  // Indices and counts.
  r.range(&Options::computerSpeed, "computerSpeed", 0, 3);
  r.range(&Options::players, "players", 1, 3);
  r.range(&Options::gameStyle, "gameStyle", 0, 10);
  r.range(&Options::startLevel, "startLevel", 0, 20);
  r.range(&Options::gameLength, "gameLength", 0, 2);
  r.range(&Options::tileStyle, "tileStyle", 0, 5);
  r.range(&Options::colorLineLength, "colorLineLength", 2, 32);
  // With 10 colours the highest index is 12, the last of the 13; 11 would reach index 13, past the
  // end.
  r.range(&Options::colors, "colors", 1, 10);  // colours reach index colors + 2 of the 13 block colours
  r.range(&Options::squareClearArea, "squareClearArea", 0, 4096);
  r.range(&Options::pushDepth, "pushDepth", 0, 64);
  r.range(&Options::keyDelayMs, "keyDelayMs", 0, 60000);
  r.range(&Options::keyRepeatMs, "keyRepeatMs", 0, 60000);
  r.range(&Options::widthIndex, "widthIndex", 0, 5);
  r.range(&Options::heightIndex, "heightIndex", 0, 3);
  r.range(&Options::effectAmount, "effectAmount", 0, 1000);
  r.range(&Options::guideLines, "guideLines", 0, 2);
  r.range(&Options::blockRenderMode, "blockRenderMode", 0, 7);
  r.range(&Options::sphereDetail, "sphereDetail", 3, 256);
  r.range(&Options::windowWidth, "windowWidth", 0, 16384);
  r.range(&Options::windowHeight, "windowHeight", 0, 16384);
  r.range(&Options::reflections, "reflections", 0, 2);
  r.range(&Options::logConsole, "logConsole", 0, 2);
  // The last valid index is the limit. The braces refuse narrowing, so a palette count too large
  // for the byte fails to compile instead of wrapping.
  r.range(&Options::colorPalette, "colorPalette", std::uint8_t{0}, std::uint8_t{kPaletteCount - 1});

  // Flags.
  static constexpr struct {
    // A new flag needs a row here; without one, whatever byte the file holds goes through
    // unchecked.
    std::uint8_t Options::*field;
    const char* name;
  } kFlags[] = {
      {&Options::hogCpu, "hogCpu"},
      {&Options::usingDefaults, "usingDefaults"},
      {&Options::createShortcut, "createShortcut"},
      {&Options::fixedTimeStep, "fixedTimeStep"},
      {&Options::delLines, "delLines"},
      {&Options::delColors, "delColors"},
      {&Options::fuse, "fuse"},
      {&Options::grabInput, "grabInput"},
      {&Options::playMusic, "playMusic"},
      {&Options::playSoundEffects, "playSoundEffects"},
      {&Options::rotateSound, "rotateSound"},
      {&Options::moveSound, "moveSound"},
      {&Options::shuffleMusic, "shuffleMusic"},
      {&Options::specialEffects, "specialEffects"},
      {&Options::fullscreen, "fullscreen"},
      {&Options::smoothMovement, "smoothMovement"},
      {&Options::showPlayerMarkers, "showPlayerMarkers"},
      {&Options::showNextPieces, "showNextPieces"},
      {&Options::showSinglePlayerExtras, "showSinglePlayerExtras"},
      {&Options::showBackground, "showBackground"},
      {&Options::showSky, "showSky"},
      {&Options::textureBlocks, "textureBlocks"},
      {&Options::mipmaps, "mipmaps"},
      {&Options::backfaceCulling, "backfaceCulling"},
      {&Options::motionBlur, "motionBlur"},
      {&Options::billboards, "billboards"},
      {&Options::recordMotionJpeg, "recordMotionJpeg"},
      {&Options::shapeCues, "shapeCues"},
      {&Options::fixedUiSize, "fixedUiSize"},
      {&Options::showFrameRate, "showFrameRate"},
  };
  for (const auto& f : kFlags) r.flag(f.field, f.name);

  // Floats.
  for (int c = 0; c < kBlockColorCount; ++c)
    for (int i = 0; i < 4; ++i) r.finite(o.blockColors[c][i], d.blockColors[c][i], "blockColors");
  // The floats the physics steps with keep to sane ranges (a wider margin than the dialog's sliders): a negative
  // gravity would let pieces rise without end, a large animation speed makes the easing diverge.
  r.bounded(o.animationSpeed, d.animationSpeed, "animationSpeed", 0.0f, 50.0f);
  r.bounded(o.snapTolerance, d.snapTolerance, "snapTolerance", 0.0f, 1.0f);
  r.bounded(o.gravity, d.gravity, "gravity", 0.0f, 100.0f);
  r.bounded(o.clearTime, d.clearTime, "clearTime", 0.0f, 60.0f);
  r.bounded(o.musicVolume, d.musicVolume, "musicVolume", 0.0f, 1.0f);
  r.bounded(o.blockBevel, d.blockBevel, "blockBevel", 0.0f, 0.5f);
  r.finite(o.materialShininess, d.materialShininess, "materialShininess");
  // Components are checked one by one, so a single bad one is replaced while the other three keep
  // the player's values.
  for (int i = 0; i < 4; ++i) {
    r.finite(o.lightAmbient[i], d.lightAmbient[i], "lightAmbient");
    r.finite(o.lightSpecular[i], d.lightSpecular[i], "lightSpecular");
    r.finite(o.lightDiffuse[i], d.lightDiffuse[i], "lightDiffuse");
    r.finite(o.materialAmbient[i], d.materialAmbient[i], "materialAmbient");
    r.finite(o.materialSpecular[i], d.materialSpecular[i], "materialSpecular");
    r.finite(o.materialDiffuse[i], d.materialDiffuse[i], "materialDiffuse");
  }

  // Texts.
  r.text(o.audioDevice, d.audioDevice, "audioDevice");
  r.text(o.reserved6852, d.reserved6852, "reserved6852");

  // Players.
  for (int p = 0; p < kMaxPlayers; ++p) {
    PlayerSettings& ps = o.playerSettings[p];
    const PlayerSettings& dp = d.playerSettings[p];
    // Reports count players from 1: index 0 gives "player 1 playerName".
    const std::string prefix = "player " + std::to_string(p + 1) + " ";
    // The joined name is a temporary that lives only until the call ends; that suffices because
    // report copies it into the list or logs it at once.
    r.text(ps.playerName, dp.playerName, (prefix + "playerName").c_str());
    r.text(ps.playerEmail, dp.playerEmail, (prefix + "playerEmail").c_str());
    r.text(ps.playerPicture, dp.playerPicture, (prefix + "playerPicture").c_str());
    r.text(ps.playerWebsite, dp.playerWebsite, (prefix + "playerWebsite").c_str());
    r.text(ps.playerGreets, dp.playerGreets, (prefix + "playerGreets").c_str());
    r.bounded(ps.lockDelay, dp.lockDelay, (prefix + "lockDelay").c_str(), 0.0f, 60.0f);
    // range and flag take pointers to members of Options, so these per-player fields are compared
    // by hand and must call report themselves to be counted.
    if (ps.profileApplied > 1) {
      ps.profileApplied = dp.profileApplied;
      r.report(prefix + "profileApplied");
    }
    if (ps.device < 0 || ps.device > 5) {
      ps.device = dp.device;
      r.report(prefix + "device");
    }
    if (ps.profile < 0 || ps.profile > 7) {
      ps.profile = dp.profile;
      r.report(prefix + "profile");
    }
    r.timer(ps.leftTimer, (prefix + "leftTimer").c_str());
    r.timer(ps.rightTimer, (prefix + "rightTimer").c_str());
  }
  return r.count();
}
}  // namespace

int repairOptions(Options& o) { return repair(o, nullptr); }

// Repairs a copy, so the caller's record stays unchanged and the findings are returned instead of
// logged. The names come in checking order, and an empty list means that no check failed.
std::vector<std::string> outOfRangeOptions(const Options& options) {
  Options copy = options;
  std::vector<std::string> names;
  repair(copy, &names);
  return names;
}

// `loaded` must be the result of loading from this same path, as it decides whether the file there
// may be replaced. Returns true only when `save` reports success.
bool saveOptions(const Options& options, const std::filesystem::path& path, const SaveFileFn& save,
                 const OptionsLoadResult& loaded) {
  logInfo("\nsize of option:", kOptionsFileSize);
  if (!loaded.mayOverwrite) {
    logError("\ncould NOT save options to ", path.string(), ": ", loaded.whyDefaults, "; the old file was kept");
    return false;
  }
  std::error_code ec;
  // Asked before saving, so that the failure message can tell whether an older file was there.
  // With the error code, a failed query does not throw and counts as no file.
  const bool hadFile = fs::exists(path, ec);
  // The view carries an explicit length because the record contains zero bytes; it borrows the
  // record's memory and copies nothing.
  const SaveOutcome outcome = save(path, std::string_view(reinterpret_cast<const char*>(&options), sizeof options));
  if (outcome.ok) {
    logInfo("\noptions saved to ", path.string());
  } else {
    logError("\ncould NOT save options to ", path.string(), ": ", outcome.reason,
             hadFile ? "; the old file was kept" : "; no file was written");
  }
  return outcome.ok;
}
