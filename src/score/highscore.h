#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "input/game_runner.h"
#include "rules/session.h"
#include "s/save_file.h"
#include "score/replay_store.h"
#include "score/score_record.h"
#include "stored/media_event.h"

struct Options;

// The version written into the highscore file (and sent with an upload).
constexpr float kHighscoreFileVersion = 0.7f;
constexpr std::size_t kHighscoreHeaderSize = 12;  // CRC-32, version, record count

// What the table asks of the program around it. The WORLD implements it; tests record the calls.
class HighscoreHost {
 public:
  virtual ~HighscoreHost() = default;
  // A game was added: the screen opens with the name input holding `name` (cursor at its end), and the menu
  // screens come back behind it, so the start menu is there when the screen closes.
  virtual void openNameInput(const std::string& name) = 0;
  // The player named the record: offer it for upload (the host decides whether a server is configured).
  virtual void offerUpload(const SCORE& score) = 0;
  // The table or the replay of the game just played could not be saved (a full disk, a read-only folder): the
  // player is told on screen, not only in the log, while there is still time to make room before quitting.
  virtual void saveFailed(const std::string& message) = 0;
};

// The files of the table, in the folder the program chooses for them.
inline constexpr const char* kHighscoreTableFile = "highscore.dat";
inline constexpr const char* kHighscorePageFile = "highscore.html";
// The first line of every page the game writes: a file at the page's name that does not start with it (or with the
// beginning of the pages of earlier versions) is not the game's, and is never written over.
inline constexpr const char* kHighscorePageMarker = "<!-- cubelune highscore page: the game rewrites this file -->\n";
// Whether `start` (the first bytes of a file) is the beginning of a page the game wrote.
bool isGameHighscorePage(std::string_view start);

// What a highscore file held, decoded from its bytes.
struct HighscoreImage {
  enum class Status {
    Empty,         // no bytes: nothing to load, nothing lost by saving
    Loaded,        // the records are valid (crcOk tells whether the checksum matched)
    TooShort,      // shorter than its header
    WrongVersion,  // the version differs from ours by 0.5 or more
    WrongCount,    // the record count does not match the file size
  };
  Status status = Status::Empty;
  std::uint32_t storedCrc = 0;
  float version = 0;
  std::uint32_t count = 0;
  bool crcOk = false;
  std::vector<SCORE> records;
};

// Decodes a whole file image (no log). The padding of every record is cleared.
HighscoreImage parseHighscoreFile(std::string_view bytes);
// The file image of `records`: CRC-32 of the records, the version, the count, the records (padding as zeros).
std::string highscoreFileBytes(const std::vector<SCORE>& records, std::uint32_t* crcOut = nullptr);

// The highscore table of one WORLD: every record ever made (allScores), the records of the current game variant
// (variantScores, best first), the game just finished (newScore, newRank), and the state of the highscore screen.
// Its file lives in a folder the program chooses (beside the options file, or the player's data folder); saving
// goes through `save`, so the file is never left half-written, and an existing file that could not be loaded is
// moved aside with `moveAside` before the first save instead of being overwritten.
class HIGHSCORE : public GameResultSink, public ReplaySink {
 public:
  HIGHSCORE(Options& options, const std::filesystem::path& folder, SaveFileFn save, MoveAsideFn moveAside);
  // Saves the table and the page once more when the table changed since it was last saved.
  ~HIGHSCORE() override;
  HIGHSCORE(const HIGHSCORE&) = delete;
  HIGHSCORE& operator=(const HIGHSCORE&) = delete;

  // The game session's hand-over at game over (never for a demo). The local time comes from `localTime`.
  void addScore(const GameStatistics& stats, const Options& parameters) override;
  void addScore(const GameStatistics& stats, const Options& parameters, const LocalTime& now);
  // The runner's replay of the game just added (the newest row): kept beside the table, within the cap; a failed
  // save is told to the host.
  void keepReplay(std::string bytes, const GameStatistics& stats) override;
  // The records of allScores whose variant is the current game parameters, best first; newRank follows newScore.
  void rebuildVariantScores();
  // The name input's confirm action: names the new record, offers the upload, drops unnamed records (and the
  // replay saved for such a record), saves; a failed save is told to the host.
  void nameEntered(const std::string& name);
  // Writes the file and the page (nothing while the table is empty). True when the file was saved.
  bool saveAll();
  // The page of the current variant, built from the table as it is now (called by saveAll). It is written only
  // over nothing or over a page of the game's own (after links); anything else there is left alone, said once.
  void writeHighscorePage();

