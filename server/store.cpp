/*
 * Picks the database from how its address begins, and reduces a record to the seven parameters it
 * is ranked under.
 */
#include "store.h"

VariantKey variantOf(const SCORE& r) {
  return {r.gameStyle, r.gameLength, r.tileStyle, r.widthIndex, r.heightIndex, r.delLines, r.delColors};
}

std::unique_ptr<ScoreStore> openStore(const std::string& db, Durability durability, const PostgresLimits& limits) {
  // rfind from position 0 tests the prefix alone; `durability` has no effect on PostgreSQL, nor
  // `limits` on SQLite.
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return openPostgresStore(db, limits);
  return openSqliteStore(db, durability);
}

std::unique_ptr<ScoreStore> openStore(const std::string& db, Durability durability, int connections) {
  PostgresLimits limits;
  limits.connections = connections;
  return openStore(db, durability, limits);
}
