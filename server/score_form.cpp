/*
 * Checks a posted score form and turns it into a StoredScore, stopping at the first thing wrong.
 * The fields are first gathered into a map by key; then the numbers go through a table into the
 * record, the texts are checked one by one, and the date and the check value come last because
 * they need the finished record. Nothing is kept between calls: the clock and the check constants
 * are handed in, so the same form with the same arguments gets the same verdict.
 */
#include "score_form.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <map>

namespace {

// The form's keys, as the game sends them.
constexpr std::array<const char*, 27> kKeys = {
    "name",  "email", "avatar", "link",     "del_lines",  "del_colors", "game_style", "game_length", "tile_style",
    "pheight", "pwidth", "mc",   "year",     "month",      "day",        "hour",       "minute",      "score",
    "version", "lines", "pieces", "duration", "startlevel", "endlevel",   "squares",    "combos",      "submit"};

// The refusal text in checkScoreForm spells this limit out as 15 bytes; change both together.
constexpr std::size_t kMaxNameBytes = 15;
constexpr std::size_t kMaxTextBytes = 150;  // the options record's e-mail, picture and web site fields
// In seconds: 50400. The time zone farthest ahead is UTC+14, so an honest local time fits.
constexpr long kMaxClockDifference = 14 * 3600;

bool hasControl(std::string_view t) {
  // The cast matters where char is signed: a Latin-1 letter such as 0xe9 would be negative there
  // and pass for a control character.
  return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A plain signed decimal integer of 32 bits: no leading zeros, no spaces, no plus sign, no "-0".
bool parseDecimal(std::string_view t, std::int32_t& out) {
  // 11 characters is the length of the longest value, "-2147483648".
  if (t.empty() || t.size() > 11) return false;
  std::string_view digits = t[0] == '-' ? t.substr(1) : t;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // Each number has a single accepted spelling: "0" and "70" pass, "070" does not.
  if (digits.size() > 1 && digits[0] == '0') return false;
  if (t[0] == '-' && digits == "0") return false;
  // from_chars also finds the overflow: "2147483648" has a permitted length but does not fit, so
  // ec is set and the text is refused.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && end == t.data() + t.size();
}

// The compact number form: groups of three, each spaces then at least one lowercase hexadecimal digit.
bool isCompactCounters(std::string_view t, std::size_t groups) {
  if (t.size() != groups * 3) return false;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::string_view group = t.substr(g * 3, 3);
    // Spaces may only lead. "  7" and " 1f" pass; "1 2" fails at the space after its first digit,
    // and three spaces fail for having no digit.
    const std::size_t first = group.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    for (std::size_t i = first; i < 3; ++i) {
      const char c = group[i];
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
  }
  return true;
}

// Digits and dots, up to 16 characters, with at least one digit: "1.2.3" passes, "..." does not.
bool isVersionText(std::string_view t) {
  if (t.empty() || t.size() > 16) return false;
  bool digit = false;
  for (const char c : t) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '.')
      return false;
  }
  return digit;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm): no time zone involved.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts years from March, so that a leap day is the last day of its year; January and February
  // belong to the year before.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year. For 1970-01-01 the month term is 10, which gives 306; with year
  // 369 of era 4, doe is 135080.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01, 4 * 146097 + 135080 is 719468, so the
  // result is 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; checkScoreForm has checked the month's range before
// it calls this.
int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

