#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "score_server.h"
#include "server_fixture.h"
#include "store.h"

// The databases the server tests run against: SQLite always, PostgreSQL when the test script started a throw-away
// cluster and named it in CUBELUNE_TEST_POSTGRES_URL (tests/server/with_postgres.sh).
namespace server_harness {

namespace fs = std::filesystem;

inline std::string postgresUrl() {
  const char* url = std::getenv("CUBELUNE_TEST_POSTGRES_URL");
  return url ? url : "";
}

inline fs::path scratch() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = fs::path(CUBELUNE_BINARY_DIR) / "server_scratch" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// An empty database of the kind `backend` names ("sqlite" or "postgres"): the db setting for it.
inline std::string freshDatabase(const std::string& backend) {
  if (backend == "sqlite") return (scratch() / "scores.sqlite").string();
  const std::string url = postgresUrl();
  PGconn* c = PQconnectdb(url.c_str());
  EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PQclear(PQexec(c, "DROP TABLE IF EXISTS scores; DROP TABLE IF EXISTS schema_version"));
  PQfinish(c);
  return url;
}

// Skips a PostgreSQL test when no cluster was started for it.
#define SKIP_WITHOUT_DATABASE(backend)                                                     \
  if ((backend) == "postgres" && server_harness::postgresUrl().empty())                    \
  GTEST_SKIP() << "no PostgreSQL cluster (run through tests/server/with_postgres.sh)"

inline std::string backendName(const testing::TestParamInfo<std::string>& info) {
  return info.param == "postgres" ? "Postgres" : "Sqlite";
}

// A server on 127.0.0.1 (any free port) over a fresh database, serving on its own thread until destroyed.
class RunningServer {
 public:
  explicit RunningServer(const std::string& db, ServerSettings settings = {},
                         std::time_t now = server_fixture::clockOf(server_fixture::record()))
      : store(openStore(db, Durability::Normal, 4)), _server(prepare(std::move(settings), db), *store, [now] {
          return now;
        }) {
    if (!_server.bind()) throw std::runtime_error("cannot bind");
    _thread = std::thread([this] { _server.run(); });
  }
  ~RunningServer() {
    _server.stop();
    _thread.join();
  }
  int port() const { return _server.port(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port());
    c.set_read_timeout(20, 0);
    return c;
  }
  httplib::Result post(const FormFields& fields) const {
    httplib::MultipartFormDataItems items;
    for (const auto& [k, v] : fields) items.push_back({k, v, "", ""});
    return client().Post(kScoreFormPath, items);
  }

  std::unique_ptr<ScoreStore> store;

 private:
  static ServerSettings prepare(ServerSettings s, const std::string& db) {
    s.host = "127.0.0.1";
    s.port = 0;
    s.db = db;
    s.check = server_fixture::config();
    return s;
  }
  ScoreServer _server;
  std::thread _thread;
};

}  // namespace server_harness
