// The server over HTTP on 127.0.0.1, against each database; the game's own client against it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "access.h"
#include "score/online_curl.h"
#include "server_harness.h"

namespace {

using namespace server_fixture;
using namespace server_harness;

// The parameter is the database's name, so each TEST_P of this class runs once per value of the
// INSTANTIATE_TEST_SUITE_P line below. The class holds no state: each test opens a RunningServer
// over a freshDatabase of its own, so counts start from an empty store.
class Server : public testing::TestWithParam<std::string> {};

// These forms come without a replay, as older clients send them (the replay's check: replay_upload_test.cpp).
ServerSettings withoutReplays() {
  ServerSettings s;
  s.replays.acceptWithoutReplay = true;
  return s;
}

TEST_P(Server, StoresAGoodFormOnceAndRefusesABadOneWithItsReason) {
  SKIP_WITHOUT_DATABASE(GetParam());
  RunningServer server(freshDatabase(GetParam()), withoutReplays());
  auto first = server.post(fields());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->body, "score stored\n");
  // fields() builds the same form again. A repeated upload is answered 200 like the first, and
  // only the body tells the two apart.
  auto again = server.post(fields());
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, "score was already stored\n");
  FormFields bad = fields();
  // Index 11 is the place of mc in the form's fixed field order (name is 0, pwidth is 10). If a
  // field is added or moved before it, this line would spoil another field and the expected reason
  // would no longer fit.
  bad[11].second = "1";  // mc
  auto refused = server.post(bad);
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(refused->body, "check value mc does not match\n");
  EXPECT_EQ(server.client().Post(kScoreFormPath, "name=Ann", "application/x-www-form-urlencoded")->status, 400);
  // Four posts leave one row: the first was stored, the second was a duplicate, and the wrong mc
  // and the form that is not multipart were refused.
  EXPECT_EQ(server.store->count(), 1);
}

