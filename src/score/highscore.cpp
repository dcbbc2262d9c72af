/*
 * Keeps the table of finished games in memory and in one checksummed file, and presents it as a
 * scrolling screen and an HTML page. A result enters through addScore, which appends a row under
 * the last used name; nameEntered then renames it, removes rows without a real name and saves.
 * allScores holds the whole table with the newest row last, variantScores is a sorted copy for the
 * current parameters, and newScore is a separate copy of the newest row, so a rename has to reach
 * all three. A file that could not be read is flagged by load and moved aside before save writes
 * in its place.
 */
#include "score/highscore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <system_error>

#include "input/bindings.h"
#include "rules/game_styles.h"
#include "s/crc32.h"
#include "s/log.h"
#include "stored/input_event.h"
#include "stored/options.h"

// The file is the in-memory image of the records; that image is the little-endian one on every platform the game
// builds for.
static_assert(std::endian::native == std::endian::little, "highscore file I/O assumes a little-endian host");
static_assert(std::numeric_limits<float>::is_iec559, "highscore file I/O assumes IEEE single-precision floats");

namespace fs = std::filesystem;

namespace {

// The size of SCORE is the record size on disk, so a change to its layout changes the file format.
// Files in the old layout are refused by version only if kHighscoreFileVersion moves by at least
// 0.5.
constexpr std::size_t kRecordSize = sizeof(SCORE);
// How the pages of earlier versions began (they carried no marker).
constexpr std::string_view kEarlierPageStart = "<HTML><BODY><CENTER><H1>HIGHSCORES</H1>for the last played game.<br>";

template <class T>
T readAt(std::string_view bytes, std::size_t offset) {
  // Copied rather than cast, since the offset need not be aligned for T. There is no bounds check
  // here; the caller must have checked the length.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The whole file, or false when it cannot be read.
bool readFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// Checks go from the header inwards, and each failure returns with records still empty. The status
// tells load whether the file has to be kept aside.
HighscoreImage parseHighscoreFile(std::string_view bytes) {
  HighscoreImage image;
  if (bytes.empty()) return image;
  if (bytes.size() < kHighscoreHeaderSize) {
    image.status = HighscoreImage::Status::TooShort;
    return image;
  }
  image.storedCrc = readAt<std::uint32_t>(bytes, 0);
  image.version = readAt<float>(bytes, 4);
  // Written so that a NaN version counts as differing too.
  if (!(std::fabs(kHighscoreFileVersion - image.version) < 0.5f)) {
    image.status = HighscoreImage::Status::WrongVersion;
    return image;
  }
  image.count = readAt<std::uint32_t>(bytes, 8);
  // Comparing the count with the file size before it sizes the vector keeps a damaged count from
  // causing a huge allocation or a read past the end. The division drops the remainder, so stray
  // bytes shorter than one record are accepted.
  if (image.count != (bytes.size() - kHighscoreHeaderSize) / kRecordSize) {
    image.status = HighscoreImage::Status::WrongCount;
    return image;
  }
  image.status = HighscoreImage::Status::Loaded;
  image.records.resize(image.count);
  if (image.count > 0)
    std::memcpy(image.records.data(), bytes.data() + kHighscoreHeaderSize, image.count * kRecordSize);
  for (SCORE& s : image.records) std::memset(s.pad114, 0, sizeof s.pad114);
  std::uint32_t table[256];
  crc32Table(table);
  // Computed over the bytes as read, not over the records, whose padding has just been zeroed. A
  // mismatch does not change the status: the rows stay usable and load only logs a warning.
  image.crcOk = crc32(image.count * kRecordSize, bytes.data() + kHighscoreHeaderSize, table) == image.storedCrc;
  return image;
}

// Writes the layout parseHighscoreFile reads: checksum at 0, version at 4, count at 8, then the
// records. The checksum covers the records only, so it can be taken before the header is filled
// in.
std::string highscoreFileBytes(const std::vector<SCORE>& records, std::uint32_t* crcOut) {
  std::string bytes(kHighscoreHeaderSize + records.size() * kRecordSize, '\0');
  char* body = bytes.data() + kHighscoreHeaderSize;
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCORE s = records[i];
    // Zeroed in the copy so that equal records give equal bytes and an equal checksum.
    std::memset(s.pad114, 0, sizeof s.pad114);
    std::memcpy(body + i * kRecordSize, &s, kRecordSize);
  }
  std::uint32_t table[256];
  crc32Table(table);
  const std::uint32_t crc = crc32(records.size() * kRecordSize, body, table);
  const float version = kHighscoreFileVersion;
  const auto count = static_cast<std::uint32_t>(records.size());
  std::memcpy(bytes.data(), &crc, 4);
  std::memcpy(bytes.data() + 4, &version, 4);
  std::memcpy(bytes.data() + 8, &count, 4);
  if (crcOut) *crcOut = crc;
  return bytes;
}

// replays receives `save` before it is moved into _save. Members are initialised in declaration
// order, not in the order of this list, so replays must stay declared ahead of _save.
HIGHSCORE::HIGHSCORE(Options& options, const fs::path& folder, SaveFileFn save, MoveAsideFn moveAside)
    : replays(folder, save),
      _options(options),
      _tablePath(folder / kHighscoreTableFile),
      _pagePath(folder / kHighscorePageFile),
      _save(std::move(save)),
      _moveAside(std::move(moveAside)) {
  load();
}

HIGHSCORE::~HIGHSCORE() {
  // Catches a result whose name was never confirmed, and a table whose last save failed. The
  // outcome is not reported to the host here.
  if (_unsaved) saveAll();
  logError("\nhscores free'd.");
}

// On any failure allScores stays empty and the game goes on with a new table. _keepAside is set
// where a file has content that could not be used, so that save does not overwrite it; an empty
// file needs no such care.
void HIGHSCORE::load() {
  const std::string path = _tablePath.string();
  std::error_code ec;
  const fs::file_status status = fs::status(_tablePath, ec);
  if (ec || !fs::exists(status)) return;  // no table yet
  std::string bytes;
  if (!fs::is_regular_file(status) || !readFile(_tablePath, bytes)) {
    logError("\n could not open and load  ", path);
    _keepAside = true;
    return;
  }
  if (bytes.empty()) return;
  const HighscoreImage image = parseHighscoreFile(bytes);
  switch (image.status) {
    case HighscoreImage::Status::Empty:
      return;
    case HighscoreImage::Status::TooShort:
      logError("\n could not open and load  ", path, ": shorter than its header");
      _keepAside = true;
      return;
    case HighscoreImage::Status::WrongVersion:
      logInfo("\ncrc:", image.storedCrc);
      logError(
          "\n WARNING: highscore - file version differs more than 0.5 version steps from current cubelune "
          "version.\nmust reset highscores. sorry..");
      _keepAside = true;
      return;
    case HighscoreImage::Status::WrongCount:
      logInfo("\ncrc:", image.storedCrc);
      logError("\nloading hscores failed: num entries != hscore file size");
      _keepAside = true;
      return;
    case HighscoreImage::Status::Loaded:
      break;
  }
  logInfo("\ncrc:", image.storedCrc);
  if (image.count > 0) {
    logInfo("\nloading ", image.count, " highscores:");
    allScores = image.records;
    if (image.crcOk)
      logInfo("\nHighscores loaded.");
    else
      logError("\n warning: crc err");
  }
  // Only a table that was read says which replays are orphans.
  replays.prune(allScores);
}

// The newest row is recognised by its score alone, so this must be called after addScore has
// appended the game's row and before another result follows it.
void HIGHSCORE::keepReplay(std::string bytes, const GameStatistics& stats) {
  if (allScores.empty() || allScores.back().score != stats.score) {
    logError("\nreplay not kept: the game it recorded is not the newest highscore row");
    return;
  }
  std::string failure;
  // A refusal without a failure text is silent; the host hears only of one that gives a reason.
  if (!replays.keep(allScores.back(), bytes, &failure) && !failure.empty() && host)
    host->saveFailed("the replay of this game could not be saved:\n" + failure);
  replays.prune(allScores);
}

// The name is left empty for the caller to set. The fields colors, colorLineLength, pushDepth and
// fuse are not copied from the options, so a row does not record them.
SCORE gameRecord(const GameStatistics& stats, const Options& p, const LocalTime& now) {
  SCORE s{};
  s.startlevel = stats.startlevel;
  s.endlevel = stats.endlevel;
  s.score = stats.score;
  s.lines = stats.lines;
  s.pieces = stats.pieces;
  s.duration = stats.duration;
  std::copy(std::begin(stats.combos), std::end(stats.combos), s.combos);
  s.silverSquares = stats.silverSquares;
  s.goldSquares = stats.goldSquares;
  s.bigGoldSquares = stats.bigGoldSquares;
  s.widthIndex = p.widthIndex;
  s.heightIndex = p.heightIndex;
  s.tileStyle = p.tileStyle;
  s.gameLength = p.gameLength;
  s.gameStyle = p.gameStyle;
  s.delLines = p.delLines;
  s.delColors = p.delColors;
  s.minute = now.minute;
  s.hour = now.hour;
  s.day = now.day;
  s.month = now.month;
  s.year = now.year;
  return s;
}

void HIGHSCORE::addScore(const GameStatistics& stats, const Options& parameters) {
  addScore(stats, parameters, localTime ? localTime() : LocalTime{});
}

// The row is appended at once under the previous name, so the result is in the table even if no
// name is ever confirmed. nameEntered and keepReplay rely on it being the last row.
void HIGHSCORE::addScore(const GameStatistics& stats, const Options& p, const LocalTime& now) {
  const std::string name = fieldText(_options.playerSettings[0].playerName);
  screenShown = true;
  nameInputFocused = true;
  scrollTop = 0;
  // Called before newScore is built and the row appended, so the host must not call nameEntered
  // from within openNameInput: it would rename the row of an earlier game.
  if (host) host->openNameInput(name);

  newScore = gameRecord(stats, p, now);
  setScoreName(newScore, name);
  newPlaySeconds = stats.playSeconds;
  allScores.push_back(newScore);
  _unsaved = true;
  rebuildVariantScores();
}

std::vector<SCORE> HIGHSCORE::currentVariantRecords() const {
  std::vector<SCORE> records;
  for (const SCORE& s : allScores)
    if (sameVariant(s, _options)) records.push_back(s);
  // Stable, so rows with equal scores keep their table order and the earlier one ranks higher.
  std::stable_sort(records.begin(), records.end(), [](const SCORE& a, const SCORE& b) { return a.score > b.score; });
  return records;
}

void HIGHSCORE::rebuildVariantScores() {
  for (const SCORE& s : allScores)
    if (sameVariant(s, _options)) logInfo("\n", scoreName(s));
  variantScores = currentVariantRecords();
  // Stays -1 when the new entry does not belong to the current variant; nameEntered and the row
  // colours then find no row to mark. If several rows match, the last one wins.
  newRank = -1;
  for (std::size_t i = 0; i < variantScores.size(); ++i)
    if (sameEntry(variantScores[i], newScore)) newRank = static_cast<int>(i);
}

// The new name goes to newScore, to the player's settings as the next default, to the last table
// row and to the row on screen. Only after that are unnamed rows removed, so the check sees the
// name just entered.
void HIGHSCORE::nameEntered(const std::string& entered) {
  // Leaves one byte of the name field for the terminating zero; longer input is cut.
  const std::string name = entered.substr(0, sizeof newScore.name - 1);
  setScoreName(newScore, name);
  copyTextField(_options.playerSettings[0].playerName, name.c_str());
  if (!allScores.empty()) setScoreName(allScores.back(), name);
  if (newRank >= 0 && newRank < static_cast<int>(variantScores.size())) setScoreName(variantScores[newRank], name);
  nameInputFocused = false;

  if (!name.empty() && name != "your name" && host) host->offerUpload(newScore);

  std::vector<SCORE> erased;
  // Goes through the whole table, not just the new row, so confirming an empty name discards the
  // result. variantScores is not rebuilt here, so the screen keeps showing the row for now.
  std::erase_if(allScores, [&erased](const SCORE& s) {
    const std::string n = scoreName(s);
    const bool erase = n.empty() || n == "your nickname";
    if (erase) erased.push_back(s);
    return erase;
  });
  // Done after the erase, because dropped is given the table of the rows that remain.
  for (const SCORE& s : erased) replays.dropped(s, allScores);
  _unsaved = true;
  std::string problem;
  if (!save(problem) && !problem.empty() && host) host->saveFailed("the highscores could not be saved:\n" + problem);
}

bool HIGHSCORE::saveAll() {
  std::string problem;
  return save(problem);
}

// Returns true only when the table itself was written. An empty table returns false with no
// problem text, which is why nameEntered tests the text before it tells the host.
bool HIGHSCORE::save(std::string& problem) {
  if (allScores.empty()) return false;
  logInfo("\nsize of highscorefile:", allScores.size() * kRecordSize);
  const std::string path = _tablePath.string();
  bool saved = false;
  bool mayWrite = true;
  // The flag is cleared only once the move has succeeded, so a failed move blocks this write and
  // is tried again at the next save.
  if (_keepAside) {
    // The file held something this program could not read: keep it under another name rather than replace it.
    const MoveAsideOutcome moved =
        _moveAside ? _moveAside(_tablePath) : MoveAsideOutcome{false, {}, "no way to move it"};
    if (moved.ok) {
      logError("\nthe highscore file that could not be loaded was kept as ", moved.movedTo.string());
      _keepAside = false;
    } else {
      logError("\n could NOT save highscores to ", path,
               ": the file there could not be loaded and could not be "
               "moved aside (",
               moved.reason, "); it was left as it is");
      problem = "the file " + path + " could not be loaded and could not be moved aside: " + moved.reason;
      mayWrite = false;
    }
  }
  if (mayWrite) {
    std::uint32_t crc = 0;
    const std::string bytes = highscoreFileBytes(allScores, &crc);
    logInfo("\ncrc:", crc);
    const SaveOutcome outcome = _save ? _save(_tablePath, bytes) : SaveOutcome{false, false, "no file writer"};
    if (outcome.ok) {
      logInfo("\n highscores saved to ", path);
      saved = true;
      // Cleared only on success, so after a failed write the destructor tries once more.
      _unsaved = false;
      replays.prune(allScores);
    } else {
      logError("\n could NOT save highscores to ", path, ": ", outcome.reason, "; the old file was kept");
      problem = outcome.reason;
    }
  }
  // Written even when the table could not be saved, since its rows come from memory.
  writeHighscorePage();
  return saved;
}

// Pads day, month, hour and minute to two digits: day 5, month 3, year 2024 at 9:07 gives
// 05.03.2024 09:07.
std::string dateText(const SCORE& s) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%d %02d:%02d", s.day, s.month, s.year, s.hour, s.minute);
  return buf;
}