  const std::filesystem::path& tablePath() const { return _tablePath; }
  const std::filesystem::path& pagePath() const { return _pagePath; }

  std::vector<SCORE> allScores;
  // The replays of the rows, in the table's folder; files of rows that are gone or outside the cap are removed
  // after every load that read the table and every save.
  ReplayStore replays;
  std::vector<SCORE> variantScores;
  SCORE newScore{};
  int newRank = -1;
  int newPlaySeconds = 0;  // the game's playing time without pauses, for its results (the record keeps `duration`)

  // The screen (drawn by the menus module over the arena).
  bool screenShown = false;
  bool nameInputFocused = false;  // the name input shows in the new row and takes the keys
  int scrollTop = 0;
  float pulsePhase = 0;  // of the new row, radians

  HighscoreHost* host = nullptr;
  // Where the date of a new record comes from (the platform's local time); without it the record gets 1.1.2000.
  std::function<LocalTime()> localTime;

 private:
  void load();
  // saveAll, with what went wrong when the file was not saved.
  bool save(std::string& problem);

  Options& _options;
  std::filesystem::path _tablePath, _pagePath;
  SaveFileFn _save;
  MoveAsideFn _moveAside;
  bool _keepAside = false;  // the file exists but could not be loaded: move it before saving over it
  bool _unsaved = false;    // allScores changed since the last save
  bool _pageRefusalSaid = false;
  // The records of the current variant, best first (what rebuildVariantScores keeps, without its log lines).
  std::vector<SCORE> currentVariantRecords() const;
};

// The record of a finished game without a name: its statistics, the variant of `parameters` and the time `now`.
SCORE gameRecord(const GameStatistics& stats, const Options& parameters, const LocalTime& now);

// The date text of a record: "09.03.2005 22:52" (day, month, hour and minute with at least two digits).
std::string dateText(const SCORE& s);
// The variant text of the current game parameters, from the name tables of the game styles.
std::string variantText(const Options& parameters);
// Text made safe for HTML content and attribute values (& < > " ').
std::string htmlEscape(std::string_view text);
// The content of a row's name cell for the record at `index`; by default the name, escaped.
using NameCellFn = std::function<std::string(const SCORE& record, std::size_t index)>;
// The table rows for `records` (best first): place, name, score, date.
std::string highscoreRowsHtml(const std::vector<SCORE>& records, const NameCellFn& nameCell = {});
// The whole page for `records` (best first) under the heading `variant`.
std::string highscorePageHtml(const std::vector<SCORE>& records, const std::string& variant,
                              const NameCellFn& nameCell = {}, const std::string& charset = "ISO-8859-1");

// The screen: its layout and the events it takes.
// Records shown at once: all of them, or as many as fit under the title row in 90 % of the window.
int highscoreRowsShown(int records, int windowHeight, int lineHeight);
// Brings scrollTop into 0 .. records - rows shown.
void clampHighscoreScroll(HIGHSCORE& table, int windowHeight, int lineHeight);
// One physics step while the screen shows: the pulse of the new row (2 pi per second, wrapping at 2 pi).
void stepHighscoreScreen(HIGHSCORE& table, float dt);

struct RowColour {
  float r, g, b, a;
};
// The background of the row at `index` (0 = first place); the new row pulses while the name input has the focus.
RowColour highscoreRowColour(const HIGHSCORE& table, int index);

// A key press of the menu up (-1) or down (+1) binding, otherwise 0: how the screen moves its chosen row.
int highscoreScreenArrow(const MediaEvent& event, const Options& options);
// An event for the screen after the name input has seen it: wheel and the menu up/down bindings scroll, Return
// and Escape close, any other mouse button closes while the name input does not have the focus.
void highscoreScreenInput(HIGHSCORE& table, const MediaEvent& event, const Options& options);
// Closes the screen: no new row any more.
void closeHighscoreScreen(HIGHSCORE& table);
