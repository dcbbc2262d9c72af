#include "score/online.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "stored/options.h"

std::string programVersionText() {
  std::ostringstream s;
  s << kProgramVersion;
  return s.str();
}

std::string versionText(float version) {
  std::ostringstream s;
  s << version;
  return s.str();
}

std::string OnlineConfig::scoreFormUrl() const { return serverUrl + kScoreFormPath; }
std::string OnlineConfig::versionFileUrl() const { return serverUrl + kVersionFilePath; }
std::string OnlineConfig::homePageUrl() const { return serverUrl + kHomePagePath; }

namespace {

bool parseUnsigned(const char* text, std::uint32_t& out) {
  if (!text || !*text) return false;
  std::string_view t(text);
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    t.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  out = value;
  return true;
}

}  // namespace

OnlineConfig onlineConfigFrom(const OnlineConfig& builtIn, const std::function<const char*(const char*)>& lookup) {
  OnlineConfig c = builtIn;
  if (const char* url = lookup("CUBELUNE_SERVER_URL")) c.serverUrl = url;
  while (!c.serverUrl.empty() && c.serverUrl.back() == '/') c.serverUrl.pop_back();
  parseUnsigned(lookup("CUBELUNE_MC_MULTIPLIER"), c.checkMultiplier);
  parseUnsigned(lookup("CUBELUNE_MC_KEY"), c.checkKey);
  return c;
}

OnlineConfig onlineConfigFromEnvironment() {
  OnlineConfig builtIn;
  builtIn.serverUrl = CUBELUNE_BUILTIN_SERVER_URL;
  builtIn.checkMultiplier = CUBELUNE_BUILTIN_MC_MULTIPLIER;
  builtIn.checkKey = CUBELUNE_BUILTIN_MC_KEY;
  return onlineConfigFrom(builtIn, [](const char* name) -> const char* { return std::getenv(name); });
}

std::string compactNumber(std::int32_t counter) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(static_cast<std::uint32_t>(counter)));
  std::string t = hex;
  if (t.size() > 3) t.erase(0, 3);
  if (t.size() < 3) t.insert(0, 3 - t.size(), ' ');
  return t;
}

std::int32_t scoreCheckValue(const SCORE& s, const OnlineConfig& c) {
  // Unsigned arithmetic wraps the same way on the server's side; the result is sent as a signed 32-bit number.
  const auto nameLength = static_cast<std::uint32_t>(scoreName(s).size());
  const std::uint32_t v = (static_cast<std::uint32_t>(s.score) * c.checkMultiplier + nameLength * 1009u +
                           static_cast<std::uint32_t>(s.hour) * 60u + static_cast<std::uint32_t>(s.minute)) ^
                          c.checkKey;
  return static_cast<std::int32_t>(v);
}

FormFields uploadFields(const SCORE& s, const PlayerSettings& p, const OnlineConfig& c) {
  auto n = [](std::int32_t v) { return std::to_string(v); };
  std::string squares = compactNumber(s.silverSquares) + compactNumber(s.goldSquares) + compactNumber(s.bigGoldSquares);
  std::string combos;
  for (const std::int32_t k : s.combos) combos += compactNumber(k);
  return {
      {"name", scoreName(s)},
      {"email", fieldText(p.playerEmail)},
      {"avatar", fieldText(p.playerPicture)},
      {"link", fieldText(p.playerWebsite)},
      {"del_lines", s.delLines ? "1" : "0"},
      {"del_colors", s.delColors ? "1" : "0"},
      {"game_style", n(s.gameStyle)},
      {"game_length", n(s.gameLength)},
      {"tile_style", n(s.tileStyle)},
      {"pheight", n(s.heightIndex)},
      {"pwidth", n(s.widthIndex)},
      {"mc", n(scoreCheckValue(s, c))},
      {"year", n(s.year)},
      {"month", n(s.month)},
      {"day", n(s.day)},
      {"hour", n(s.hour)},
      {"minute", n(s.minute)},
      {"score", n(s.score)},
      {"version", programVersionText()},
      {"lines", n(s.lines)},
      {"pieces", n(s.pieces)},
      {"duration", n(s.duration)},
      {"startlevel", n(s.startlevel)},
      {"endlevel", n(s.endlevel)},
      {"squares", squares},
      {"combos", combos},
      {"submit", "send"},
  };
}

float parseVersionFile(std::string_view body) {
  std::istringstream in{std::string(body)};
  float v = 0;
  if (in >> v) return v;
  return static_cast<float>(kProgramVersion);
}

bool isNewerVersion(float latest) {
  // The version file's number arrives as a float: 1.2 is stored as 1.2000000477, which a plain "> 0.5" would count
  // as a major jump. A margin far below the versions' 0.1 steps keeps 1.2 out and 1.3 in.
  return static_cast<double>(latest) - kProgramVersion > 0.5 + 1e-4;
}

namespace {
std::string versionsText(float latest) {
  return "\n  your cubelune version is: " + programVersionText() +
         "\nactual cubelune version is: " + versionText(latest);
}
}  // namespace

std::string updateCheckText(float latest) {
  return versionsText(latest) + (isNewerVersion(latest)
                                     ? "\n\nYou should update your cubelune.\nGo to cubelune download page?"
                                     : "\n\n no major version jump found.\nyou do not need to update.");
}

std::string newerVersionQuestion(float latest) {
  return versionsText(latest) + "\nThere is a newer Version of cubelune available.\nGo to cubelune download page?";
}

std::string versionFetchFailedText(int code, const std::string& reason) {
  return "error occured while getting version number. error: " + std::to_string(code) +
         (reason.empty() ? "" : " (" + reason + ")") + "\nplease tell the author this code if it happens again.";
}
