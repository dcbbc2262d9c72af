#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "score_form.h"

// A game variant: the parameters a record is ranked against.
struct VariantKey {
  std::int32_t gameStyle = 0, gameLength = 0, tileStyle = 0, widthIndex = 0, heightIndex = 0;
  std::int32_t delLines = 0, delColors = 0;
  bool operator==(const VariantKey&) const = default;
};
VariantKey variantOf(const SCORE& record);

// The store cannot answer now (the database is away, the disk is full): the request gets 503, and the next one
// tries again.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the server keeps its scores. Every method may be called from several threads at once and throws
// StoreUnavailable when the database cannot serve it.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // Keeps the score unless the same entry (name, score, variant and end time) is already there. True when it was
  // new; either way it is stored when this returns.
  virtual bool add(const StoredScore& score) = 0;
  // The best `perVariant` scores of every variant (best first within a variant; variants in a fixed order).
  virtual std::vector<StoredScore> bestOfEachVariant(int perVariant) = 0;
  // The best `count` scores of one variant, best first.
  virtual std::vector<StoredScore> best(const VariantKey& variant, int count) = 0;
  virtual std::int64_t count() = 0;
  // The replay kept with the row `id`, when it has one.
  virtual std::optional<std::string> replay(std::int64_t id) = 0;
  // A cheap write that stores nothing new: throws StoreUnavailable when the database cannot store now (a full
  // disk, a read-only file, PostgreSQL away).
  virtual void ping() = 0;
};

// The schema both databases share; migrations bring an older one up to this at start.
inline constexpr int kSchemaVersion = 2;
// The rows of a variant that keep their replays (the best ones); the replays of rows further down are removed.
inline constexpr int kKeptReplays = 100;

// How durable an answered upload is on SQLite: Normal survives a killed server (WAL with synchronous=NORMAL),
// Full survives a power loss too (synchronous=FULL). PostgreSQL always commits durably.
enum class Durability { Normal, Full };

// PostgreSQL's bounds: the connections the server keeps open, how long one statement may run, and how long a
// request waits for a free connection before it is answered 503.
struct PostgresLimits {
  int connections = 8;
  int statementTimeoutMs = 2000;
  int connectionWaitMs = 1000;
};

// A path opens (or creates) an SQLite file; "postgresql://" or "postgres://" connects to PostgreSQL within
// `limits`. Runs the migrations. Throws std::runtime_error when the database cannot be opened.
std::unique_ptr<ScoreStore> openStore(const std::string& db, Durability durability, const PostgresLimits& limits);
// The same with `connections` PostgreSQL connections and the other bounds at their defaults.
std::unique_ptr<ScoreStore> openStore(const std::string& db, Durability durability, int connections);
std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path, Durability durability);
std::unique_ptr<ScoreStore> openPostgresStore(const std::string& url, const PostgresLimits& limits);