std::string variantText(const Options& o) {
  // An index outside the table gives an empty text instead of a bad read. Game length 1, style 0,
  // tiles 0, width 1 and height 1 read "medium long classic stackrun with classic tiles and a
  // medium wide x medium high playfield".
  auto name = [](const char* const* table, int count, int index) -> std::string {
    return index >= 0 && index < count && table[index] ? table[index] : "";
  };
  return name(kGameLengthNames, 3, o.gameLength) + " " + name(kStyleNames, 12, o.gameStyle) + " with " +
         name(kTileStyleNames, 6, o.tileStyle) + " tiles and a " + name(kWidthNames, kWidthCount, o.widthIndex) +
         " x " + name(kHeightNames, kHeightCount, o.heightIndex) + " playfield";
}

// Works through the input once, character by character, so the ampersand of an entity just written
// is not escaped again. Quotes are covered too, which lets the result stand inside an attribute
// value.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Places follow the order of `records`, so the caller must pass them sorted; equal scores still
// get different places. The text from nameCell goes in as it is, so that function has to do its
// own escaping.
std::string highscoreRowsHtml(const std::vector<SCORE>& records, const NameCellFn& nameCell) {
  std::string rows;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SCORE& s = records[i];
    rows += "\n\t<tr>";
    rows += "\n<td align=\"center\">" + std::to_string(i + 1) + "</td>";
    // Names are the players' own text: escaped, so a name cannot put markup or script into the page.
    rows += "\n<td>" + (nameCell ? nameCell(s, i) : htmlEscape(scoreName(s))) + "</td>";
    rows += "\n<td align=\"right\">" + std::to_string(s.score) + "</td>";
    rows += "\n<td align=\"center\">" + dateText(s) + "</td>";
    rows += "</tr>";
  }
  return rows;
}