TEST_P(Server, PagesEscapeNamesAndLinksAndNeverShowTheEmail) {
  SKIP_WITHOUT_DATABASE(GetParam());
  RunningServer server(freshDatabase(GetParam()), withoutReplays());
  // The name holds all five characters that HTML text and attributes need escaped: <, >, &, ' and
  // ".
  const SCORE s = record("<b>x</b>&'\"", 900);
  ASSERT_EQ(server.post(fields(s, player("secret@example.org", "https://img.example/a.png?x=1&y=2",
                                         "javascript:alert(1)")))
                ->status,
            200);
  ASSERT_EQ(server.post(fields(record("Lind\xE4", 800), player("lind\xE4@example.org", "", "https://linda.example/?a=1&b=2")))
                ->status,
            200);
  const std::string home = server.client().Get(kHomePagePath)->body;
  // The seven numbers name the variant of the records that record() makes, so they must change
  // along with its defaults. The link on the home page is relative, which is why the page is
  // fetched below as kHomePagePath plus this text.
  const std::string variantPage = "variant/3-1-2-4-1-1-0";
  ASSERT_NE(home.find("<a href=\"" + variantPage + "\">"), std::string::npos) << home;
  const std::string page = server.client().Get(std::string(kHomePagePath) + variantPage)->body;
  for (const std::string& html : {home, page}) {
    EXPECT_NE(html.find("&lt;b&gt;x&lt;/b&gt;&amp;&#39;&quot;"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>x"), std::string::npos);
    EXPECT_EQ(html.find("secret@example.org"), std::string::npos);
    EXPECT_EQ(html.find("javascript:"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"https://img.example/a.png?x=1&amp;y=2\""), std::string::npos)
        << html;
    // The name was sent as the single Latin-1 byte E4 and is expected as the UTF-8 pair C3 A4. The
    // & of the link's query is escaped inside the attribute.
    EXPECT_NE(html.find("<a href=\"https://linda.example/?a=1&amp;b=2\" rel=\"nofollow ugc\">Lind\xC3\xA4</a>"),
              std::string::npos);
    // Compares where each score first appears: the higher score has to be listed first.
    EXPECT_LT(html.find("900"), html.find("800"));
  }
  EXPECT_NE(page.find("medium long"), std::string::npos);  // the game's variant text heads the page
  EXPECT_EQ(server.client().Get(std::string(kHomePagePath) + "variant/1-2")->status, 404);
}

TEST_P(Server, TheGamesUploadClientStoresExactlyWhatItSent) {
  SKIP_WITHOUT_DATABASE(GetParam());
  // A name beyond ASCII: the game's Latin-1 survives the database's UTF-8 and comes back byte for byte.
  const SCORE s = record("Zo\xEB", 4321);
  const PlayerSettings p = player("zo\xEB@example.org", "https://zoe.example/me.png", "https://zoe.example/");
  RunningServer server(freshDatabase(GetParam()), withoutReplays(), clockOf(s));
  server_fixture::QuietUi ui;
  OnlineConfig config = server_fixture::config();
  config.serverUrl = server.url();
  OnlineServices online(config, ui);
  // -1 means no answer yet; the callback sets 1 for an empty problem text and 0 for a failure.
  // Both end the loop below, and the assertion after it tells them apart, also from a wait that
  // ran out.
  int result = -1;
  online.uploadForm(s, p, {}, [&result](const std::string& problem) { result = problem.empty(); });
  // The upload moves on as poll() is called, so the test plays the part of the game's frames. 2000
  // rounds of 5 ms bound the wait at about 10 seconds plus the time of the polls.
  for (int i = 0; i < 2000 && result < 0; ++i) {
    online.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(result, 1);
  const auto rows = server.store->best(variantOf(s), 10);
  ASSERT_EQ(rows.size(), 1u);
  // What the store gives back, written as the game's form, is the form the game sent.
  PlayerSettings back = player(rows[0].email, rows[0].avatar, rows[0].link);
  SCORE record = rows[0].record;
  FormFields got = uploadFields(record, back, config);
  FormFields sent = uploadFields(s, p, config);
  // A row keeps squares and combos as texts beside the record, so the rebuilt form takes those two
  // from the row instead of what uploadFields derived from the record.
  for (auto& f : got) {
    if (f.first == "squares") f.second = rows[0].squares;
    if (f.first == "combos") f.second = rows[0].combos;
  }
  EXPECT_EQ(got, sent);
}

TEST_P(Server, TheVersionFileFollowsTheGamesRule) {
  SKIP_WITHOUT_DATABASE(GetParam());
  struct Case {
    const char* latest;
    bool newer;
  };
  // The game reports itself as 0.7, yet 1.2 does not count as newer while 1.3 does: a small step
  // ahead is not announced. An equal or lower number is not newer either.
  for (const Case c : {Case{"1.3", true}, Case{"1.2", false}, Case{"0.1", false}, Case{"0.7", false}}) {
    ServerSettings settings;
    ASSERT_EQ(parseServerFlags({"--latest-version", c.latest}, settings), "");
    RunningServer server(freshDatabase(GetParam()), settings);
    auto res = server.client().Get(kVersionFilePath);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->body, std::string(c.latest) + "\n");
    const std::optional<float> version = parseVersionFile(res->body);
    ASSERT_TRUE(version.has_value()) << res->body;
    EXPECT_EQ(isNewerVersion(*version), c.newer) << c.latest;
  }
}

TEST_P(Server, HealthAndLimits) {
  SKIP_WITHOUT_DATABASE(GetParam());
  ServerSettings settings;
  ASSERT_EQ(
      parseServerFlags({"--upload-limit", "2", "--trusted-proxy", "127.0.0.1", "--accept-without-replay"}, settings),
      "");
  RunningServer server(freshDatabase(GetParam()), settings);
  EXPECT_EQ(server.client().Get("/healthz")->body, "ok\n");

  // Behind the trusted proxy every request comes from 127.0.0.1: the limit counts the forwarded addresses.
  auto postFrom = [&server](const std::string& address, int score) {
    httplib::MultipartFormDataItems items;
    for (const auto& [k, v] : fields(record("Ann", score))) items.push_back({k, v, "", ""});
    httplib::Headers headers = {{"X-Forwarded-For", address}};
    return server.client().Post(kScoreFormPath, headers, items)->status;
  };
  // With a limit of 2 the third post from one address gets 429, while another address still has
  // its own allowance. The scores differ so that no post is a duplicate, hence 3 rows from 4
  // posts.
  EXPECT_EQ(postFrom("203.0.113.5", 1), 200);
  EXPECT_EQ(postFrom("203.0.113.5", 2), 200);
  EXPECT_EQ(postFrom("203.0.113.5", 3), 429);
  EXPECT_EQ(postFrom("198.51.100.7", 4), 200);
  EXPECT_EQ(server.store->count(), 3);

  // Larger than 1 MiB (the form and its replay): refused before a byte of the body is read (only the head is sent:
  // the server closes the connection after its answer).
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(server.port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string head = std::string("POST ") + kScoreFormPath +
                           " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                           "Content-Length: " + std::to_string(kMaxUploadBytes + 1) + "\r\n\r\n";
  // MSG_NOSIGNAL turns a connection already closed by the server into a failed send; otherwise
  // SIGPIPE could end the whole test program.
  ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  // A server that waited for the announced body would never answer; after 20 seconds recv gives up
  // with -1 and the assertion fails instead of hanging.
  timeval wait{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // Zeroed, and filled with at most 63 bytes, so the text stays terminated. The status part
  // "HTTP/1.1 413" is 12 characters long.
  char answer[64] = {};
  ASSERT_GT(recv(fd, answer, sizeof answer - 1, 0), 12);
  close(fd);
  EXPECT_EQ(std::string(answer).substr(0, 12), "HTTP/1.1 413");
}

INSTANTIATE_TEST_SUITE_P(Databases, Server, testing::Values("sqlite", "postgres"), backendName);

TEST(ClientAddress, BelievesForwardedForOnlyFromATrustedProxy) {
  const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2"};
  struct Case {
    const char* peer;
    const char* forwarded;
    const char* client;
  } cases[] = {
      {"203.0.113.5", "1.2.3.4", "203.0.113.5"},  // not a proxy: its header is its own word
      {"10.0.0.1", "", "10.0.0.1"},
      {"10.0.0.1", "198.51.100.7", "198.51.100.7"},
      {"10.0.0.1", "1.2.3.4, 198.51.100.7", "198.51.100.7"},  // the client wrote 1.2.3.4 itself
      {"10.0.0.1", "198.51.100.7, 10.0.0.2", "198.51.100.7"},
      {"10.0.0.1", " 10.0.0.2 ,", "10.0.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(clientAddress(c.peer, c.forwarded, proxies), c.client) << c.forwarded;
}

TEST(UploadLimiter, CountsPerAddressAndMinute) {
  UploadLimiter limiter(2);
  // Times are passed in, so a minute goes by without sleeping. For "a", 0 s and 10 s use up the
  // limit of 2, 59 s is refused, and 61 s is allowed because the first upload is more than a
  // minute old.
  const auto t0 = UploadLimiter::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(limiter.allow("a", t0));
  EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::seconds(10)));
  EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::seconds(59)));
  EXPECT_TRUE(limiter.allow("b", t0 + std::chrono::seconds(59)));
  EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::seconds(61)));
  // A limit of 0 switches the counting off rather than refusing everything.
  UploadLimiter off(0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.allow("a", t0));
}

