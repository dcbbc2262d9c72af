#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "score/online.h"
#include "score/online_curl.h"
#include "score_form.h"
#include "stored/options.h"

// A record as the game uploads it, its player and the check-value constants of these tests.
namespace server_fixture {

inline OnlineConfig config() {
  OnlineConfig c;
  c.checkMultiplier = 48271;
  c.checkKey = 2654435761u;
  return c;
}

// The game's online side with nobody at the screen: questions and messages go unanswered.
struct QuietUi : OnlineUi {
  void askYesNo(const std::string&, std::function<void()>) override {}
  void showMessage(const std::string&) override {}
  void openPage(const std::string&) override {}
};

inline SCORE record(const std::string& name = "Ann", int score = 1234) {
  SCORE s{};
  setScoreName(s, name);
  s.score = score;
  s.startlevel = 2;
  s.endlevel = 5;
  s.lines = 31;
  s.pieces = 120;
  s.duration = 300;
  s.combos[0] = 26;
  s.combos[9] = 5000;
  s.silverSquares = 26;
  s.goldSquares = 1;
  s.gameStyle = 3;
  s.gameLength = 1;
  s.tileStyle = 2;
  s.widthIndex = 4;
  s.heightIndex = 1;
  s.delLines = 1;
  s.delColors = 0;
  s.year = 2026;
  s.month = 12;
  s.day = 16;
  s.hour = 4;
  s.minute = 30;
  return s;
}

// The record's own moment as the server's clock (the date check then passes).
inline std::time_t clockOf(const SCORE& s) {
  std::tm t{};
  t.tm_year = s.year - 1900;
  t.tm_mon = s.month - 1;
  t.tm_mday = s.day;
  t.tm_hour = s.hour;
  t.tm_min = s.minute;
  return timegm(&t);
}

inline PlayerSettings player(const std::string& email = "ann@example.org", const std::string& picture = "",
                             const std::string& website = "") {
  PlayerSettings p{};
  copyTextField(p.playerEmail, email.c_str());
  copyTextField(p.playerPicture, picture.c_str());
  copyTextField(p.playerWebsite, website.c_str());
  return p;
}

inline FormFields fields(const SCORE& s = record(), const PlayerSettings& p = player()) {
  return uploadFields(s, p, config());
}

}  // namespace server_fixture
