#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store.h"

// What the SQLite and PostgreSQL stores share: the schema, its migrations and the statements (both accept $1, $2
// ... as parameters), and the conversion of a score to and from the texts of its columns.
namespace store_sql {

// The statements of the migration from schema version `from` to `from` + 1; `idColumn` is the database's
// auto-numbered primary key column type.
// `blobColumn` its type for bytes (BLOB, BYTEA).
std::vector<std::string> migration(int from, const std::string& idColumn, const std::string& blobColumn);

extern const char* const kCreateVersionTable;
extern const char* const kReadVersion;
extern const char* const kInsertVersion;  // $1: version
extern const char* const kUpdateVersion;  // $1: version
// $1 .. $26: the received time (seconds since 1970) and columnTexts(score), $27 verified, $28 ranked, $29 the
// replay (empty: none), as its bytes (Raw, SQLite) or as hexadecimal text (Hex, PostgreSQL); stores nothing for a
// same entry.
extern const char* const kInsertRaw;
extern const char* const kInsertHex;
extern const char* const kReplayRaw;          // $1: id
extern const char* const kReplayHex;          // $1: id
extern const char* const kDropReplaysBelow;   // $1 .. $7: the variant key, $8: how many keep theirs
extern const char* const kBestOfEachVariant;  // $1: per variant
extern const char* const kBestOfVariant;      // $1 .. $7: the variant key, $8: count
extern const char* const kCount;
// The health check's write: one row rewritten as it is (a real write to the log or WAL, nothing new stored).
extern const char* const kHealthWrite;

// The texts bound to kInsert's $2 onwards, in column order.
std::vector<std::string> columnTexts(const StoredScore& score);
std::vector<std::string> variantTexts(const VariantKey& variant);
// A score from the columns the selects return, read as text by index.
using Columns = std::function<std::string_view(int)>;
StoredScore scoreFromColumns(const Columns& column);

// What a store does the same way on either database: the statements above, run with text parameters. A database
// gives the two ways of running one.
class TextStore : public ScoreStore {
 public:
  bool add(const StoredScore& score) final;
  std::vector<StoredScore> bestOfEachVariant(int perVariant) final;
  std::vector<StoredScore> best(const VariantKey& variant, int count) final;
  std::int64_t count() final;
  std::optional<std::string> replay(std::int64_t id) final;
  // The health check's write (kHealthWrite); a database that skips a write changing nothing does its own.
  void ping() override;

 protected:
  // Whether the database takes and gives bytes as hexadecimal text (PostgreSQL) rather than as they are.
  virtual bool hexBlobs() const = 0;
  // Runs a statement that changes rows; returns how many it changed.
  virtual int write(const char* sql, const std::vector<std::string>& params) = 0;
  // Runs a query; `row` sees the columns of every result row as text.
  virtual void read(const char* sql, const std::vector<std::string>& params,
                    const std::function<void(const Columns&)>& row) = 0;

 private:
  std::vector<StoredScore> select(const char* sql, const std::vector<std::string>& params);
};

}  // namespace store_sql
