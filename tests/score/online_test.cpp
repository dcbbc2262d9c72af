/*
 * Checks the rules for talking to the score server without any network: how a record becomes
 * upload form fields with a check value, how server settings are put together from built-in values
 * and the environment, and how an answer is judged. The tests pass plain values in and compare the
 * results. An HttpResult is first checked for a failed transfer, then for its status, and only
 * then is its body parsed as a version and compared with the program's own 0.7.
 */
#include "score/online.h"

#include <gtest/gtest.h>

#include <map>

#include "score_fixture.h"

namespace {

TEST(UploadForm, CompactNumberForm) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // Hex, padded on the left to three places. Anything longer than three digits loses its first
  // three: 4096 is 1000 and leaves "0", 0x12345 leaves "45", and -1 is eight f's and leaves five,
  // so the result can be wider than three.
  for (const Case c : {Case{26, " 1a"}, Case{5, "  5"}, Case{0, "  0"}, Case{255, " ff"}, Case{4095, "fff"},
                       Case{4096, "  0"}, Case{0x12345, " 45"}, Case{-1, "fffff"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(compactNumber(c.value), c.text);
  }
}

TEST(UploadForm, TheFieldsInOrderWithTheirValues) {
  Options o = defaultOptions();
  PlayerSettings& p = o.playerSettings[0];
  copyTextField(p.playerEmail, "me@example.org");
  copyTextField(p.playerPicture, "http://pic");
  copyTextField(p.playerWebsite, "http://site");
  SCORE s = recordOf(o, "ann", 12345, 7);
  s.delLines = 1;
  s.delColors = 0;
  s.gameStyle = 3;
  s.gameLength = 2;
  s.tileStyle = 4;
  s.heightIndex = 1;
  s.widthIndex = 5;
  s.lines = 40;
  s.pieces = 120;
  s.duration = 300;
  s.startlevel = 2;
  s.endlevel = 6;
  s.silverSquares = 26;
  // Multiples of three from 0 to 27. Some of them need a hex letter or a second digit, so both the
  // number form and the order of the ten values show in the combos field.
  for (int k = 0; k < 10; ++k) s.combos[k] = k * 3;
  OnlineConfig c;
  c.checkMultiplier = 3;
  // A key of 0 leaves the sum unchanged by the XOR, so the expected value of mc can be written out
  // as plain arithmetic.
  c.checkKey = 0;
  const FormFields f = uploadFields(s, p, c);
  const std::vector<std::string> keys = {
      "name",    "email",  "avatar", "link",     "del_lines",  "del_colors", "game_style", "game_length", "tile_style",
      "pheight", "pwidth", "mc",     "year",     "month",      "day",        "hour",       "minute",      "score",
      "version", "lines",  "pieces", "duration", "startlevel", "endlevel",   "squares",    "combos",      "submit"};
  // The size is asserted before the loop, because indexing past the end of the fields would be
  // undefined.
  ASSERT_EQ(f.size(), 27u);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(f[i].first, keys[i]) << i;
  // The map is only for looking up values by key. It sorts its entries, so the order had to be
  // checked on the list itself.
  std::map<std::string, std::string> v(f.begin(), f.end());
  EXPECT_EQ(v["name"], "ann");
  EXPECT_EQ(v["email"], "me@example.org");
  EXPECT_EQ(v["avatar"], "http://pic");
  EXPECT_EQ(v["link"], "http://site");
  EXPECT_EQ(v["del_lines"], "1");
  EXPECT_EQ(v["del_colors"], "0");
  EXPECT_EQ(v["game_style"], "3");
  EXPECT_EQ(v["game_length"], "2");
  EXPECT_EQ(v["tile_style"], "4");
  EXPECT_EQ(v["pheight"], "1");
  EXPECT_EQ(v["pwidth"], "5");
  // Score times multiplier, plus 1009 for each character of the name, plus the minutes since
  // midnight: 37035 + 3027 + 720 + 7 = 40789.
  EXPECT_EQ(v["mc"], std::to_string(12345 * 3 + 3 * 1009 + 12 * 60 + 7));
  EXPECT_EQ(v["year"], "2026");
  EXPECT_EQ(v["month"], "4");
  EXPECT_EQ(v["day"], "3");
  EXPECT_EQ(v["hour"], "12");
  EXPECT_EQ(v["minute"], "7");
  EXPECT_EQ(v["score"], "12345");
  EXPECT_EQ(v["version"], "0.7");
  EXPECT_EQ(v["lines"], "40");
  EXPECT_EQ(v["pieces"], "120");
  EXPECT_EQ(v["duration"], "300");
  EXPECT_EQ(v["startlevel"], "2");
  EXPECT_EQ(v["endlevel"], "6");
  // Three compact numbers in a row with the silver squares first: 26 is " 1a", and the two others
  // are 0.
  EXPECT_EQ(v["squares"], " 1a  0  0");
  EXPECT_EQ(v["combos"], "  0  3  6  9  c  f 12 15 18 1b");
  EXPECT_EQ(v["submit"], "send");
}

TEST(UploadForm, CheckValueWrapsAndIsMixedWithTheKey) {
  const Options o = defaultOptions();
  // The name fills all 15 characters and the score is close to the top of the 32-bit range, so the
  // product is far beyond 32 bits. In signed arithmetic that overflow would be undefined.
  SCORE s = recordOf(o, "abcdefghijklmno", 2000000000, 59);
  s.hour = 23;
  OnlineConfig c;
  c.checkMultiplier = 48271;
  c.checkKey = 0x9E3779B1u;
  const std::uint32_t expected =
      (2000000000u * 48271u + 15u * 1009u + 23u * 60u + 59u) ^ 0x9E3779B1u;  // unsigned arithmetic wraps
  EXPECT_EQ(scoreCheckValue(s, c), static_cast<std::int32_t>(expected));
  c.checkKey = 0;
  // The same record with another key must give another value, which shows that the key really
  // enters the result.
  EXPECT_NE(scoreCheckValue(s, c), static_cast<std::int32_t>(expected));
}

TEST(OnlineConfigTest, EnvironmentOverridesTheBuiltInValues) {
  OnlineConfig builtIn;
  builtIn.serverUrl = "http://built.in";
  builtIn.checkMultiplier = 5;
  builtIn.checkKey = 6;
  std::map<std::string, std::string> env;
  // Returns null for a variable that is not set and an empty text for one that is set but empty;
  // the last check depends on that difference. It captures env by reference, so assigning a new
  // map changes what later calls find.
  auto lookup = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  OnlineConfig c = onlineConfigFrom(builtIn, lookup);
  EXPECT_EQ(c.serverUrl, "http://built.in");
  EXPECT_EQ(c.checkMultiplier, 5u);
  EXPECT_EQ(c.versionFileUrl(), "http://built.in/games/cubelune/version.txt");
  EXPECT_EQ(c.scoreFormUrl(), "http://built.in/games/cubelune/savescore_072.php");
  EXPECT_EQ(c.homePageUrl(), "http://built.in/games/cubelune/");

  env = {{"CUBELUNE_SERVER_URL", "http://127.0.0.1:8080//"},
         {"CUBELUNE_MC_MULTIPLIER", "0x10"},
         {"CUBELUNE_MC_KEY", "12x"}};
  c = onlineConfigFrom(builtIn, lookup);
  // All trailing slashes are cut, not just one, because the URLs are formed by appending a path
  // that begins with a slash.
  EXPECT_EQ(c.serverUrl, "http://127.0.0.1:8080");
  EXPECT_EQ(c.checkMultiplier, 16u);
  // The text is taken as a number only if all of it is one: "12x" is not read as 12, while the
  // 0x10 above is accepted as hex.
  EXPECT_EQ(c.checkKey, 6u);  // not a number: the built-in value stays
  EXPECT_TRUE(c.configured());

  env = {{"CUBELUNE_SERVER_URL", ""}};  // set but empty: switched off
  EXPECT_FALSE(onlineConfigFrom(builtIn, lookup).configured());
}

TEST(VersionRule, OnlyAMajorJumpIsNewer) {
  struct Case {
    const char* file;
    float version;
    bool newer;
  };
  // Newer means more than half a step above 0.7: 1.3 is, 1.2 lies on the limit and is not. Leading
  // white space and text after the number are skipped, and the digit before the point may be
  // missing.
  for (const Case c : {Case{"1.3", 1.3f, true}, Case{"1.2\n", 1.2f, false}, Case{"0.1", 0.1f, false},
                       Case{"  2.5 is out", 2.5f, true}, Case{"\r\n.9", 0.9f, false}}) {
    SCOPED_TRACE(c.file);
    const std::optional<float> v = parseVersionFile(c.file);
    ASSERT_TRUE(v.has_value());
    EXPECT_FLOAT_EQ(*v, c.version);
    EXPECT_EQ(isNewerVersion(*v), c.newer);
  }
  // Not a number: no version at all (the check fails), rather than the program's own.
  for (const char* file : {"new!", "", "nan", "inf", "-1.3", "+2", "1234567890123456789012345678901234567890123", "<html>1.3</html>", "."}) {
    SCOPED_TRACE(file);
    // The C library's float parsers would accept "nan", "inf" and a sign, so these need a rule of
    // their own. The long row of digits is about 1.2e42, beyond the largest float of about 3.4e38.
    EXPECT_FALSE(parseVersionFile(file).has_value());
  }
}

// Only a transfer that succeeded with a 2xx status is an answer; the version check then needs a number.
TEST(VersionRule, AnswersOtherThan2xxOrWithoutANumberAreFailures) {
  struct Case {
    HttpResult result;
    bool ok;
    const char* problem;
  };
  // The fields are transfer code, HTTP status, error text and body. A transfer error comes before
  // the status, and its own text is used if there is one, otherwise the code number. Several
  // refused answers carry a good "1.3", so the body alone must not decide. In the quoted body,
  // bytes that cannot be printed appear as question marks.
  const Case cases[] = {
      {{0, 200, "", "1.3\n"}, true, ""},
      {{0, 204, "", "0.9"}, true, ""},
      {{0, 302, "", "1.3"}, false, "the server answered with HTTP status 302 (a redirect, which is not followed)"},
      {{0, 101, "", "1.3"}, false, "the server answered with HTTP status 101"},
      {{0, 0, "", "1.3"}, false, "the server answered with HTTP status 0"},
      {{22, 500, "The requested URL returned error: 500", ""}, false, "The requested URL returned error: 500"},
      {{7, 0, "", ""}, false, "libcurl error 7"},
      {{0, 200, "", "<html>\x01\xFF moved"}, false,
       "the version file does not start with a version number (\"<html>?? moved\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const VersionAnswer a = readVersionAnswer(c.result);
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(a.problem, c.problem);
    if (c.ok) {
      // The optional is dereferenced only for accepted answers; a refused one may have no number
      // in its body.
      EXPECT_EQ(a.version, *parseVersionFile(c.result.body));
    }
  }
  // An empty text means no problem. This check looks at transfer and status only, so a 201 without
  // a body passes; the demand for a number is added by readVersionAnswer.
  EXPECT_EQ(httpAnswerProblem({0, 201, "", ""}), "");
  EXPECT_EQ(uploadFailedText("x"), "the score could not be uploaded: x");
}

TEST(VersionRule, Texts) {
  EXPECT_EQ(programVersionText(), "0.7");
  // 1.3 and 1.2 fall on either side of the newer-version rule, so both endings of the text are
  // covered.
  EXPECT_EQ(updateCheckText(1.3f),
            "\n  your cubelune version is: 0.7\nactual cubelune version is: 1.3\n\nYou should update your "
            "cubelune.\nGo to cubelune download page?");
  EXPECT_EQ(updateCheckText(1.2f),
            "\n  your cubelune version is: 0.7\nactual cubelune version is: 1.2\n\n no major version jump "
            "found.\nyou do not need to update.");
  EXPECT_EQ(newerVersionQuestion(1.3f),
            "\n  your cubelune version is: 0.7\nactual cubelune version is: 1.3\nThere is a newer Version of "
            "cubelune available.\nGo to cubelune download page?");
  // rfind with position 0 can match only at the very start, so this tests the beginning of the
  // message and leaves the rest open.
  EXPECT_EQ(versionFetchFailedText(28, "Timeout was reached")
                .rfind("error occured while getting version number. error: 28 (Timeout was reached)", 0),
            0u);
}

}  // namespace
