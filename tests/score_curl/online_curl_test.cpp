#include "score/online_curl.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/curl_library.h"
#include "stored/options.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::path(CUBELUNE_BINARY_DIR) / "score_curl_scratch" / info->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string fileText(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The project's test server (score_server.py) on 127.0.0.1, started for one test and stopped with it.
class TestServer {
 public:
  explicit TestServer(const fs::path& dir, std::vector<std::string> options) : _portFile(dir / "port") {
    std::vector<std::string> args = {"python3",          CUBELUNE_SCORE_SERVER, "--port-file",
                                     _portFile.string(), "--lifetime",          "90"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&_pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) _pid = 0;
    for (int i = 0; i < 600 && _pid && !fs::exists(_portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    _port = std::atoi(fileText(_portFile).c_str());
  }
  ~TestServer() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
    }
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
  bool up() const { return _port > 0; }

 private:
  fs::path _portFile;
  pid_t _pid = 0;
  int _port = 0;
};

// Records what the services show; "yes" is pressed on every question when `sayYes`.
class RecordingUi : public OnlineUi {
 public:
  void askYesNo(const std::string& text, std::function<void()> yes) override {
    questions.push_back(text);
    if (sayYes) yes();
  }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void openPage(const std::string& url) override { pages.push_back(url); }
  std::vector<std::string> questions, messages, pages;
  bool sayYes = true;
};

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loopback only: a proxy of the machine must not see these requests.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    dir = scratch();
    options = defaultOptions();
    copyTextField(options.playerSettings[0].playerEmail, "ann@example.org");
  }
  OnlineConfig configFor(const std::string& url) const {
    OnlineConfig c;
    c.serverUrl = url;
    c.checkMultiplier = 48271;
    c.checkKey = 2654435761u;
    return c;
  }
  // Polls as the game's frames would, with a short pause for each frame, until nothing runs.
  int runFrames(OnlineServices& s) {
    int frames = 0;
    do {
      s.poll();
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (s.transfers().busy() && frames < 6000);
    return frames;
  }
  SCORE record() const {
    SCORE s{};
    copyTextField(s.name, "ann & <bob>");
    s.score = 4321;
    s.startlevel = 1;
    s.endlevel = 3;
    s.lines = 17;
    s.pieces = 99;
    s.duration = 250;
    s.combos[0] = 26;
    s.combos[1] = 5;
    s.silverSquares = 26;
    s.goldSquares = 0;
    s.bigGoldSquares = 4096;
    s.widthIndex = 1;
    s.heightIndex = 2;
    s.tileStyle = 0;
    s.gameLength = 1;
    s.gameStyle = 3;
    s.delLines = 1;
    s.delColors = 0;
    s.minute = 5;
    s.hour = 9;
    s.day = 5;
    s.month = 7;
    s.year = 2007;
    return s;
  }

  fs::path dir;
  Options options;
  std::ostringstream log;
};

TEST_F(OnlineTest, AnUploadArrivesWithEveryFieldInOrderAndAMajorJumpIsOffered) {
  TestServer server(dir, {"--record", (dir / "posts.jsonl").string(), "--version-text", "1.3\n"});
  ASSERT_TRUE(server.up());
  RecordingUi ui;
  OnlineServices services(configFor(server.url()), ui);
  testing::internal::CaptureStdout();
  services.offerUpload(record(), options.playerSettings[0]);
  runFrames(services);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nscore upload result:0"), std::string::npos);

  const std::uint32_t mc = (4321u * 48271u + 11u * 1009u + 9u * 60u + 5u) ^ 2654435761u;
  std::ostringstream expected;
  expected << R"({"path": "/games/cubelune/savescore_072.php", "fields": [)"
           << R"(["name", "ann & <bob>"], ["email", "ann@example.org"], ["avatar", "http://"], ["link", "http://"], )"
           << R"(["del_lines", "1"], ["del_colors", "0"], ["game_style", "3"], ["game_length", "1"], )"
           << R"(["tile_style", "0"], ["pheight", "2"], ["pwidth", "1"], ["mc", ")" << static_cast<std::int32_t>(mc)
           << R"("], ["year", "2007"], ["month", "7"], ["day", "5"], ["hour", "9"], ["minute", "5"], )"
           << R"(["score", "4321"], ["version", "0.7"], ["lines", "17"], ["pieces", "99"], ["duration", "250"], )"
           << R"(["startlevel", "1"], ["endlevel", "3"], ["squares", " 1a  0  0"], )"
           << R"(["combos", " 1a  5  0  0  0  0  0  0  0  0"], ["submit", "send"]]})"
           << "\n";
  EXPECT_EQ(fileText(dir / "posts.jsonl"), expected.str());

  ASSERT_EQ(ui.questions.size(), 3u);
  EXPECT_EQ(ui.questions[0], "upload your highscore?");
  EXPECT_EQ(ui.questions[1], kUploadedQuestion);
  EXPECT_EQ(ui.questions[2], newerVersionQuestion(1.3f));
  EXPECT_EQ(ui.pages, (std::vector<std::string>{server.url() + "/games/cubelune/", server.url() + "/games/cubelune/"}));
}