std::string highscorePageHtml(const std::vector<SCORE>& records, const std::string& variant, const NameCellFn& nameCell,
                              const std::string& charset) {
  const std::string rows = highscoreRowsHtml(records, nameCell);
  // The marker first, so the game knows the file for its own; the character set is the one the names are written
  // in (the game's file: Latin-1, as its name input takes Latin-1 characters as single bytes).
  std::string page = std::string(kHighscorePageMarker) +
                     "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
                     "\"></HEAD>"
                     "<BODY><CENTER><H1>HIGHSCORES</H1>for the last played game.<br><table  border=1>"
                     "<tr><th colspan=4>$game_variant$</th></tr>"
                     "<tr><th>place</th><th>name</th><th>score</th><th>date</th></tr>"
                     "$highscore_data$</table></center></body></html>";
  // Replaces one occurrence and does not search the inserted value again; a key that is not found
  // leaves the page unchanged.
  auto replaceFirst = [&page](const std::string& key, const std::string& value) {
    const std::size_t at = page.find(key);
    if (at != std::string::npos) page.replace(at, key.size(), value);
  };
  // The variant first: its text comes from the program's tables, and the rows cannot hold the other key then.
  replaceFirst("$game_variant$", htmlEscape(variant));
  replaceFirst("$highscore_data$", rows);
  return page;
}