TEST(ServerFlags, ReadsEverySettingAndRefusesNonsense) {
  ServerSettings s;
  // parseServerFlags returns an empty text on success and a problem text otherwise. "5:2" is read
  // as requests, then seconds.
  EXPECT_EQ(parseServerFlags(
                {"--listen", "0.0.0.0:9000", "--db", "postgresql://u@h/db", "--durable", "full", "--keep-alive", "5:2",
                 "--download-url", "https://x.example/", "--accept-without-replay", "--max-replay-steps", "1000"},
                s),
            "");
  EXPECT_TRUE(s.replays.acceptWithoutReplay);
  EXPECT_EQ(s.replays.maxSteps, 1000u);
  EXPECT_EQ(s.host, "0.0.0.0");
  EXPECT_EQ(s.port, 9000);
  EXPECT_EQ(s.db, "postgresql://u@h/db");
  EXPECT_EQ(s.durability, Durability::Full);
  EXPECT_EQ(s.keepAliveRequests, 5);
  EXPECT_EQ(s.keepAliveSeconds, 2);
  // Covers an address without a port, a port above 65535, words that are no known value, a flag
  // without its value, an unknown flag, and step counts on both sides of the allowed range.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--listen", "9000"},
                                                                                   {"--listen", "h:70000"},
                                                                                   {"--durable", "maybe"},
                                                                                   {"--latest-version", "new"},
                                                                                   {"--upload-limit"},
                                                                                   {"--what", "1"},
                                                                                   {"--max-replay-steps", "0"},
                                                                                   {"--max-replay-steps", "9999999"}}) {
    ServerSettings t;
    EXPECT_NE(parseServerFlags(bad, t), "") << bad[0];
  }
}

}  // namespace