bool isWebUrl(std::string_view t) {
  std::string_view rest;
  if (t.substr(0, 7) == "http://")
    rest = t.substr(7);
  else if (t.substr(0, 8) == "https://")
    rest = t.substr(8);
  else
    return false;
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;  // no host
  return std::none_of(t.begin(), t.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`';
  });
}

FormCheck checkScoreForm(const std::vector<std::pair<std::string, std::string>>& fields, std::time_t now,
                         const OnlineConfig& config) {
  FormCheck result;
  // ok stays false, but the score may be half filled by then, so a caller must look at ok before
  // using it.
  auto fail = [&result](std::string reason) {
    result.reason = std::move(reason);
    return result;
  };

  // Holds views into `fields`, without copies, so the map is good only while the caller's vector
  // lives.
  std::map<std::string_view, std::string_view> value;
  for (const auto& field : fields) {
    const std::string& key = field.first;
    if (std::find_if(kKeys.begin(), kKeys.end(), [&key](const char* k) { return key == k; }) == kKeys.end())
      return fail("unknown field");  // the key itself is not echoed: it is the sender's text
    // emplace() does not replace an entry that is there, and its false result reveals the repeat.
    // The key can be named here since it is one of the known ones.
    if (!value.emplace(key, field.second).second) return fail("field " + key + " sent twice");
  }
  // With unknown and repeated keys refused above, this leaves each key present exactly once. The
  // lookups by value[...] below rely on it: on a missing key they would insert an empty text.
  for (const char* k : kKeys)
    if (!value.count(k)) return fail(std::string("field ") + k + " missing");

  SCORE& r = result.score.record;
  struct Number {
    const char* key;
    std::int32_t* out;
    std::int32_t low, high;
  };
  // The table writes through pointers to 32-bit integers, while the record keeps the two clearing
  // flags in single bytes, so these go through locals.
  std::int32_t delLines = 0, delColors = 0, mc = 0;
  constexpr std::int32_t kMax = INT32_MAX;
  const Number numbers[] = {
      {"del_lines", &delLines, 0, 1},     {"del_colors", &delColors, 0, 1},   {"game_style", &r.gameStyle, 0, 10},
      {"game_length", &r.gameLength, 0, 2}, {"tile_style", &r.tileStyle, 0, 5}, {"pheight", &r.heightIndex, 0, 3},
      {"pwidth", &r.widthIndex, 0, 5},    {"mc", &mc, INT32_MIN, kMax},       {"year", &r.year, 1970, 9999},
      {"month", &r.month, 1, 12},         {"day", &r.day, 1, 31},             {"hour", &r.hour, 0, 23},
      {"minute", &r.minute, 0, 59},       {"score", &r.score, 0, kMax},       {"lines", &r.lines, 0, kMax},
      {"pieces", &r.pieces, 0, kMax},     {"duration", &r.duration, 0, kMax}, {"startlevel", &r.startlevel, 0, kMax},
      {"endlevel", &r.endlevel, 0, kMax},
  };
  for (const Number& n : numbers) {
    if (!parseDecimal(value[n.key], *n.out)) return fail(std::string("field ") + n.key + " is not a decimal number");
    if (*n.out < n.low || *n.out > n.high) return fail(std::string("field ") + n.key + " out of range");
  }
  r.delLines = static_cast<std::uint8_t>(delLines);
  r.delColors = static_cast<std::uint8_t>(delColors);
  // The table lets day go up to 31 for any month; this catches dates such as 2026-02-29.
  if (r.day > daysInMonth(r.year, r.month)) return fail("field day out of range");

  const std::string_view name = value["name"];
  if (name.empty()) return fail("field name empty");
  if (name.size() > kMaxNameBytes) return fail("field name longer than 15 bytes");
  if (hasControl(name) || name.find('\0') != std::string_view::npos) return fail("field name holds control characters");
  setScoreName(r, std::string(name));

  for (const char* k : {"email", "avatar", "link"}) {
    const std::string_view t = value[k];
    if (t.size() > kMaxTextBytes) return fail(std::string("field ") + k + " too long");
    if (hasControl(t)) return fail(std::string("field ") + k + " holds control characters");
  }
  result.score.email = value["email"];
  // Only web addresses are published; anything else (a javascript: link would be a stored script) is dropped.
  if (isWebUrl(value["avatar"])) result.score.avatar = value["avatar"];
  // An address that is refused leaves the field empty; it does not fail the upload.
  if (isWebUrl(value["link"])) result.score.link = value["link"];

  if (!isVersionText(value["version"])) return fail("field version is not a version number");
  result.score.version = value["version"];
  if (!isCompactCounters(value["squares"], 3)) return fail("field squares is not 3 compact counters");
  result.score.squares = value["squares"];
  if (!isCompactCounters(value["combos"], 10)) return fail("field combos is not 10 compact counters");
  result.score.combos = value["combos"];
  if (value["submit"] != "send") return fail("field submit is not send");

  // Reads the player's local time as if it were UTC, so the difference includes the zone offset.
  // At 12:00 UTC a player at UTC+9 sends 21:00, 32400 seconds away, which is within the limit.
  const long long recorded =
      daysFromCivil(r.year, static_cast<unsigned>(r.month), static_cast<unsigned>(r.day)) * 86400LL + r.hour * 3600LL +
      r.minute * 60LL;
  if (std::llabs(recorded - static_cast<long long>(now)) > kMaxClockDifference)
    return fail("date more than 14 hours away from the server's clock");

  // Computed from the parsed record and not from the texts, so it has to come after every field
  // has been put in r.
  if (mc != scoreCheckValue(r, config)) return fail("check value mc does not match");
  result.ok = true;
  return result;
}