bool isGameHighscorePage(std::string_view start) {
  return start.starts_with(kHighscorePageMarker) || start.starts_with(kEarlierPageStart);
}

void HIGHSCORE::writeHighscorePage() {
  if (!_save) return;
  // Only over nothing, or over a page of the game's own (links followed): a link at the name may lead to any file
  // of the player's.
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to a missing target counts as present. It
  // then fails to open below, and the page is refused rather than written through the link.
  if (fs::symlink_status(_pagePath, ec).type() != fs::file_type::not_found) {
    std::string start;
    std::ifstream in(_pagePath, std::ios::binary);
    if (in) {
      start.resize(std::max(std::strlen(kHighscorePageMarker), kEarlierPageStart.size()));
      in.read(start.data(), static_cast<std::streamsize>(start.size()));
      // Cut to what was really read, so a file shorter than the marker is compared by its own
      // bytes only.
      start.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (!in.is_open() || !fs::is_regular_file(fs::status(_pagePath, ec)) || !isGameHighscorePage(start)) {
      if (!_pageRefusalSaid)
        logError("\nthe highscore page was not written: ", _pagePath.string(),
                 " is not a page the game wrote, and is left as it is");
      // Remembered because the page is attempted again at later saves; the refusal is logged once.
      _pageRefusalSaid = true;
      return;
    }
  }
  // The page is only a view of the table; a failure to write it is not reported.
  _save(_pagePath, highscorePageHtml(currentVariantRecords(), variantText(_options)));
}

int highscoreRowsShown(int records, int windowHeight, int lineHeight) {
  if (records <= 0) return 0;
  // One extra line is counted for the title row. At height 600 and line height 20 the limit is
  // 540, so 26 records just fit; with 40 records the next line gives 540 / 20 - 1 = 26 rows.
  if (lineHeight <= 0 || (records + 1) * lineHeight <= windowHeight * 9 / 10) return records;
  const int fit = static_cast<int>(0.9 * windowHeight) / lineHeight - 1;  // under the title row
  // At least one row is shown, even in a window too low for the title and a row.
  return std::clamp(fit, 1, records);
}

// highscoreScreenInput moves scrollTop without limits, so this must follow it before the rows are
// drawn. With 40 records and 26 shown, scrollTop ends between 0 and 14.
void clampHighscoreScroll(HIGHSCORE& t, int windowHeight, int lineHeight) {
  const int records = static_cast<int>(t.variantScores.size());
  const int most = records - highscoreRowsShown(records, windowHeight, lineHeight);
  t.scrollTop = std::clamp(t.scrollTop, 0, std::max(0, most));
}

void stepHighscoreScreen(HIGHSCORE& t, float dt) {
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  // One full pulse per second. A single subtraction is enough to wrap the phase as long as dt is
  // at most one second.
  t.pulsePhase += kTwoPi * dt;
  if (t.pulsePhase > kTwoPi) t.pulsePhase -= kTwoPi;
}

// `index` is the place in variantScores, not the line on screen, so the medal colours scroll with
// their rows.
RowColour highscoreRowColour(const HIGHSCORE& t, int index) {
  if (index == t.newRank && t.nameInputFocused) {
    // Maps the sine from -1 .. 1 to 0 .. 1: the row is pure red at k = 0 and grey at k = 1.
    const float k = 0.5f + 0.5f * std::sin(t.pulsePhase);
    const RowColour red{1, 0, 0, 1}, grey{0.8f, 0.8f, 0.8f, 0.8f};
    return {red.r + k * (grey.r - red.r), red.g + k * (grey.g - red.g), red.b + k * (grey.b - red.b),
            red.a + k * (grey.a - red.a)};
  }
  switch (index) {
    case 0:
      return {1, 0.843f, 0, 0.8f};  // gold
    case 1:
      return {1, 1, 1, 0.8f};  // silver as white
    case 2:
      return {1, 0.6f, 0.4f, 0.8f};  // bronze
    default: {
      const float g = index % 2 == 0 ? 0.8f : 0.93f;
      return {g, g, g, 0.8f};
    }
  }
}

// Resets the view only; the table is untouched. Clearing newRank keeps the row from being marked
// when the screen is opened again.
void closeHighscoreScreen(HIGHSCORE& t) {
  t.newRank = -1;
  t.screenShown = false;
  t.nameInputFocused = false;
}

int highscoreScreenArrow(const MediaEvent& e, const Options& options) {
  if (e.type != media_event::KeyDown) return 0;
  const InputEvent in = inputFromEvent(e);
  // Up is tested first, so an input bound to both directions counts as up.
  return isMenuUpEvent(options, in) ? -1 : isMenuDownEvent(options, in) ? 1 : 0;
}

// Wheel and menu keys scroll by one row. Any other mouse button closes the screen, except while a
// name is being entered, when a click must not end the input.
void highscoreScreenInput(HIGHSCORE& t, const MediaEvent& e, const Options& options) {
  if (e.type == media_event::MouseButtonDown) {
    if (e.button.button == media_event::ButtonWheelUp)
      --t.scrollTop;
    else if (e.button.button == media_event::ButtonWheelDown)
      ++t.scrollTop;
    else if (!t.nameInputFocused)
      closeHighscoreScreen(t);
    return;
  }
  if (e.type != media_event::KeyDown) return;
  const InputEvent in = inputFromEvent(e);
  if (isMenuUpEvent(options, in))
    --t.scrollTop;
  else if (isMenuDownEvent(options, in))
    ++t.scrollTop;
  const std::uint32_t key = e.key.keysym.sym;
  if (key == keys::Return || key == keys::KpEnter || key == keys::Escape) closeHighscoreScreen(t);
}
