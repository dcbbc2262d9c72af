// The server's bounds on the database side (PostgreSQL's statement time limit and its wait for a connection) and
// the pages' declared encoding, over HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include <future>

#include "server_harness.h"

namespace {

using namespace server_fixture;
using namespace server_harness;

// Another client of the database that holds the server's tables locked until it lets go.
class TableLock {
 public:
  explicit TableLock(const std::string& url) : _c(PQconnectdb(url.c_str())) {
    EXPECT_EQ(PQstatus(_c), CONNECTION_OK) << PQerrorMessage(_c);
    PQclear(PQexec(_c, "BEGIN"));
    PGresult* r = PQexec(_c, "LOCK TABLE scores, schema_version IN ACCESS EXCLUSIVE MODE");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(_c);
    PQclear(r);
  }
  ~TableLock() { release(); }
  void release() {
    if (!_c) return;
    PQclear(PQexec(_c, "ROLLBACK"));
    PQfinish(_c);
    _c = nullptr;
  }

 private:
  PGconn* _c;
};

// A server over a store of the test's own making (RunningServer opens its own with default bounds).
class ServerOver {
 public:
  ServerOver(ScoreStore& store, ServerSettings settings)
      : _server(prepare(std::move(settings)), store, [] { return clockOf(record()); }) {
    if (!_server.bind()) throw std::runtime_error("cannot bind");
    _thread = std::thread([this] { _server.run(); });
  }
  ~ServerOver() {
    _server.stop();
    _thread.join();
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", _server.port());
    c.set_read_timeout(20, 0);
    return c;
  }
  int post(const FormFields& fields) const {
    httplib::MultipartFormDataItems items;
    for (const auto& [k, v] : fields) items.push_back({k, v, "", ""});
    auto res = client().Post(kScoreFormPath, items);
    return res ? res->status : 0;
  }

 private:
  static ServerSettings prepare(ServerSettings s) {
    s.host = "127.0.0.1";
    s.port = 0;
    s.check = server_fixture::config();
    return s;
  }
  ScoreServer _server;
  std::thread _thread;
};

TEST(PostgresBounds, AStuckStatementAndAFullPoolAreUnavailableNotWaitedFor) {
  SKIP_WITHOUT_DATABASE(std::string("postgres"));
  PostgresLimits limits;
  limits.connections = 1;
  limits.statementTimeoutMs = 1500;
  limits.connectionWaitMs = 200;
  auto store = openStore(freshDatabase("postgres"), Durability::Normal, limits);
  TableLock lock(postgresUrl());
  // The one connection waits for the lock until its statement's time is up ...
  auto stuck = std::async(std::launch::async, [&store] { return store->add({record("Ann", 1)}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // ... and meanwhile another request gets no connection.
  EXPECT_THROW(store->best(variantOf(record()), 10), StoreUnavailable);
  EXPECT_THROW(stuck.get(), StoreUnavailable);
  lock.release();
  EXPECT_TRUE(store->add({record("Ann", 2)}));
  EXPECT_EQ(store->count(), 1);
}

TEST(PostgresBounds, HealthAndUploadsAre503WhileTheDatabaseCannotStore) {
  SKIP_WITHOUT_DATABASE(std::string("postgres"));
  PostgresLimits limits;
  limits.connections = 2;
  limits.statementTimeoutMs = 500;
  limits.connectionWaitMs = 500;
  auto store = openStore(freshDatabase("postgres"), Durability::Normal, limits);
  ServerSettings withoutReplays;  // forms as older clients send them: this is about the database's bounds
  withoutReplays.replays.acceptWithoutReplay = true;
  ServerOver server(*store, withoutReplays);
  EXPECT_EQ(server.client().Get("/healthz")->status, 200);
  {
    TableLock lock(postgresUrl());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the health verdict's second
    EXPECT_EQ(server.client().Get("/healthz")->status, 503);
    EXPECT_EQ(server.post(fields(record("Ann", 5))), 503);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(server.client().Get("/healthz")->status, 200);
  EXPECT_EQ(server.post(fields(record("Ann", 5))), 200);
  EXPECT_EQ(store->count(), 1);
}

class Pages : public testing::TestWithParam<std::string> {};

TEST_P(Pages, DeclareTheEncodingTheyAreWrittenIn) {
  SKIP_WITHOUT_DATABASE(GetParam());
  ServerSettings withoutReplays;  // a form as older clients send it
  withoutReplays.replays.acceptWithoutReplay = true;
  RunningServer server(freshDatabase(GetParam()), withoutReplays);
  ASSERT_EQ(server.post(fields(record("Zo\xEB", 700)))->status, 200);
  for (const std::string& path : {std::string(kHomePagePath), std::string(kHomePagePath) + "variant/3-1-2-4-1-1-0"}) {
    auto res = server.client().Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(res->body.find("Zo\xC3\xAB"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("ISO-8859-1"), std::string::npos) << path;
    EXPECT_TRUE(res->body.find("charset=\"utf-8\"") != std::string::npos ||
                res->body.find("charset=UTF-8\"") != std::string::npos)
        << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, Pages, testing::Values("sqlite", "postgres"), backendName);

}  // namespace
