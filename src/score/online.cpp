/*
 * Turns settings, records and server answers into the values and texts of the online features,
 * while the transfers run elsewhere. A configuration merged from build and environment supplies
 * the addresses and the two constants of the check value, which goes into the upload form with the
 * record. On the way back an HttpResult is first tested as an answer, then read as a version, and
 * that version is compared with the program's own to pick the wording. The functions keep no state
 * between calls.
 */
#include "score/online.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "stored/options.h"

std::string programVersionText() {
  std::ostringstream s;
  s << kProgramVersion;
  return s.str();
}

// Six significant digits hide the float's rounding, so 1.3f reads "1.3" and not "1.29999995".
std::string versionText(float version) {
  std::ostringstream s;
  s << version;
  return s.str();
}

// The paths begin with a slash, so serverUrl must not end in one; onlineConfigFrom strips it.
std::string OnlineConfig::scoreFormUrl() const { return serverUrl + kScoreFormPath; }
std::string OnlineConfig::versionFileUrl() const { return serverUrl + kVersionFilePath; }
std::string OnlineConfig::homePageUrl() const { return serverUrl + kHomePagePath; }

namespace {

// Writes `out` only when the whole text is a number that fits 32 bits. Null, empty text, a sign,
// trailing characters and overflow return false and leave it untouched.
bool parseUnsigned(const char* text, std::uint32_t& out) {
  if (!text || !*text) return false;
  std::string_view t(text);
  int base = 10;
  // from_chars takes no "0x" prefix, so it is removed here: "0x1F" gives 31. A bare "0x" stays
  // decimal and fails on the x.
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
  // A variable that is set but empty still replaces the built-in URL, which leaves no server
  // configured.
  if (const char* url = lookup("CUBELUNE_SERVER_URL")) c.serverUrl = url;
  while (!c.serverUrl.empty() && c.serverUrl.back() == '/') c.serverUrl.pop_back();
  // The result can be ignored: an unset variable arrives as null, and a failed parse keeps the
  // built-in value.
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
  // %x needs an unsigned argument; a negative counter prints as its two's complement, at most
  // eight digits, which fits the buffer.
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(static_cast<std::uint32_t>(counter)));
  std::string t = hex;
  if (t.size() > 3) t.erase(0, 3);
  // Padding follows the cut, so a shortened text is filled up too: 4660 is "1234", then "4", then
  // "  4".
  if (t.size() < 3) t.insert(0, 3 - t.size(), ' ');
  return t;
}

std::int32_t scoreCheckValue(const SCORE& s, const OnlineConfig& c) {
  // Unsigned arithmetic wraps the same way on the server's side; the result is sent as a signed 32-bit number.
  const auto nameLength = static_cast<std::uint32_t>(scoreName(s).size());
  // With multiplier 3, key 5, score 100, a four-byte name and 22:52, the sum is 300 + 4036 + 1320
  // + 52 = 5708, and the XOR makes it 5705.
  const std::uint32_t v = (static_cast<std::uint32_t>(s.score) * c.checkMultiplier + nameLength * 1009u +
                           static_cast<std::uint32_t>(s.hour) * 60u + static_cast<std::uint32_t>(s.minute)) ^
                          c.checkKey;
  // Values from 2^31 up become negative and are sent with a minus sign.
  return static_cast<std::int32_t>(v);
}

// The name field and the check value both use scoreName, so the length counted is that of the name
// sent. Keep the two together.
FormFields uploadFields(const SCORE& s, const PlayerSettings& p, const OnlineConfig& c) {
  auto n = [](std::int32_t v) { return std::to_string(v); };
  // No separator stands between the counters, so only position tells them apart: 5, 26 and 0 give
  // "  5 1a  0".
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

std::string httpAnswerProblem(const HttpResult& r) {
  // Tested before the status, which may be 0 when the transfer failed.
  if (r.code != 0) return r.reason.empty() ? "libcurl error " + std::to_string(r.code) : r.reason;
  if (r.status < 200 || r.status > 299)
    return "the server answered with HTTP status " + std::to_string(r.status) +
           (r.status >= 300 && r.status < 400 ? " (a redirect, which is not followed)" : "");
  return {};
}

std::optional<float> parseVersionFile(std::string_view body) {
  std::size_t at = 0;
  while (at < body.size() && (body[at] == ' ' || body[at] == '\t' || body[at] == '\r' || body[at] == '\n')) ++at;
  // Digits first: "nan", "inf", signs and hexadecimal are no version.
  const auto digit = [&](std::size_t i) { return i < body.size() && body[i] >= '0' && body[i] <= '9'; };
  // Accepts ".5" as well as "0.5", but not a lone dot.
  if (!digit(at) && !(at < body.size() && body[at] == '.' && digit(at + 1))) return std::nullopt;
  float v = 0;
  // from_chars ignores the locale, so the decimal point is always a dot. Reading stops at the
  // first character that does not fit: "1.3.2" gives 1.3, and fixed format reads "1e5" as 1.
  const auto [end, ec] = std::from_chars(body.data() + at, body.data() + body.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  (void)end;
  return v;
}

namespace {
// A few characters of a body for a message, printable ASCII only.
std::string excerpt(std::string_view body) {
  std::string out;
  // Bytes above 127 become '?' whether char is signed or not.
  for (const char c : body.substr(0, 40)) out += (c >= 32 && c < 127) ? c : '?';
  return out + (body.size() > 40 ? "..." : "");
}
}  // namespace

// The answer is checked before its body is read, so a number in an error page is not taken for a
// version. Either ok is set or problem is non-empty, never both.
VersionAnswer readVersionAnswer(const HttpResult& r) {
  VersionAnswer a;
  a.problem = httpAnswerProblem(r);
  if (!a.problem.empty()) return a;
  if (const std::optional<float> v = parseVersionFile(r.body)) {
    a.ok = true;
    a.version = *v;
  } else {
    a.problem = "the version file does not start with a version number (\"" + excerpt(r.body) + "\")";
  }
  return a;
}

// An equal or older version on the server gives a difference of zero or less, hence false.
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

// Uses the same test as checkForUpdates does before opening the page, so text and action agree.
std::string updateCheckText(float latest) {
  return versionsText(latest) + (isNewerVersion(latest)
                                     ? "\n\nYou should update your cubelune.\nGo to cubelune download page?"
                                     : "\n\n no major version jump found.\nyou do not need to update.");
}

// Does not compare versions itself; the caller must have asked isNewerVersion first.
std::string newerVersionQuestion(float latest) {
  return versionsText(latest) + "\nThere is a newer Version of cubelune available.\nGo to cubelune download page?";
}

std::string versionCheckFailedText(const std::string& problem) {
  return "error occured while getting version number: " + problem;
}

std::string uploadFailedText(const std::string& problem) { return "the score could not be uploaded: " + problem; }

// For a transfer that failed, where the code is non-zero; the brackets are left out when there is
// no reason.
std::string versionFetchFailedText(int code, const std::string& reason) {
  return "error occured while getting version number. error: " + std::to_string(code) +
         (reason.empty() ? "" : " (" + reason + ")") + "\nplease tell the author this code if it happens again.";
}
