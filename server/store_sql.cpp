/*
 * Turns the store's operations into SQL with text parameters, and the rows that come back into
 * scores. A new score goes through columnTexts to write(); a query's rows come from read() through
 * scoreFromColumns. PostgresStore supplies write(), read() and hexBlobs() underneath, and runs the
 * version statements and migration() before it serves anything else. The column macros, the
 * numbered parameters and the conversion functions agree by position alone, so a column added or
 * moved in one must be changed in the others too.
 */
#include "store_sql.h"

#include <charconv>
#include <ctime>
#include <optional>

#include "s/text_encoding.h"

namespace store_sql {

namespace {
// The columns of a score after its id and received time, in the order columnTexts gives them.
#define SCORE_COLUMNS                                                                                         \
  "name, email, avatar, link, del_lines, del_colors, game_style, game_length, tile_style, pheight, pwidth, " \
  "year, month, day, hour, minute, score, version, lines, pieces, duration, startlevel, endlevel, squares, combos"
// Width comes before height here, the reverse of SCORE_COLUMNS. variantTexts follows this order to
// fill $1 to $7.
#define VARIANT_COLUMNS "game_style, game_length, tile_style, pwidth, pheight, del_lines, del_colors"
// What the pages show of a row besides its form fields (after SCORE_COLUMNS in every select).
#define ROW_COLUMNS "id, verified, ranked, CASE WHEN replay IS NULL THEN 0 ELSE 1 END"

// from_chars leaves `v` untouched when there are no digits or the value does not fit 32 bits, so
// such texts give 0.
std::int32_t number(std::string_view t) {
  std::int32_t v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

// The game's texts are Latin-1 and the databases hold UTF-8 (PostgreSQL refuses other bytes in a UTF-8
// database). A text that is not UTF-8 was stored as the game's bytes and is read back as they are.
std::string fromColumnText(std::string_view t) { return utf8ToLatin1(t).value_or(std::string(t)); }
}  // namespace

// Each case lifts a database by one version, from `from` to `from` + 1, and the caller goes up
// step by step: a new database at 0 runs case 0, then case 1. A database past a step does not run
// it again, so a schema change needs a new case and a higher kSchemaVersion, not an edit to an old
// case. The two arguments carry the column types in which the databases differ.
std::vector<std::string> migration(int from, const std::string& idColumn, const std::string& blobColumn) {
  switch (from) {
    case 0:
      return {
          "CREATE TABLE scores (id " + idColumn +
              ", received_at BIGINT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL, avatar TEXT NOT NULL, "
              "link TEXT NOT NULL, del_lines INTEGER NOT NULL, del_colors INTEGER NOT NULL, "
              "game_style INTEGER NOT NULL, game_length INTEGER NOT NULL, tile_style INTEGER NOT NULL, "
              "pheight INTEGER NOT NULL, pwidth INTEGER NOT NULL, year INTEGER NOT NULL, month INTEGER NOT NULL, "
              "day INTEGER NOT NULL, hour INTEGER NOT NULL, minute INTEGER NOT NULL, score INTEGER NOT NULL, "
              "version TEXT NOT NULL, lines INTEGER NOT NULL, pieces INTEGER NOT NULL, duration INTEGER NOT NULL, "
              "startlevel INTEGER NOT NULL, endlevel INTEGER NOT NULL, squares TEXT NOT NULL, combos TEXT NOT NULL)",
          // The game's own "same entry": stored once, also when several servers share the database.
          "CREATE UNIQUE INDEX scores_same_entry ON scores (name, score, " VARIANT_COLUMNS
          ", year, month, day, hour, minute)",
          "CREATE INDEX scores_ranking ON scores (" VARIANT_COLUMNS ", score DESC)",
      };
    case 1:
      // Every score with the replay that proves it: rows stored before (and those a host takes without a replay)
      // are not verified.
      return {
          "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE scores ADD COLUMN ranked INTEGER NOT NULL DEFAULT 1",
          "ALTER TABLE scores ADD COLUMN replay " + blobColumn,
      };
    default:
      return {};
  }
}

const char* const kCreateVersionTable = "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
const char* const kReadVersion = "SELECT version FROM schema_version";
const char* const kInsertVersion = "INSERT INTO schema_version (version) VALUES ($1)";
// Has no WHERE, as the table holds a single row: the caller inserts one only when kReadVersion
// found none.
const char* const kUpdateVersion = "UPDATE schema_version SET version = $1";
// $1 is the received time, $2 to $26 are the 25 SCORE_COLUMNS, $27 and $28 the two flags, and $29
// the replay, which each statement below wraps in its own way. A duplicate entry changes 0 rows
// instead of failing, and add() tells new from known by that count.
#define INSERT_HEAD                                                                                             \
  "INSERT INTO scores (received_at, " SCORE_COLUMNS                                                             \
  ", verified, ranked, replay) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, " \
  "$17, $18, $19, $20, $21, $22, $23, $24, $25, $26, $27, $28, "
// SQLite takes the replay's bytes as they are; PostgreSQL as hexadecimal text (a text parameter holds no NUL).
// An empty text is no replay (NULL).
const char* const kInsertRaw = INSERT_HEAD "CAST(NULLIF($29, '') AS BLOB)) ON CONFLICT DO NOTHING";
const char* const kInsertHex = INSERT_HEAD "decode(NULLIF($29, ''), 'hex')) ON CONFLICT DO NOTHING";
// A row without a replay is filtered out here, so to the caller it looks the same as an id that
// does not exist.
const char* const kReplayRaw = "SELECT replay FROM scores WHERE id = CAST($1 AS BIGINT) AND replay IS NOT NULL";
const char* const kReplayHex =
    "SELECT encode(replay, 'hex') FROM scores WHERE id = CAST($1 AS BIGINT) AND replay IS NOT NULL";
// Only the best kKeptReplays rows of a variant keep their replays; the rows further down stay, without one.
const char* const kDropReplaysBelow =
    "UPDATE scores SET replay = NULL WHERE replay IS NOT NULL AND game_style = $1 AND game_length = $2 AND "
    "tile_style = $3 AND pwidth = $4 AND pheight = $5 AND del_lines = $6 AND del_colors = $7 AND id NOT IN "
    "(SELECT id FROM scores WHERE game_style = $1 AND game_length = $2 AND tile_style = $3 AND pwidth = $4 AND "
    "pheight = $5 AND del_lines = $6 AND del_colors = $7 ORDER BY score DESC, id LIMIT CAST($8 AS INTEGER))";
// Numbers the rows within each variant and keeps places 1 to $1. Equal scores are placed by lower
// id first, as in kBestOfVariant and kDropReplaysBelow, so the rows that keep their replays are
// the ones listed first.
const char* const kBestOfEachVariant =
    "SELECT " SCORE_COLUMNS ", " ROW_COLUMNS " FROM (SELECT *, row_number() OVER (PARTITION BY " VARIANT_COLUMNS
    " ORDER BY score DESC, id) AS place FROM scores) AS ranked WHERE place <= CAST($1 AS INTEGER) ORDER "
    "BY " VARIANT_COLUMNS ", place";
const char* const kBestOfVariant =
    "SELECT " SCORE_COLUMNS ", " ROW_COLUMNS
    " FROM scores WHERE game_style = $1 AND game_length = $2 AND tile_style = $3 AND pwidth = $4 AND pheight = $5 "
    "AND del_lines = $6 AND del_colors = $7 ORDER BY score DESC, id LIMIT CAST($8 AS INTEGER)";
const char* const kCount = "SELECT count(*) FROM scores";
// Sets the version to itself: the database has to carry out a write, yet the data stays the same.
const char* const kHealthWrite = "UPDATE schema_version SET version = version";

// The 25 texts must stand in the order of SCORE_COLUMNS, so height comes before width. The
// player's texts are converted to UTF-8, while version, squares and combos pass unchanged.
std::vector<std::string> columnTexts(const StoredScore& s) {
  const SCORE& r = s.record;
  auto n = [](std::int32_t v) { return std::to_string(v); };
  return {latin1ToUtf8(scoreName(r)), latin1ToUtf8(s.email), latin1ToUtf8(s.avatar), latin1ToUtf8(s.link),         n(r.delLines),   n(r.delColors),
          n(r.gameStyle), n(r.gameLength), n(r.tileStyle), n(r.heightIndex), n(r.widthIndex), n(r.year),
          n(r.month),   n(r.day),         n(r.hour),     n(r.minute),    n(r.score),      s.version,
          n(r.lines),   n(r.pieces),      n(r.duration), n(r.startlevel), n(r.endlevel),   s.squares,
          s.combos};
}

std::vector<std::string> variantTexts(const VariantKey& v) {
  auto n = [](std::int32_t x) { return std::to_string(x); };
  return {n(v.gameStyle),   n(v.gameLength), n(v.tileStyle), n(v.widthIndex),
          n(v.heightIndex), n(v.delLines),   n(v.delColors)};
}

// Reads columns 0 to 24 as SCORE_COLUMNS and 25 to 28 as ROW_COLUMNS. The replay's bytes are not
// loaded with a row, just whether it has one; replay() fetches them by id.
StoredScore scoreFromColumns(const Columns& c) {
  StoredScore s;
  SCORE& r = s.record;
  setScoreName(r, fromColumnText(c(0)));
  s.email = fromColumnText(c(1));
  s.avatar = fromColumnText(c(2));
  s.link = fromColumnText(c(3));
  r.delLines = static_cast<std::uint8_t>(number(c(4)));
  r.delColors = static_cast<std::uint8_t>(number(c(5)));
  r.gameStyle = number(c(6));
  r.gameLength = number(c(7));
  r.tileStyle = number(c(8));
  r.heightIndex = number(c(9));
  r.widthIndex = number(c(10));
  r.year = number(c(11));
  r.month = number(c(12));
  r.day = number(c(13));
  r.hour = number(c(14));
  r.minute = number(c(15));
  r.score = number(c(16));
  s.version = c(17);
  r.lines = number(c(18));
  r.pieces = number(c(19));
  r.duration = number(c(20));
  r.startlevel = number(c(21));
  r.endlevel = number(c(22));
  s.squares = c(23);
  s.combos = c(24);
  // Parsed here and not with number(), which would give 0 for an id beyond 32 bits.
  std::from_chars(c(25).data(), c(25).data() + c(25).size(), s.id);
  s.verified = number(c(26)) != 0;
  s.ranked = number(c(27)) != 0;
  s.hasReplay = number(c(28)) != 0;
  return s;
}

namespace {
// Writes two lower-case digits per byte, high half first: byte 175 becomes "af". The bytes are
// taken as unsigned, since a negative char would index outside kDigits.
std::string hexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Reverses hexText: "4f" gives 4 << 4 | 15 = 79. Digits are not checked, as the text comes from
// the database's own encode(); an odd last digit would be dropped.
std::string fromHex(std::string_view text) {
  // The digits sort before the letters in ASCII, and | 0x20 folds upper case to lower, so 'A' and
  // 'a' both give 10.
  auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<char>(value(text[i]) << 4 | value(text[i + 1])));
  return out;
}
}  // namespace

// Inserts the score and then, if it was new and brought a replay, trims the variant's replays to
// the best kKeptReplays. The trim can hit the new row itself: placed 101st, it stays without its
// replay.
bool TextStore::add(const StoredScore& score) {
  std::vector<std::string> params = columnTexts(score);
  // Goes in front of the columnTexts values, moving the name to $2; the three values pushed
  // afterwards become $27 to $29.
  params.insert(params.begin(), std::to_string(std::time(nullptr)));
  params.push_back(score.verified ? "1" : "0");
  params.push_back(score.ranked ? "1" : "0");
  params.push_back(hexBlobs() ? hexText(score.replay) : score.replay);
  const bool added = write(hexBlobs() ? kInsertHex : kInsertRaw, params) == 1;
  // Without a new replay the number kept in the variant cannot have grown, so the second statement
  // is spared.
  if (added && !score.replay.empty()) {
    std::vector<std::string> variant = variantTexts(variantOf(score.record));
    variant.push_back(std::to_string(kKeptReplays));
    write(kDropReplaysBelow, variant);
  }
  return added;
}

// The row callback does not run when nothing matches, which leaves the result empty.
std::optional<std::string> TextStore::replay(std::int64_t id) {
  std::optional<std::string> out;
  read(hexBlobs() ? kReplayHex : kReplayRaw, {std::to_string(id)},
       [&](const Columns& c) { out = hexBlobs() ? fromHex(c(0)) : std::string(c(0)); });
  return out;
}

std::vector<StoredScore> TextStore::bestOfEachVariant(int perVariant) {
  return select(kBestOfEachVariant, {std::to_string(perVariant)});
}

std::vector<StoredScore> TextStore::best(const VariantKey& variant, int count) {
  std::vector<std::string> params = variantTexts(variant);
  // Becomes $8, the LIMIT, after the seven variant values.
  params.push_back(std::to_string(count));
  return select(kBestOfVariant, params);
}

std::int64_t TextStore::count() {
  std::int64_t n = 0;
  read(kCount, {}, [&n](const Columns& c) {
    const std::string_view t = c(0);
    std::from_chars(t.data(), t.data() + t.size(), n);
  });
  return n;
}

// The count of changed rows is ignored: a failure shows as the exception that write() throws.
void TextStore::ping() { write(kHealthWrite, {}); }

// Each row is copied into a StoredScore within the callback, because the column views point into a
// result that PostgresStore frees before read() returns.
std::vector<StoredScore> TextStore::select(const char* sql, const std::vector<std::string>& params) {
  std::vector<StoredScore> out;
  read(sql, params, [&out](const Columns& c) { out.push_back(scoreFromColumns(c)); });
  return out;
}

}  // namespace store_sql