TEST_F(OnlineTest, CheckForUpdatesShowsTheResultAndOpensTheDownloadPageOnlyForAMajorJump) {
  struct Case {
    const char* file;
    bool newer;
  };
  for (const Case c : {Case{"1.3", true}, Case{"1.2", false}}) {
    SCOPED_TRACE(c.file);
    TestServer server(dir, {"--version-text", c.file});
    ASSERT_TRUE(server.up());
    RecordingUi ui;
    OnlineServices services(configFor(server.url()), ui);
    services.checkForUpdates();
    runFrames(services);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], updateCheckText(std::stof(c.file)));
    EXPECT_EQ(ui.pages.size(), c.newer ? 1u : 0u);
    fs::remove(dir / "port");
  }
}

// Only a 2xx answer is the version file or an accepted score, and only a number is a version: a redirect (with a
// body that reads like a newer version), a text that is not a number and a server error are failed checks and
// failed uploads, each said in a message box; none shows an update notice or the upload's success question.
TEST_F(OnlineTest, RedirectsTextAndServerErrorsAreFailuresNotSuccesses) {
  struct Case {
    std::vector<std::string> server;
    const char* versionSays;  // in the version check's message
    const char* uploadSays;   // in the failed upload's message
  };
  const Case cases[] = {
      {{"--status", "302", "--version-text", "2.0"}, "HTTP status 302", "HTTP status 302"},
      {{"--version-text", "no number here"}, "does not start with a version number", nullptr},
      {{"--status", "500", "--version-text", "2.0"}, "error: 22", "returned error: 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.versionSays);
    TestServer server(dir, c.server);
    ASSERT_TRUE(server.up());
    RecordingUi ui;
    OnlineServices services(configFor(server.url()), ui);
    testing::internal::CaptureStderr();
    services.checkForUpdates();
    runFrames(services);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("error occured while getting version number"), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find(c.versionSays), std::string::npos) << ui.messages[0];
    EXPECT_EQ(ui.messages[0].find("you do not need to update"), std::string::npos) << ui.messages[0];
    EXPECT_TRUE(ui.pages.empty());

    ui.messages.clear();
    services.uploadScore(record(), options.playerSettings[0]);
    runFrames(services);
    testing::internal::GetCapturedStderr();
    if (!c.uploadSays) {  // the form was taken; only the version check failed, and says nothing more here
      EXPECT_EQ(ui.questions, std::vector<std::string>{kUploadedQuestion});
      EXPECT_TRUE(ui.messages.empty());
    } else {
      EXPECT_TRUE(ui.questions.empty());  // neither "uploaded successfully" nor a newer version
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].rfind("the score could not be uploaded: ", 0), 0u) << ui.messages[0];
      EXPECT_NE(ui.messages[0].find(c.uploadSays), std::string::npos) << ui.messages[0];
    }
    fs::remove(dir / "port");
  }
}

TEST_F(OnlineTest, AServerThatNeverAnswersEndsAtTheTimeOutWhileFramesGoOn) {
  TestServer server(dir, {"--hang"});
  ASSERT_TRUE(server.up());
  RecordingUi ui;
  OnlineServices services(configFor(server.url()), ui);
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  services.checkForUpdates();
  const int frames = runFrames(services);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  testing::internal::GetCapturedStderr();
  // The request ended by the total time-out, reported with libcurl's code 28; meanwhile every frame's poll returned
  // at once (a blocking transfer would have taken the whole wait in one poll).
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].rfind("error occured while getting version number. error: 28", 0), 0u) << ui.messages[0];
  EXPECT_GE(seconds, services.transfers().totalTimeoutMs / 1000.0 * 0.9);
  EXPECT_GT(frames, 50);
  EXPECT_TRUE(ui.pages.empty());
}

