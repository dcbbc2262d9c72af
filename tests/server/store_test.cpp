/*
 * Runs one set of checks on the score store against SQLite and PostgreSQL: duplicate detection,
 * ranking per variant, migration and which rows keep a replay. Each test starts from an empty
 * database, adds scores made by a small builder and reads them back through the store's own
 * queries. Two tests also write over a raw connection, to set up schema versions that opening a
 * store would not leave behind, and close it before the store opens.
 */
#include "store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "server_harness.h"
#include "store_sql.h"

namespace {

using namespace server_fixture;
using namespace server_harness;

// The texts differ from one another, so a mixed-up column shows in a comparison; avatar stays
// unset. combos is 27 spaces plus "  4", 30 characters in all.
StoredScore stored(const std::string& name, int score, int style = 3) {
  StoredScore s;
  s.record = record(name, score);
  s.record.gameStyle = style;
  s.email = name + "@example.org";
  s.link = "https://example.org/" + name;
  s.version = "0.7";
  s.squares = " 1a  1  0";
  s.combos = std::string(27, ' ') + "  4";
  return s;
}

class Store : public testing::TestWithParam<std::string> {};

TEST_P(Store, KeepsEveryFieldAndTheSameEntryOnce) {
  SKIP_WITHOUT_DATABASE(GetParam());
  auto store = openStore(freshDatabase(GetParam()), Durability::Normal, 2);
  const StoredScore a = stored("Ann", 500);
  EXPECT_TRUE(store->add(a));
  EXPECT_FALSE(store->add(a));  // the same entry again
  StoredScore later = a;
  later.record.minute += 1;  // another game with the same score
  EXPECT_TRUE(store->add(later));
  StoredScore otherStats = a;
  otherStats.record.lines += 5;  // statistics are not part of the same entry
  EXPECT_FALSE(store->add(otherStats));
  // Of the four adds, a and later were stored; the repeat and otherStats were refused.
  EXPECT_EQ(store->count(), 2);

  const auto best = store->best(variantOf(a.record), 10);
  ASSERT_EQ(best.size(), 2u);
  // Both rows score 500, so this also fixes the order of a tie: the game with the earlier minute,
  // which was added first, comes first.
  const StoredScore& back = best[0];
  EXPECT_EQ(std::string(back.record.name), "Ann");
  EXPECT_EQ(back.email, a.email);
  EXPECT_EQ(back.link, a.link);
  EXPECT_EQ(back.avatar, "");
  EXPECT_EQ(back.version, "0.7");
  EXPECT_EQ(back.squares, a.squares);
  EXPECT_EQ(back.combos, a.combos);
  SCORE expected = a.record;
  std::fill(std::begin(expected.combos), std::end(expected.combos), 0);  // kept as the compact text instead
  expected.silverSquares = expected.goldSquares = expected.bigGoldSquares = 0;
  // Compares the whole struct, padding included, so the store has to give back even bytes that no
  // field check would look at.
  EXPECT_EQ(std::memcmp(&back.record, &expected, sizeof expected), 0);
}

TEST_P(Store, RanksEachVariantBestFirst) {
  SKIP_WITHOUT_DATABASE(GetParam());
  auto store = openStore(freshDatabase(GetParam()), Durability::Normal, 2);
  // 7 and 15 share no factor, so (i * 7) % 15 takes each value from 0 to 14 once: the scores 0 to
  // 1400 arrive out of order, with 1400 at i = 2.
  for (int i = 0; i < 15; ++i) store->add(stored("p" + std::to_string(i), 100 * ((i * 7) % 15), 3));
  store->add(stored("other", 5, 4));
  const auto best = store->best(variantOf(stored("x", 0, 3).record), 12);
  ASSERT_EQ(best.size(), 12u);
  for (std::size_t i = 1; i < best.size(); ++i) EXPECT_GE(best[i - 1].record.score, best[i].record.score);
  EXPECT_EQ(best[0].record.score, 1400);

  const auto home = store->bestOfEachVariant(10);
  // The limit counts per variant: 1400 down to 500 fill the ten places of style 3, and the style 4
  // row follows at index 10.
  ASSERT_EQ(home.size(), 11u);  // ten of style 3, the one of style 4
  EXPECT_EQ(home[0].record.gameStyle, 3);
  EXPECT_EQ(home[0].record.score, 1400);
  EXPECT_EQ(home[9].record.score, 500);
  EXPECT_EQ(home[10].record.gameStyle, 4);
}

TEST_P(Store, MigratesOnceAndKeepsScoresOverARestart) {
  SKIP_WITHOUT_DATABASE(GetParam());
  const std::string db = freshDatabase(GetParam());
  // The temporary store is destroyed at the end of this statement, so the database is closed
  // before it is opened again. A second freshDatabase() call instead of reusing db would wipe the
  // row.
  openStore(db, Durability::Full, 1)->add(stored("Ann", 1));
  auto again = openStore(db, Durability::Normal, 1);  // the schema is there: nothing to migrate, nothing lost
  EXPECT_EQ(again->count(), 1);
  EXPECT_FALSE(again->add(stored("Ann", 1)));
}

// Replays are bytes (NUL and 0xFF included) kept byte for byte; only the best kKeptReplays rows of a variant keep
// theirs, the rows further down stay without one.
TEST_P(Store, KeepsReplaysByteForByteAndOnlyForTheBestOfAVariant) {
  SKIP_WITHOUT_DATABASE(GetParam());
  auto store = openStore(freshDatabase(GetParam()), Durability::Normal, 2);
  // The length is passed because the constructor without it would stop at the NUL after CLRP.
  const std::string bytes("CLRP\0\x01\xff\x80 \\x'", 12);
  // One row more than may keep a replay, in rising score order: each add is the new best, and the
  // last one pushes P0 out.
  for (int i = 0; i <= kKeptReplays; ++i) {
    StoredScore s = stored("P" + std::to_string(i), 1000 + i);
    s.verified = true;
    s.replay = bytes + std::to_string(i);
    ASSERT_TRUE(store->add(s));
  }
  StoredScore other = stored("Other", 5, 4);  // another variant: untouched
  other.verified = true;
  other.replay = bytes;
  ASSERT_TRUE(store->add(other));
  // The limit exceeds the number of rows, so the row without a replay is returned too.
  const auto rows = store->best(variantOf(stored("x", 0).record), kKeptReplays + 10);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kKeptReplays + 1));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].verified);
    EXPECT_EQ(rows[i].hasReplay, i < static_cast<std::size_t>(kKeptReplays)) << i;
  }
  EXPECT_EQ(store->replay(rows[0].id), bytes + std::to_string(kKeptReplays));
  EXPECT_FALSE(store->replay(rows.back().id).has_value());  // the lowest score, P0, lost its replay
  EXPECT_EQ(scoreName(rows.back().record), "P0");
  EXPECT_EQ(store->replay(store->best(variantOf(other.record), 1)[0].id), bytes);
}

