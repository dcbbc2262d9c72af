/*
 * Builds the HTML pages and the JSON list from rows the store has read, and converts a variant to
 * its page path and back. The functions keep no state. The game's page code knows only bare
 * records, so records() hands it those while nameCells() finds the matching full row by position
 * for the links and remarks. Names are turned from Latin-1 into UTF-8 first and escaped after
 * that, for HTML or JSON.
 */
#include "score_pages.h"

#include <charconv>
#include <cstdio>

#include "replay_upload.h"
#include "s/text_encoding.h"
#include "score/highscore.h"
#include "stored/options.h"

namespace {

// Takes the half-open range from..to and keeps its order, which nameCells() needs to find a
// record's row again.
std::vector<SCORE> records(const std::vector<StoredScore>& scores, std::size_t from, std::size_t to) {
  std::vector<SCORE> out;
  for (std::size_t i = from; i < to; ++i) out.push_back(scores[i].record);
  return out;
}

// The name, linked to the player's web site and led by the player's picture when they sent them; every text
// escaped, also inside the attributes, and turned from the game's Latin-1 into the page's UTF-8.
// Then what the server knows of the score: "not verified" (taken without a replay), "not ranked" (options that
// make the game easier), and the link to its replay (`up`: the way from the page to the home page's folder).
NameCellFn nameCells(const std::vector<StoredScore>& scores, std::size_t from, const std::string& up) {
  // `scores` is held by reference, so the function must be used while that vector lives; `from`
  // and `up` are copies. The index counts within one table: in a table that starts at row 10,
  // index 2 is row 12.
  return [&scores, from, up](const SCORE& record, std::size_t index) {
    const StoredScore& s = scores[from + index];
    std::string cell;
    if (!s.avatar.empty()) cell += "<img src=\"" + htmlEscape(latin1ToUtf8(s.avatar)) + "\" alt=\"\" height=\"24\"> ";
    const std::string name = htmlEscape(latin1ToUtf8(scoreName(record)));
    if (s.link.empty())
      cell += name;
    else
      cell += "<a href=\"" + htmlEscape(latin1ToUtf8(s.link)) + "\" rel=\"nofollow ugc\">" + name + "</a>";
    if (!s.verified) cell += " <small>(not verified)</small>";
    // Shown only for a verified row: without a replay nothing has established whether the game was
    // ranked.
    if (s.verified && !s.ranked) cell += " <small>(not ranked)</small>";
    if (s.hasReplay) cell += " <a href=\"" + htmlEscape(up + replayPath(s.id)) + "\">replay</a>";
    return cell;
  };
}

constexpr const char* kHead =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>cubelune highscores</title></head><body>\n";

}  // namespace

std::string variantPath(const VariantKey& v) {
  // parseVariantPath() reads the seven numbers in this same order, so a change here needs the same
  // change there. An example is "variant/2-0-1-3-1-0-1".
  return "variant/" + std::to_string(v.gameStyle) + "-" + std::to_string(v.gameLength) + "-" +
         std::to_string(v.tileStyle) + "-" + std::to_string(v.widthIndex) + "-" + std::to_string(v.heightIndex) +
         "-" + std::to_string(v.delLines) + "-" + std::to_string(v.delColors);
}

