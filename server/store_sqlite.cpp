// The embedded store: one SQLite file in WAL mode. One connection writes (SQLite takes one writer at a time
// anyway), another reads, so pages are served while an upload commits.
#include <sqlite3.h>

#include <functional>
#include <map>
#include <mutex>

#include "store.h"
#include "store_sql.h"

namespace {

class Connection {
 public:
  Connection(const std::string& path, bool write) {
    const int flags = SQLITE_OPEN_READWRITE | (write ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
      const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
      sqlite3_close(_db);
      _db = nullptr;
      throw std::runtime_error("cannot open " + path + ": " + message);
    }
    // Other server processes may share the file: wait for their write instead of failing at once, but briefly, so
    // a request in flight at a stop still ends within its few seconds.
    sqlite3_busy_timeout(_db, 2000);
  }
  ~Connection() {
    for (auto& [sql, statement] : _statements) sqlite3_finalize(statement);
    sqlite3_close(_db);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    if (rc != SQLITE_OK) fail(rc, message);
  }

  // Runs a statement with text parameters; `row` sees every result row. Returns the rows changed.
  int run(const char* sql, const std::vector<std::string>& params,
          const std::function<void(sqlite3_stmt*)>& row = {}) {
    sqlite3_stmt* st = statement(sql);
    for (std::size_t i = 0; i < params.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                        SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      if (row) row(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) fail(rc, sqlite3_errmsg(_db));
    return sqlite3_changes(_db);
  }

  std::mutex mutex;

 private:
  sqlite3_stmt* statement(const char* sql) {
    auto it = _statements.find(sql);
    if (it != _statements.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(_db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) fail(rc, sqlite3_errmsg(_db));
    _statements.emplace(sql, st);
    return st;
  }

  [[noreturn]] void fail(int rc, const std::string& message) {
    // A full disk, a locked or unreadable file: the database cannot serve this request, a later one may succeed.
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
        primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_NOMEM)
      throw StoreUnavailable("sqlite: " + message);
    throw std::runtime_error("sqlite: " + message);
  }

  sqlite3* _db = nullptr;
  std::map<const char*, sqlite3_stmt*> _statements;
};

class SqliteStore : public store_sql::TextStore {
 public:
  SqliteStore(const std::string& path, Durability durability) : _write(path, true) {
    _write.exec("PRAGMA journal_mode=WAL");
    _write.exec(durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    migrate();
    _read = std::make_unique<Connection>(path, false);
  }

 private:
  bool hexBlobs() const override { return false; }

  int write(const char* sql, const std::vector<std::string>& params) override {
    std::lock_guard lock(_write.mutex);
    return _write.run(sql, params);
  }

  void read(const char* sql, const std::vector<std::string>& params,
            const std::function<void(const store_sql::Columns&)>& row) override {
    std::lock_guard lock(_read->mutex);
    _read->run(sql, params, [&row](sqlite3_stmt* st) {
      row([st](int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
      });
    });
  }

  // SQLite skips a write that changes nothing, so the health check changes the version and back in one
  // transaction: its page goes to the WAL (and fails on a full disk), and nobody sees the change.
  void ping() override {
    std::lock_guard lock(_write.mutex);
    _write.exec("BEGIN IMMEDIATE");
    try {
      _write.exec("UPDATE schema_version SET version = version + 1");
      _write.exec("UPDATE schema_version SET version = version - 1");
      _write.exec("COMMIT");
    } catch (...) {
      try {
        _write.exec("ROLLBACK");
      } catch (const std::exception&) {
        // the first failure is the one to report
      }
      throw;
    }
  }

  void migrate() {
    // One transaction that takes the write lock first: two servers starting on one file migrate it once.
    _write.exec("BEGIN IMMEDIATE");
    try {
      _write.exec(store_sql::kCreateVersionTable);
      int version = -1;
      _write.run(store_sql::kReadVersion, {}, [&version](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); });
      if (version < 0) {
        _write.run(store_sql::kInsertVersion, {"0"});
        version = 0;
      }
      if (version > kSchemaVersion)
        throw std::runtime_error("the database's schema " + std::to_string(version) +
                                 " is newer than this server's " + std::to_string(kSchemaVersion));
      for (; version < kSchemaVersion; ++version)
        for (const std::string& sql : store_sql::migration(version, "INTEGER PRIMARY KEY", "BLOB")) _write.exec(sql);
      _write.run(store_sql::kUpdateVersion, {std::to_string(version)});
      _write.exec("COMMIT");
    } catch (...) {
      try {
        _write.exec("ROLLBACK");
      } catch (const std::exception&) {
        // the first failure is the one to report
      }
      throw;
    }
  }

  Connection _write;
  std::unique_ptr<Connection> _read;
};

}  // namespace

std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path, Durability durability) {
  return std::make_unique<SqliteStore>(path, durability);
}