// A database of the first schema (before replays) is migrated: its rows stay, not verified, without replays.
TEST_P(Store, RowsOfTheFirstSchemaAreKeptAsNotVerified) {
  SKIP_WITHOUT_DATABASE(GetParam());
  const std::string db = freshDatabase(GetParam());
  const bool sqlite = GetParam() == "sqlite";
  // The first schema, as a server of that version made it, with one row.
  std::vector<std::string> statements =
      store_sql::migration(0, sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY", "");
  // The version table goes to the front because the INSERT of version 1 below needs it.
  statements.insert(statements.begin(), store_sql::kCreateVersionTable);
  statements.push_back("INSERT INTO schema_version (version) VALUES (1)");
  statements.push_back(
      "INSERT INTO scores (received_at, name, email, avatar, link, del_lines, del_colors, game_style, game_length, "
      "tile_style, pheight, pwidth, year, month, day, hour, minute, score, version, lines, pieces, duration, "
      "startlevel, endlevel, squares, combos) VALUES (1, 'Old', '', '', '', 1, 0, 3, 1, 2, 1, 4, 2026, 12, 16, 4, "
      "30, 777, '0.7', 1, 2, 3, 1, 1, '  0  0  0', '" +
      std::string(30, ' ') + "')");
  if (sqlite) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    for (const std::string& sql : statements)
      ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
  } else {
    PGconn* c = PQconnectdb(db.c_str());
    // A failed EXPECT lets the loop go on to PQclear and PQfinish; an ASSERT would return before
    // them.
    for (const std::string& sql : statements) {
      PGresult* r = PQexec(c, sql.c_str());
      EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << PQerrorMessage(c);
      PQclear(r);
    }
    PQfinish(c);
  }
  auto store = openStore(db, Durability::Normal, 1);
  // The row's variant columns have to match those of record(), or this query would not find it.
  const auto rows = store->best(variantOf(record()), 10);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(scoreName(rows[0].record), "Old");
  EXPECT_EQ(rows[0].record.score, 777);
  EXPECT_FALSE(rows[0].verified);
  EXPECT_FALSE(rows[0].hasReplay);
}

INSTANTIATE_TEST_SUITE_P(Databases, Store, testing::Values("sqlite", "postgres"), backendName);

TEST(StoreSqlite, RefusesADatabaseOfANewerSchema) {
  const std::string db = (scratch() / "newer.sqlite").string();
  // Creates the file with the current schema; the temporary store is gone again before the raw
  // connection opens.
  openStore(db, Durability::Normal, 1);
  {
    // A later server's migration has run on this file.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  EXPECT_THROW(openStore(db, Durability::Normal, 1), std::runtime_error);
}

}  // namespace
