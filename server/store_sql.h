#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store.h"

// What the SQLite and PostgreSQL stores share: the schema, its migrations and the statements (both accept $1, $2
// ... as parameters), and the conversion of a score to and from the texts of its columns.
namespace store_sql {

// The statements of the migration from schema version `from` to `from` + 1; `idColumn` is the database's
// auto-numbered primary key column type.
std::vector<std::string> migration(int from, const std::string& idColumn);

extern const char* const kCreateVersionTable;
extern const char* const kReadVersion;
extern const char* const kInsertVersion;  // $1: version
extern const char* const kUpdateVersion;  // $1: version
// $1 .. $26: the received time (seconds since 1970) and columnTexts(score); stores nothing for a same entry.
extern const char* const kInsert;
extern const char* const kBestOfEachVariant;  // $1: per variant
extern const char* const kBestOfVariant;      // $1 .. $7: the variant key, $8: count
extern const char* const kCount;

// The texts bound to kInsert's $2 onwards, in column order.
std::vector<std::string> columnTexts(const StoredScore& score);
std::vector<std::string> variantTexts(const VariantKey& variant);
// A score from the columns the selects return, read as text by index.
StoredScore scoreFromColumns(const std::function<std::string_view(int)>& column);

}  // namespace store_sql
