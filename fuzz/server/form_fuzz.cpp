// Feeds the score server's form check with fields as its HTTP layer hands them over (name, content; any count, any
// order). Half the inputs start from a good form of a fuzzed record and change some of its fields, so the checks
// past the first are reached too. A form that passes must hold what the pages may show (a short name without
// control characters, links only to web addresses), must pass again when the game writes its record out anew, and
// its page must carry the name escaped in the page's encoding (UTF-8).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "s/text_encoding.h"
#include "score/highscore.h"
#include "score_form.h"
#include "score_pages.h"
#include "stored/options.h"

namespace {

const char* const kKeys[] = {"name",   "email", "avatar", "link",   "del_lines", "del_colors", "game_style",
                             "game_length", "tile_style", "pheight", "pwidth", "mc",   "year",  "month",
                             "day",    "hour",  "minute", "score",  "version",   "lines",      "pieces",
                             "duration", "startlevel", "endlevel", "squares", "combos", "submit"};

OnlineConfig config() {
  OnlineConfig c;
  c.checkMultiplier = 48271;
  c.checkKey = 2654435761u;
  return c;
}

}  // namespace

// A broken promise: says which, then ends the run as a finding.
#define require(condition)                                      \
  do {                                                          \
    if (!(condition)) {                                         \
      std::fprintf(stderr, "\nbroken: %s\n", #condition);        \
      std::abort();                                             \
    }                                                           \
  } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::time_t now = 1797395400;  // 2026-12-16 04:30 UTC
  std::vector<std::pair<std::string, std::string>> fields;
  if (in.ConsumeBool()) {
    SCORE s{};
    setScoreName(s, in.ConsumeRandomLengthString(20));
    s.score = in.ConsumeIntegral<std::int32_t>();
    s.gameStyle = in.ConsumeIntegralInRange(-1, 11);
    s.tileStyle = in.ConsumeIntegralInRange(-1, 6);
    s.gameLength = in.ConsumeIntegralInRange(-1, 3);
    s.widthIndex = in.ConsumeIntegralInRange(-1, 6);
    s.heightIndex = in.ConsumeIntegralInRange(-1, 4);
    s.lines = in.ConsumeIntegral<std::int32_t>();
    s.combos[in.ConsumeIntegralInRange(0, 9)] = in.ConsumeIntegral<std::int32_t>();
    s.silverSquares = in.ConsumeIntegral<std::int32_t>();
    s.year = 2026;
    s.month = 12;
    s.day = in.ConsumeIntegralInRange(15, 17);
    s.hour = in.ConsumeIntegralInRange(0, 23);
    s.minute = in.ConsumeIntegralInRange(0, 59);
    PlayerSettings p{};
    copyTextField(p.playerEmail, in.ConsumeRandomLengthString(40).c_str());
    copyTextField(p.playerPicture, in.ConsumeRandomLengthString(40).c_str());
    copyTextField(p.playerWebsite, in.ConsumeRandomLengthString(40).c_str());
    fields = uploadFields(s, p, config());
    const int changes = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < changes && !fields.empty(); ++i)
      fields[in.ConsumeIntegralInRange<std::size_t>(0, fields.size() - 1)].second = in.ConsumeRandomLengthString(40);
  } else {
    while (in.remaining_bytes() > 0 && fields.size() < 40) {
      std::string key = in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<std::size_t>(0, 26)]
                                         : in.ConsumeRandomLengthString(12);
      fields.emplace_back(std::move(key), in.ConsumeRandomLengthString(40));
    }
  }

  const FormCheck check = checkScoreForm(fields, now, config());
  if (!check.ok) {
    require(!check.reason.empty());
    return 0;
  }
  const StoredScore& s = check.score;
  const std::string name = scoreName(s.record);
  require(!name.empty() && name.size() <= 15);
  for (const char c : name) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  require(s.link.empty() || isWebUrl(s.link));
  require(s.avatar.empty() || isWebUrl(s.avatar));
  require(s.squares.size() == 9 && s.combos.size() == 30);

  // The game's own form of the stored record passes again.
  PlayerSettings p{};
  copyTextField(p.playerEmail, s.email.c_str());
  copyTextField(p.playerPicture, s.avatar.c_str());
  copyTextField(p.playerWebsite, s.link.c_str());
  auto again = uploadFields(s.record, p, config());
  for (auto& [key, value] : again) {
    if (key == "squares") value = s.squares;
    if (key == "combos") value = s.combos;
  }
  require(checkScoreForm(again, now, config()).ok);

  // The page is UTF-8 (it says so): the game's Latin-1 name appears escaped in that encoding.
  const std::string page = variantPageHtml(variantOf(s.record), {s});
  require(page.find("charset=UTF-8") != std::string::npos);
  require(page.find(htmlEscape(latin1ToUtf8(name)) + "</") != std::string::npos);
  return 0;
}