TEST_F(OnlineTest, AFailedUploadShowsNoSuccessButTheVersionQuestionStillFollows) {
  // The server refuses the form (HTTP 500): an HTTP error is a failed upload, not a success.
  TestServer server(dir, {"--version-text", "2.0", "--refuse-uploads"});
  ASSERT_TRUE(server.up());
  RecordingUi ui;
  OnlineServices services(configFor(server.url()), ui);
  testing::internal::CaptureStdout();
  services.uploadScore(record(), options.playerSettings[0]);
  runFrames(services);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nscore upload result:22"), std::string::npos) << out;
  EXPECT_EQ(ui.questions, std::vector<std::string>{newerVersionQuestion(2.0f)});
  // The player who said "yes" learns that it failed, and why.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "the score could not be uploaded: The requested URL returned error: 500");

  // A server that has neither the form nor the version file (a wrong address): only the failed upload is shown.
  ui.questions.clear();
  ui.messages.clear();
  OnlineServices wrongPlace(configFor(server.url() + "/elsewhere"), ui);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  wrongPlace.uploadScore(record(), options.playerSettings[0]);
  runFrames(wrongPlace);
  out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("\nscore upload result:22"), std::string::npos) << out;
  EXPECT_NE(err.find("error occured while getting version number. error: 22"), std::string::npos) << err;
  EXPECT_TRUE(ui.questions.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  // A refusal's short text answer is the server's reason, and the player sees it.
  EXPECT_EQ(ui.messages[0], "the score could not be uploaded: The requested URL returned error: 404 (not found)");
}

TEST_F(OnlineTest, WithoutAServerNothingIsAskedAndTheMenuEntriesSaySo) {
  RecordingUi ui;
  OnlineServices services(OnlineConfig{}, ui);
  testing::internal::CaptureStdout();
  services.offerUpload(record(), options.playerSettings[0]);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_NE(out.find("\nno score server is configured"), std::string::npos);
  services.checkForUpdates();
  services.visitHomepage();
  EXPECT_EQ(ui.messages, (std::vector<std::string>{kNoServerMessage, kNoServerMessage}));
  EXPECT_TRUE(ui.pages.empty());
  EXPECT_FALSE(services.transfers().busy());
}

TEST(CurlLibrary, OpensTheInstalledLibraryWithEveryFunctionAndNamesAMissingOne) {
  CurlLibrary library;
  std::string failure;
  ASSERT_TRUE(openCurlLibrary(kCurlLibraryName, library, failure)) << failure;
  EXPECT_TRUE(library.global_init && library.easy_init && library.easy_setopt && library.multi_perform &&
              library.multi_info_read && library.mime_data && library.mime_free);
  CurlLibrary missing;
  EXPECT_FALSE(openCurlLibrary("libcurl-missing.so.0", missing, failure));
  EXPECT_NE(failure.find("libcurl-missing.so.0"), std::string::npos) << failure;
  EXPECT_EQ(missing.easy_init, nullptr);
}

// Run in a fresh process (the network layer is set up once per process, by its first use): the online entries say
// why they cannot work, no upload is offered, and a transfer ends at once with the reason.
TEST_F(OnlineTest, WithoutTheNetworkLibraryTheOnlineEntriesSaySo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const OnlineConfig config = configFor("http://127.0.0.1:9");
  EXPECT_EXIT(
      {
        const bool loaded = initNetwork("libcurl-missing.so.0");
        RecordingUi ui;
        OnlineServices services(config, ui);
        services.checkForUpdates();
        services.offerUpload(record(), options.playerSettings[0]);
        HttpResult result;
        bool called = false;
        services.transfers().get(config.versionFileUrl(), [&](const HttpResult& r) {
          called = true;
          result = r;
        });
        const bool said = ui.messages.size() == 1 && ui.messages[0].rfind(kNetworkUnavailableMessage, 0) == 0 &&
                          ui.messages[0].find("libcurl-missing.so.0") != std::string::npos;
        std::cerr << "\nloaded=" << loaded << " said=" << said << " questions=" << ui.questions.size()
                  << " failed=" << (called && result.code != 0 && !result.reason.empty())
                  << " busy=" << services.transfers().busy() << std::flush;
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "the online features are unavailable: libcurl-missing.so.0 could not be loaded(.|\n)*"
      "loaded=0 said=1 questions=0 failed=1 busy=0");
}

}  // namespace
