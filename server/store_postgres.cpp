// The store for hosts that outgrow one machine: PostgreSQL through libpq. Several server processes may share
// the database; the unique index keeps a score posted to two of them once. A connection that broke (the database
// restarted) is reset when it is next taken; until that works, requests get StoreUnavailable (503).
#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "store.h"
#include "store_sql.h"

namespace {

using Rows = std::function<void(const PGresult*, int row)>;

class PostgresStore : public store_sql::TextStore {
 public:
  PostgresStore(const std::string& url, int connections) : _url(url) {
    for (int i = 0; i < std::max(1, connections); ++i) {
      PGconn* c = PQconnectdb(url.c_str());
      if (PQstatus(c) != CONNECTION_OK) {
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
      PQclear(r);
      if (PQstatus(c) != CONNECTION_OK) throw StoreUnavailable("postgresql: " + message);
      throw std::runtime_error("postgresql: " + message);
    }
    if (rows)
      for (int i = 0; i < PQntuples(r); ++i) rows(r, i);
    const char* changed = PQcmdTuples(r);
    const int n = changed && *changed ? std::atoi(changed) : 0;
    PQclear(r);
    return n;
  }

  // Takes a free connection (waiting for one), resets it when it broke, runs `work`, and gives it back.
  void withConnection(const std::function<void(PGconn*)>& work) {
    PGconn* c = nullptr;
    {
      std::unique_lock lock(_mutex);
      _available.wait(lock, [this] { return !_free.empty(); });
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
      if (PQstatus(c) != CONNECTION_OK) throw StoreUnavailable("postgresql: " + std::string(PQerrorMessage(c)));
    }
    work(c);
  }

  void migrate() {
    withConnection([](PGconn* c) {
      run(c, "BEGIN", {});
      try {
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
  std::mutex _mutex;
  std::condition_variable _available;
  std::vector<PGconn*> _free;
};

}  // namespace

std::unique_ptr<ScoreStore> openPostgresStore(const std::string& url, int connections) {
  return std::make_unique<PostgresStore>(url, connections);
}