std::optional<VariantKey> parseVariantPath(std::string_view part) {
  std::int32_t values[7];
  const char* p = part.data();
  const char* end = part.data() + part.size();
  for (int i = 0; i < 7; ++i) {
    if (i > 0) {
      if (p == end || *p != '-') return std::nullopt;
      ++p;
    }
    // from_chars would take a minus sign, so "1--2" would give -2 without this test.
    if (p == end || *p < '0' || *p > '9') return std::nullopt;
    const auto [next, ec] = std::from_chars(p, end, values[i]);
    // Up to three digits a number, leading zeros included. The ranges of the fields are not
    // checked here, so 999 passes as a style.
    if (ec != std::errc() || next - p > 3) return std::nullopt;
    p = next;
  }
  // Text left after the seventh number makes the whole part invalid, so a ".json" ending has to be
  // taken off by the caller.
  if (p != end) return std::nullopt;
  return VariantKey{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

std::string variantName(const VariantKey& v) {
  // Only the five fields below are filled; the rest of the options stay zero.
  Options o{};
  o.gameStyle = v.gameStyle;
  o.gameLength = v.gameLength;
  o.tileStyle = v.tileStyle;
  o.widthIndex = v.widthIndex;
  o.heightIndex = v.heightIndex;
  return variantText(o);
}

std::string homePageHtml(const std::vector<StoredScore>& scores, const std::string& downloadUrl) {
  std::string page = kHead;
  page += "<center><h1>HIGHSCORES</h1>\n";
  if (!downloadUrl.empty())
    page += "<p><a href=\"" + htmlEscape(downloadUrl) + "\">download cubelune</a></p>\n";
  if (scores.empty()) page += "<p>No scores yet.</p>\n";
  // One table per run of neighbouring rows with the same variant. The rows must come grouped: a
  // variant that turned up again later would get a second table.
  for (std::size_t from = 0; from < scores.size();) {
    const VariantKey variant = variantOf(scores[from].record);
    // The first row always equals its own variant, so `to` moves at least one on and the outer
    // loop ends.
    std::size_t to = from;
    while (to < scores.size() && variantOf(scores[to].record) == variant) ++to;
    // The link is relative and works only when the page's address ends in a slash; the server
    // redirects the address without one.
    page += "<table border=1><tr><th colspan=4><a href=\"" + htmlEscape(variantPath(variant)) + "\">" +
            htmlEscape(variantName(variant)) + "</a></th></tr>";
    page += "<tr><th>place</th><th>name</th><th>score</th><th>date</th></tr>";
    // The home page is itself the base of the replay links, so the way up is empty. A variant's
    // page lies one folder deeper and uses "../", giving "../replay/12.clrp".
    page += highscoreRowsHtml(records(scores, from, to), nameCells(scores, from, ""));
    page += "</table><br>\n";
    from = to;
  }
  page += "</center></body></html>\n";
  return page;
}

std::string variantPageHtml(const VariantKey& variant, const std::vector<StoredScore>& scores) {
  // The game's own page, declared UTF-8: the name cells turn the names into UTF-8.
  return highscorePageHtml(records(scores, 0, scores.size()), variantName(variant), nameCells(scores, 0, "../"),
                           "UTF-8");
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Through unsigned char, UTF-8 bytes of 0x80 and above are not mistaken for control characters
    // and pass unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string variantScoresJson(const std::vector<StoredScore>& scores, const std::string& base) {
  std::string out = "[";
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const StoredScore& s = scores[i];
    const SCORE& r = s.record;
    char date[40];
    // The usual date takes 16 characters; snprintf cuts whatever would not fit the buffer.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d", r.year, r.month, r.day, r.hour, r.minute);
    // The comma goes before each object but the first, so no trailing comma is left; an empty list
    // comes out as "[", a newline and "]".
    out += i ? ",\n" : "\n";
    // The rank is the position in `scores`, so the caller must pass them best first.
    out += "{\"rank\":" + std::to_string(i + 1) + ",\"name\":" + jsonString(latin1ToUtf8(scoreName(r))) +
           ",\"score\":" + std::to_string(r.score) + ",\"lines\":" + std::to_string(r.lines) +
           ",\"pieces\":" + std::to_string(r.pieces) + ",\"duration\":" + std::to_string(r.duration) +
           ",\"date\":" + jsonString(date) + ",\"verified\":" + (s.verified ? "true" : "false") +
           ",\"ranked\":" + (s.ranked ? "true" : "false") +
           ",\"replay\":" + (s.hasReplay ? jsonString(base + replayPath(s.id)) : std::string("null")) + "}";
  }
  return out + "\n]\n";
}
