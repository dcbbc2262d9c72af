#include "store.h"

VariantKey variantOf(const SCORE& r) {
  return {r.gameStyle, r.gameLength, r.tileStyle, r.widthIndex, r.heightIndex, r.delLines, r.delColors};
}

std::unique_ptr<ScoreStore> openStore(const std::string& db, Durability durability, int connections) {
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return openPostgresStore(db, connections);
  return openSqliteStore(db, durability);
}
