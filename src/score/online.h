#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "s/version.h"
#include "score/score_record.h"

struct PlayerSettings;

// The game's side of the score server: configuration, the upload form and the version rule. The transfers
// themselves are in online_curl.h.

// The program's version (s/version.h), as uploaded and compared with the version file; its text: the default stream
// formatting of the number ("0.7").
std::string programVersionText();
// The default stream formatting of a version read from the server ("1.3").
std::string versionText(float version);

// Paths on the server.
inline constexpr const char* kScoreFormPath = "/games/cubelune/savescore_072.php";
inline constexpr const char* kVersionFilePath = "/games/cubelune/version.txt";
inline constexpr const char* kHomePagePath = "/games/cubelune/";

// Where the server is and the constants of the upload's check value. The built-in values come from the build
// (CMake cache variables); the environment variables of the same names override them at run time.
struct OnlineConfig {
  std::string serverUrl;  // base URL without the paths above; empty: no server configured
  std::uint32_t checkMultiplier = 0;
  std::uint32_t checkKey = 0;

  bool configured() const { return !serverUrl.empty(); }
  std::string scoreFormUrl() const;
  std::string versionFileUrl() const;
  std::string homePageUrl() const;  // also the download page
};

// `builtIn` with every variable that `lookup` finds (CUBELUNE_SERVER_URL, CUBELUNE_MC_MULTIPLIER, CUBELUNE_MC_KEY)
// put in its place. A trailing "/" of the URL is dropped; a number that does not parse leaves the built-in value.
OnlineConfig onlineConfigFrom(const OnlineConfig& builtIn, const std::function<const char*(const char*)>& lookup);
// The server and check-value constants this build was configured with (CMake cache variables CUBELUNE_SERVER_URL,
// CUBELUNE_MC_MULTIPLIER, CUBELUNE_MC_KEY), overridden by environment variables of the same names. The game and the
// score server both take their check-value constants from here, so one setting serves both.
OnlineConfig onlineConfigFromEnvironment();

// A counter in the form's compact number form: lowercase hexadecimal, the first three characters dropped when
// the text is longer than three, padded on the left with spaces to three characters (26 -> " 1a", 5 -> "  5").
std::string compactNumber(std::int32_t counter);

// The check value by which the server recognises a record as the game's: from the name's length, the score, the
// hour and the minute.
std::int32_t scoreCheckValue(const SCORE& score, const OnlineConfig& config);

// The 27 fields of the score form, in the order the server reads them.
using FormFields = std::vector<std::pair<std::string, std::string>>;
FormFields uploadFields(const SCORE& score, const PlayerSettings& player, const OnlineConfig& config);

// What a finished transfer brought back.
struct HttpResult {
  int code = 0;        // libcurl's result code; 0 = the transfer succeeded (an HTTP error status is a failure)
  long status = 0;     // the HTTP status of the answer (0 when none came)
  std::string reason;  // libcurl's words for a failure
  std::string body;
};

// Why an answer is not what was asked for: a failed transfer, or an HTTP status outside 2xx (a redirect is not
// followed: it is neither the version file nor an accepted score). Empty when it is a 2xx answer.
std::string httpAnswerProblem(const HttpResult& result);

// The version at the start of the version file (leading white space allowed); nothing when the file does not start
// with a finite decimal number.
std::optional<float> parseVersionFile(std::string_view body);

// The version check's reading of an answer: the version, or the problem ("" when ok).
struct VersionAnswer {
  bool ok = false;
  float version = 0;
  std::string problem;
};
VersionAnswer readVersionAnswer(const HttpResult& result);
// Newer counts only as a major jump: more than 0.5 above the program's version (1.3 is newer, 1.2 is not).
bool isNewerVersion(float latest);

// The texts of the version check and of the upload's second question.
std::string updateCheckText(float latest);
std::string newerVersionQuestion(float latest);
std::string versionFetchFailedText(int code, const std::string& reason);
// The version check that got an answer, but not a version: "error occured while getting version number: " + why.
std::string versionCheckFailedText(const std::string& problem);
// The message box of a failed upload.
std::string uploadFailedText(const std::string& problem);

// The questions and messages of the upload.
inline constexpr const char* kUploadQuestion = "upload your highscore?";
inline constexpr const char* kUploadedQuestion =
    "Your Highscore was uploaded successfully!\nLoad cubelune homepage to see your highscore online?";
inline constexpr const char* kNoServerMessage =
    "No score server or web site is configured\nin this build of cubelune.\n\nSet CUBELUNE_SERVER_URL to the "
    "server's\naddress to use the online features.";
