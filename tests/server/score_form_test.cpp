/*
 * Exercises checkScoreForm directly, with no HTTP server or database. The fixture's record becomes
 * a form through fields, which calls the same uploadFields as the game's client, and a test then
 * alters the form, the clock or the check-value constants before handing all three to the check.
 * The result carries a verdict, a reason and, for a good form, the score to keep. The clock is
 * always derived from the record, so no outcome depends on the day the tests run.
 */
#include "score_form.h"

#include <gtest/gtest.h>

#include <functional>

#include "server_fixture.h"

namespace {

using namespace server_fixture;

// Overwrites each field with this key and leaves the form as it was when there is none, so a
// misspelt key goes unnoticed here. The check value "mc" is not computed again.
void set(FormFields& f, const std::string& key, const std::string& value) {
  for (auto& [k, v] : f)
    if (k == key) v = value;
}

// Removes the whole pair, not just its value: a missing field and an empty one give different
// reasons.
void drop(FormFields& f, const std::string& key) {
  std::erase_if(f, [&](const auto& field) { return field.first == key; });
}


// Serves two tables. The link test puts the link sent in `what` and the link expected back in
// `reason`, and leaves `change` null, so its loop must not call it.
struct Case {
  const char* what;
  std::function<void(FormFields&)> change;
  const char* reason;  // empty: the form is good
};

TEST(ScoreForm, EveryRuleWithGoodAndBadForms) {
  const SCORE base = record();
  const std::time_t now = clockOf(base);
  // Each case breaks a form that is otherwise good, and some values sit just past a limit:
  // 4294967296 is 2^32, and combos of 27 + 2 = 29 characters fall one short of ten counters of
  // three. The repeated score has the same value as the first and is still refused. The name with
  // a NUL needs its explicit length 4, or the string would end at "An". The good squares case
  // differs from the record's own " 1a  1  0" under the old "mc", so it passes only if the check
  // value does not cover squares.
  const Case cases[] = {
      {"the game's own form", [](FormFields&) {}, ""},
      {"fields in another order", [](FormFields& f) { std::reverse(f.begin(), f.end()); }, ""},
      {"a field missing", [](FormFields& f) { drop(f, "pieces"); }, "field pieces missing"},
      {"a field twice", [](FormFields& f) { f.emplace_back("score", "1234"); }, "field score sent twice"},
      {"an unknown field", [](FormFields& f) { f.emplace_back("admin", "1"); }, "unknown field"},
      {"a number with a plus", [](FormFields& f) { set(f, "lines", "+31"); }, "field lines is not a decimal number"},
      {"a leading zero", [](FormFields& f) { set(f, "lines", "031"); }, "field lines is not a decimal number"},
      {"a space", [](FormFields& f) { set(f, "lines", " 31"); }, "field lines is not a decimal number"},
      {"hexadecimal", [](FormFields& f) { set(f, "pieces", "0x10"); }, "field pieces is not a decimal number"},
      {"beyond 32 bits", [](FormFields& f) { set(f, "duration", "4294967296"); },
       "field duration is not a decimal number"},
      {"empty number", [](FormFields& f) { set(f, "endlevel", ""); }, "field endlevel is not a decimal number"},
      {"negative count", [](FormFields& f) { set(f, "lines", "-1"); }, "field lines out of range"},
      {"style 11", [](FormFields& f) { set(f, "game_style", "11"); }, "field game_style out of range"},
      {"tile style 6", [](FormFields& f) { set(f, "tile_style", "6"); }, "field tile_style out of range"},
      {"length 3", [](FormFields& f) { set(f, "game_length", "3"); }, "field game_length out of range"},
      {"width 6", [](FormFields& f) { set(f, "pwidth", "6"); }, "field pwidth out of range"},
      {"height 4", [](FormFields& f) { set(f, "pheight", "4"); }, "field pheight out of range"},
      {"height -1", [](FormFields& f) { set(f, "pheight", "-1"); }, "field pheight out of range"},
      {"clearing flag 2", [](FormFields& f) { set(f, "del_colors", "2"); }, "field del_colors out of range"},
      {"month 13", [](FormFields& f) { set(f, "month", "13"); }, "field month out of range"},
      {"30 February", [](FormFields& f) { set(f, "month", "2"); set(f, "day", "30"); }, "field day out of range"},
      {"minute 60", [](FormFields& f) { set(f, "minute", "60"); }, "field minute out of range"},
      {"empty name", [](FormFields& f) { set(f, "name", ""); }, "field name empty"},
      {"16-byte name", [](FormFields& f) { set(f, "name", "ABCDEFGHIJKLMNOP"); }, "field name longer than 15 bytes"},
      {"name with a newline", [](FormFields& f) { set(f, "name", "An\nn"); }, "field name holds control characters"},
      {"name with a NUL", [](FormFields& f) { set(f, "name", std::string("An\0n", 4)); },
       "field name holds control characters"},
      {"e-mail with a tab", [](FormFields& f) { set(f, "email", "a\tb"); }, "field email holds control characters"},
      {"link too long", [](FormFields& f) { set(f, "link", "http://" + std::string(150, 'a')); },
       "field link too long"},
      {"squares as the game writes them", [](FormFields& f) { set(f, "squares", " 1a  0  0"); }, ""},
      {"squares short", [](FormFields& f) { set(f, "squares", " 1a  0  "); },
       "field squares is not 3 compact counters"},
      {"squares in capitals", [](FormFields& f) { set(f, "squares", " 1A  0  0"); },
       "field squares is not 3 compact counters"},
      {"a blank square counter", [](FormFields& f) { set(f, "squares", " 1a     0"); },
       "field squares is not 3 compact counters"},
      {"a space inside a counter", [](FormFields& f) { set(f, "squares", "1 a  0  0"); },
       "field squares is not 3 compact counters"},
      {"combos of 29", [](FormFields& f) { set(f, "combos", std::string(27, ' ') + "  "); },
       "field combos is not 10 compact counters"},
      {"version text", [](FormFields& f) { set(f, "version", "0.7beta"); }, "field version is not a version number"},
      {"submit", [](FormFields& f) { set(f, "submit", "go"); }, "field submit is not send"},
      {"wrong check value", [](FormFields& f) { set(f, "mc", "12345"); }, "check value mc does not match"},
      {"another score, old check value", [](FormFields& f) { set(f, "score", "99999"); },
       "check value mc does not match"},
  };
  for (const Case& c : cases) {
    // A fresh form for each case, so no change carries over into the next.
    FormFields f = fields(base);
    c.change(f);
    const FormCheck check = checkScoreForm(f, now, config());
    EXPECT_EQ(check.ok, std::string(c.reason).empty()) << c.what << ": " << check.reason;
    EXPECT_EQ(check.reason, c.reason) << c.what;
  }
}

TEST(ScoreForm, TheCheckValueUsesTheGivenConstants) {
  const SCORE s = record();
  OnlineConfig other = config();
  // Flips the lowest bit of the key on the checking side only; fields still computes "mc" with
  // config().
  other.checkKey ^= 1;
  EXPECT_TRUE(checkScoreForm(fields(s), clockOf(s), config()).ok);
  EXPECT_EQ(checkScoreForm(fields(s), clockOf(s), other).reason, "check value mc does not match");
}

TEST(ScoreForm, TheDateMayBeFourteenHoursOffTheServersClock) {
  const SCORE s = record();
  const std::time_t at = clockOf(s);
  // The limit itself is accepted in both directions. The record's 04:30 on the 16th, less 14
  // hours, is 14:30 on the 15th, so the comparison has to work across midnight.
  for (const long offset : {0L, 14 * 3600L, -14 * 3600L})
    EXPECT_TRUE(checkScoreForm(fields(s), at + offset, config()).ok) << offset;
  // One minute past the limit on either side is enough for a refusal.
  for (const long offset : {14 * 3600L + 60, -14 * 3600L - 60, 3L * 86400})
    EXPECT_EQ(checkScoreForm(fields(s), at + offset, config()).reason,
              "date more than 14 hours away from the server's clock")
        << offset;
}

TEST(ScoreForm, KeepsTheRecordAndOnlyWebLinks) {
  SCORE s = record("Bob <b>", 77);
  s.combos[9] = 0x1234;  // the compact form keeps only the last digit of a large count
  const Case links[] = {
      {"http://example.org/bob", nullptr, "http://example.org/bob"},
      {"https://example.org/a?b=1&c=2", nullptr, "https://example.org/a?b=1&c=2"},
      {"javascript:alert(1)", nullptr, ""},
      {"JAVASCRIPT://x", nullptr, ""},
      {"data:text/html,<b>", nullptr, ""},
      {"http://", nullptr, ""},
      {"https:///path", nullptr, ""},
      {"http://a.org/\"onmouseover=\"x", nullptr, ""},
      {"//example.org", nullptr, ""},
      {"ftp://example.org", nullptr, ""},
  };
  for (const Case& c : links) {
    // The same text goes in as both picture and website, so one case covers both fields.
    const FormCheck check = checkScoreForm(fields(s, player("bob@example.org", c.what, c.what)), clockOf(s), config());
    // An unacceptable link does not refuse the form; it only comes back empty.
    ASSERT_TRUE(check.ok) << c.what << ": " << check.reason;
    EXPECT_EQ(check.score.link, c.reason) << c.what;
    EXPECT_EQ(check.score.avatar, c.reason) << c.what;
    EXPECT_EQ(check.score.email, "bob@example.org");
    // The name comes through with its markup unescaped.
    EXPECT_EQ(scoreName(check.score.record), "Bob <b>");
    EXPECT_EQ(check.score.record.score, 77);
    // Three characters per counter, in lowercase hexadecimal padded with spaces: 26 silver squares
    // give " 1a" and 1 gold square gives "  1".
    EXPECT_EQ(check.score.squares, " 1a  1  0");
    // The tenth counter starts at 9 * 3 = 27; of 0x1234 only the 4 is left.
    EXPECT_EQ(check.score.combos.substr(27), "  4");
    EXPECT_EQ(check.score.record.gameStyle, 3);
    EXPECT_EQ(check.score.record.delLines, 1);
  }
}

}  // namespace
