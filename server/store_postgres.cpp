// The store for hosts that outgrow one machine: PostgreSQL through libpq. Several server processes may share
// the database; the unique index keeps a score posted to two of them once. A connection that broke (the database
// restarted) is reset when it is next taken; until that works, requests get StoreUnavailable (503). Every
// statement has a time limit and a request waits for a free connection only so long: then StoreUnavailable too,
// so a stuck database costs a request a bounded time, never a thread for ever.
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "store.h"
#include "store_sql.h"

namespace {

using Rows = std::function<void(const PGresult*, int row)>;
constexpr const char* kConnectSeconds = "3";

class PostgresStore : public store_sql::TextStore {
 public:
  PostgresStore(const std::string& url, const PostgresLimits& limits) : _url(url), _limits(limits) {
    for (int i = 0; i < std::max(1, limits.connections); ++i) {
      // A database host that does not answer is given up after a few seconds, also when a broken connection is
      // reset (a connect_timeout in the URL wins).
      const char* const keys[] = {"connect_timeout", "dbname", nullptr};
      const char* const values[] = {kConnectSeconds, url.c_str(), nullptr};
      PGconn* c = PQconnectdbParams(keys, values, 1);
      if (PQstatus(c) != CONNECTION_OK || !prepare(c)) {
        const std::string message = PQerrorMessage(c);
        PQfinish(c);
        closeAll();
        throw std::runtime_error("cannot connect to PostgreSQL: " + message);
      }
      _free.push_back(c);
    }
    try {
      migrate();
    } catch (...) {
      closeAll();
      throw;
    }
  }
  ~PostgresStore() override { closeAll(); }

 private:
  bool hexBlobs() const override { return true; }

  int write(const char* sql, const std::vector<std::string>& params) override {
    int changed = 0;
    withConnection([&](PGconn* c) { changed = run(c, sql, params); });
    return changed;
  }

  void read(const char* sql, const std::vector<std::string>& params,
            const std::function<void(const store_sql::Columns&)>& row) override {
    withConnection([&](PGconn* c) {
      run(c, sql, params, [&row](const PGresult* r, int i) {
        row([r, i](int column) {
          return std::string_view(PQgetvalue(r, i, column), static_cast<std::size_t>(PQgetlength(r, i, column)));
        });
      });
    });
  }

  // Runs one statement with text parameters (an implicit transaction of its own). Returns the rows changed.
  static int run(PGconn* c, const std::string& sql, const std::vector<std::string>& params, const Rows& rows = {}) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const std::string message = PQresultErrorMessage(r);
      const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      // A statement over its time limit (57014), a database shutting down (57P), out of room (53) or a broken
      // connection (08): try later.
      const bool later = state && (std::strcmp(state, "57014") == 0 || std::strncmp(state, "57P", 3) == 0 ||
                                   std::strncmp(state, "53", 2) == 0 || std::strncmp(state, "08", 2) == 0);
      PQclear(r);
      if (later || PQstatus(c) != CONNECTION_OK) throw StoreUnavailable("postgresql: " + message);
      throw std::runtime_error("postgresql: " + message);
    }
    if (rows)
      for (int i = 0; i < PQntuples(r); ++i) rows(r, i);
    const char* changed = PQcmdTuples(r);
    const int n = changed && *changed ? std::atoi(changed) : 0;
    PQclear(r);
    return n;
  }

  // The session's settings, on a new or reset connection: the statement time limit.
  bool prepare(PGconn* c) const {
    const std::string sql = "SET statement_timeout = " + std::to_string(_limits.statementTimeoutMs);
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
  }

  // Takes a free connection (waiting a bounded time for one), resets it when it broke, runs `work`, and gives it
  // back.
  void withConnection(const std::function<void(PGconn*)>& work) {
    PGconn* c = nullptr;
    {
      std::unique_lock lock(_mutex);
      if (!_available.wait_for(lock, std::chrono::milliseconds(_limits.connectionWaitMs),
                               [this] { return !_free.empty(); }))
        throw StoreUnavailable("postgresql: no free connection within " + std::to_string(_limits.connectionWaitMs) +
                               " ms");
      c = _free.back();
      _free.pop_back();
    }
    struct GiveBack {
      PostgresStore* store;
      PGconn* c;
      ~GiveBack() {
        {
          std::lock_guard lock(store->_mutex);
          store->_free.push_back(c);
        }
        store->_available.notify_one();
      }
    } giveBack{this, c};
    if (PQstatus(c) != CONNECTION_OK) {
      PQreset(c);
      if (PQstatus(c) != CONNECTION_OK || !prepare(c))
        throw StoreUnavailable("postgresql: " + std::string(PQerrorMessage(c)));
    }
    work(c);
  }

  void migrate() {
    withConnection([](PGconn* c) {
      run(c, "BEGIN", {});
      try {
        // A migration may take long on a large table, and waits for another server's: no statement time limit.
        run(c, "SET LOCAL statement_timeout = 0", {});
        // Servers starting together on one database migrate it once, one after the other.
        run(c, "SELECT pg_advisory_xact_lock(7273)", {});
        run(c, store_sql::kCreateVersionTable, {});
        int version = -1;
        run(c, store_sql::kReadVersion, {},
            [&version](const PGresult* r, int row) { version = std::atoi(PQgetvalue(r, row, 0)); });
        if (version < 0) {
          run(c, store_sql::kInsertVersion, {"0"});
          version = 0;
        }
        if (version > kSchemaVersion)
          throw std::runtime_error("the database's schema " + std::to_string(version) +
                                   " is newer than this server's " + std::to_string(kSchemaVersion));
        for (; version < kSchemaVersion; ++version)
          for (const std::string& sql : store_sql::migration(version, "BIGSERIAL PRIMARY KEY", "BYTEA"))
            run(c, sql, {});
        run(c, store_sql::kUpdateVersion, {std::to_string(version)});
        run(c, "COMMIT", {});
      } catch (...) {
        PQclear(PQexec(c, "ROLLBACK"));
        throw;
      }
    });
  }

  void closeAll() {
    for (PGconn* c : _free) PQfinish(c);
    _free.clear();
  }

  std::string _url;
  PostgresLimits _limits;
  std::mutex _mutex;
  std::condition_variable _available;
  std::vector<PGconn*> _free;
};

}  // namespace

std::unique_ptr<ScoreStore> openPostgresStore(const std::string& url, const PostgresLimits& limits) {
  return std::make_unique<PostgresStore>(url, limits);
}
