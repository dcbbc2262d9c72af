/*
 * Drives the HIGHSCORE table through real files in a scratch directory, with fakes where a failure
 * has to be forced. A typical test writes a file image, opens HIGHSCORE over it, calls addScore
 * and then nameEntered, and compares memory, log and file. That order is the path of one finished
 * game: addScore builds newScore and finds its rank, nameEntered names it and saves. The fixture's
 * options object is shared with the table, so a change on one side shows on the other. Tests
 * declare LogCapture before the table, so output from its destruction is still captured. The last
 * tests cover texts, the HTML page, scrolling and row colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fx/billboards.h"
#include "fx/game_events.h"
#include "fx/physics_dt.h"
#include "rules/session.h"
#include "s/crc32.h"
#include "score_fixture.h"
#include "tile/shapes.h"

namespace {

namespace fs = std::filesystem;

// A file image built by hand: header fields as given, records byte for byte.
std::string fileImage(const std::vector<SCORE>& records, float version, std::uint32_t count, bool goodCrc = true) {
  // The body is the raw memory of the records, so the image has the same layout as SCORE in this
  // build, padding included.
  std::string body(records.size() * sizeof(SCORE), '\0');
  // The data pointer of an empty vector may be null, and memcpy must not get a null pointer even
  // for zero bytes.
  if (!records.empty()) std::memcpy(body.data(), records.data(), body.size());
  std::uint32_t table[256];
  crc32Table(table);
  // The checksum covers the records alone. Version and count can therefore be set to odd values in
  // a test without causing a checksum error as well.
  const std::uint32_t crc = crc32(body.size(), body.data(), table) ^ (goodCrc ? 0u : 1u);
  // The header is three fields of four bytes: checksum at 0, version at 4, count at 8. The records
  // start at byte 12, which is the 12 in the offsets used further down.
  return u32(crc) + f32(version) + u32(count) + body;
}

// Each test gets its own fixture object, so options and the move counter start fresh. Tests that
// loop over cases share one fixture and have to reset the directory, and whatever else they
// changed, themselves.
class HighscoreTest : public ::testing::Test {
 protected:
  HighscoreTest() : options(defaultOptions()), dir(scoreScratch()) {}

  // The move callback captures this to count its calls, so the returned table must not outlive the
  // fixture. Tests hold it in a local variable, which is destroyed first.
  std::unique_ptr<HIGHSCORE> open() {
    return std::make_unique<HIGHSCORE>(options, dir, plainSave, [this](const fs::path& p) {
      ++moves;
      return renameAside(p);
    });
  }
  fs::path table() const { return dir / "highscore.dat"; }

  Options options;
  fs::path dir;
  // Number of times the table from open() asked to have an unreadable file moved aside. Tables
  // that a test builds directly do not count here.
  int moves = 0;
};

TEST_F(HighscoreTest, LoadsAFileAndWarnsOnlyOnABadChecksum) {
  const std::vector<SCORE> three = {recordOf(options, "ann", 500), recordOf(options, "bob", 800),
                                    recordOf(options, "cy", 300)};
  for (const bool goodCrc : {true, false}) {
    SCOPED_TRACE(goodCrc ? "good crc" : "flipped");
    std::string bytes = fileImage(three, 0.7f, 3);
    // Index 168 is the 12-byte header, one whole record of 136 bytes and 20 bytes into the next.
    // Size and count still agree, so the checksum is the only thing wrong, and the three records
    // are expected to load in spite of the warning.
    if (!goodCrc) bytes[12 + 136 + 20] ^= 0x10;  // one flipped bit in the second record's name field
    writeFile(table(), bytes);
    LogCapture log;
    auto h = open();
    ASSERT_EQ(h->allScores.size(), 3u);
    EXPECT_EQ(scoreName(h->allScores[0]), "ann");
    EXPECT_EQ(h->allScores[2].score, 300);
    EXPECT_NE(log.out().find("\nloading 3 highscores:"), std::string::npos);
    // Comparing with goodCrc checks both directions in one line: the success line must be there
    // for the good file and absent for the flipped one. The warning below is the exact opposite.
    EXPECT_EQ(log.out().find("\nHighscores loaded.") != std::string::npos, goodCrc);
    EXPECT_EQ(log.err().find("\n warning: crc err") != std::string::npos, !goodCrc);
    h->allScores.clear();  // nothing to save at the end
  }
}

TEST_F(HighscoreTest, VersionWithinHalfAStepLoadsBeyondItResetsAndKeepsTheFileAside) {
  const std::vector<SCORE> one = {recordOf(options, "ann", 500)};
  struct Case {
    float version;
    bool loads;
  };
  // Measured from the program's version 0.7: 0.3 is 0.4 away and loads, 1.3 is 0.6 away and is
  // refused, and 0.2 lies on the half step and is refused too. NaN makes every ordered comparison
  // false, so a check written as "refuse if too far" would let it in.
  for (const Case c : {Case{0.3f, true}, Case{1.3f, false}, Case{0.2f, false}, Case{NAN, false}}) {
    SCOPED_TRACE(c.version);
    // The directory is emptied for each case, or the table and the kept-aside file of the previous
    // case would still be there.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string bytes = fileImage(one, c.version, 1);
    writeFile(table(), bytes);
    LogCapture log;
    auto h = open();
    EXPECT_EQ(h->allScores.size(), c.loads ? 1u : 0u);
    EXPECT_EQ(log.err().find("must reset highscores. sorry..") != std::string::npos, !c.loads);
    if (!c.loads) {
      // The next save keeps the old table under a name that says why, then writes the new one.
      h->addScore(GameStatistics{}, options, LocalTime{});
      h->allScores.back().score = 42;
      EXPECT_TRUE(h->saveAll());
      // Equality with the original image shows that the old table was moved whole and not written
      // anew from what the loader understood.
      EXPECT_EQ(fileText(unreadableFileName(table())), bytes);
      EXPECT_NE(log.err().find("kept as " + unreadableFileName(table()).string()), std::string::npos);
      EXPECT_EQ(parseHighscoreFile(fileText(table())).records.size(), 1u);
    }
  }
}

TEST_F(HighscoreTest, WrongCountOrShortOrUnreadableFileIsRefusedAndMovedAsideBeforeTheFirstSave) {
  // Three records make 408 bytes. A count of 4 would need 544 and a count of 2 would need 272, so
  // both directions of the mismatch are refused; spare records at the end are not ignored.
  const std::vector<SCORE> three = {recordOf(options, "a", 1), recordOf(options, "b", 2), recordOf(options, "c", 3)};
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"count 4 with 3 records", fileImage(three, 0.7f, 4),
       "\nloading hscores failed: num entries != hscore file size"},
      {"count 2 with 3 records", fileImage(three, 0.7f, 2),
       "\nloading hscores failed: num entries != hscore file size"},
      {"header cut", std::string("\x01\x02\x03\x04\x05", 5), "\n could not open and load  "},
      {"a folder in its place", "", "\n could not open and load  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Empty bytes mark the folder case. The folder gets a child, so it is not empty, and the check
    // further down can see that the content moved along with it.
    if (c.bytes.empty())
      fs::create_directories(table() / "inside");
    else
      writeFile(table(), c.bytes);
    LogCapture log;
    auto h = open();
    EXPECT_TRUE(h->allScores.empty());
    EXPECT_NE(log.err().find(c.message), std::string::npos) << log.err();
    // Nothing is moved while nothing is saved.
    h->saveAll();
    // With no records there is nothing to write, so even an explicit saveAll leaves the unreadable
    // file where it is.
    EXPECT_EQ(moves, 0);
    h->addScore(GameStatistics{}, options, LocalTime{});
    h->nameEntered("dora");
    // Exactly one move for the whole sequence: once the old file is out of the way, later saves
    // must not push the newly written table aside as well.
    EXPECT_EQ(moves, 1);
    if (c.bytes.empty())
      EXPECT_TRUE(fs::is_directory(unreadableFileName(table()) / "inside"));
    else
      EXPECT_EQ(fileText(unreadableFileName(table())), c.bytes);
    const HighscoreImage saved = parseHighscoreFile(fileText(table()));
    ASSERT_EQ(saved.records.size(), 1u);
    EXPECT_EQ(scoreName(saved.records[0]), "dora");
    // The table is destroyed after this reset, at the end of the loop body. A further move at that
    // point would be seen by the zero check of the next case.
    moves = 0;
  }
}

TEST_F(HighscoreTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
  // A count of 9 over a single record makes the file unreadable to the loader, so a save has to
  // move it aside first.
  const std::string bytes = fileImage({recordOf(options, "a", 1)}, 0.7f, 9);
  writeFile(table(), bytes);
  LogCapture log;
  {
    // This callback reports failure and touches nothing. The writer is the real plainSave, so a
    // save that went on regardless would replace the file and fail the byte comparison below.
    HIGHSCORE h(options, dir, plainSave, [](const fs::path&) { return MoveAsideOutcome{false, {}, "disk says no"}; });
    h.addScore(GameStatistics{}, options, LocalTime{});
    h.nameEntered("eve");
    EXPECT_FALSE(h.saveAll());
  }  // and not at the end either
  // Compared only after the inner scope has closed, so that a save made during destruction is
  // covered too.
  EXPECT_EQ(fileText(table()), bytes);
  EXPECT_NE(log.err().find("disk says no"), std::string::npos);
}

TEST_F(HighscoreTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  // Here the file is valid and loads, so the move-aside step plays no part and the failure comes
  // from the writer alone.
  const std::string bytes = fileImage({recordOf(options, "a", 1)}, 0.7f, 1);
  writeFile(table(), bytes);
  LogCapture log;
  HIGHSCORE h(
      options, dir,
      [](const fs::path&, std::string_view) {
        // The fake writer leaves the disk alone. If the old file changed all the same, HIGHSCORE
        // would have written or removed it by some way other than its writer.
        return SaveOutcome{false, false, "No space left"};
      },
      renameAside);
  h.addScore(GameStatistics{}, options, LocalTime{});
  EXPECT_FALSE(h.saveAll());
  EXPECT_EQ(fileText(table()), bytes);
  EXPECT_NE(log.err().find("\n could NOT save highscores to " + table().string() + ": No space left"),
            std::string::npos);
}

TEST_F(HighscoreTest, SaveWritesHeaderAndRecordsThatLoadAgain) {
  {
    LogCapture log;
    auto h = open();
    h->saveAll();  // an empty table writes nothing
    EXPECT_FALSE(fs::exists(table()));
    EXPECT_FALSE(fs::exists(dir / "highscore.html"));
    GameStatistics st;
    st.score = 1234;
    st.combos[9] = 7;
    st.bigGoldSquares = 2;
    // LocalTime is given as minute, hour, day, month, year: 5, 9, 5, 7, 2007 comes back below as
    // "05.07.2007 09:05".
    h->addScore(st, options, LocalTime{5, 9, 5, 7, 2007});
    h->nameEntered("zoe");
    // The logged size counts the records without the header: 136 here, while the file itself has
    // 148 bytes.
    EXPECT_NE(log.out().find("\nsize of highscorefile:136"), std::string::npos);
    EXPECT_NE(log.out().find("\n highscores saved to " + table().string()), std::string::npos);
  }
  const std::string bytes = fileText(table());
  ASSERT_EQ(bytes.size(), 12u + 136u);
  float version;
  // Copied out with memcpy because the bytes of a string may not be read through a float pointer.
  std::memcpy(&version, bytes.data() + 4, 4);
  EXPECT_EQ(version, 0.7f);
  EXPECT_EQ(bytes[12 + 114], 0);  // padding written as zeros
  LogCapture log;
  // A second table reads the file after the first one is gone, so the values below can only have
  // come from disk.
  auto again = open();
  ASSERT_EQ(again->allScores.size(), 1u);
  const SCORE& s = again->allScores[0];
  EXPECT_EQ(scoreName(s), "zoe");
  EXPECT_EQ(s.score, 1234);
  EXPECT_EQ(s.combos[9], 7);
  EXPECT_EQ(s.bigGoldSquares, 2);
  EXPECT_EQ(dateText(s), "05.07.2007 09:05");
  EXPECT_NE(log.out().find("\nHighscores loaded."), std::string::npos);
}

TEST_F(HighscoreTest, VariantListHoldsOnlyThisVariantBestFirstAndFindsTheNewRecord) {
  LogCapture log;
  auto h = open();
  Options other = options;
  other.widthIndex = options.widthIndex + 1;  // the same style on another arena width
  // The 9000 of the other width would take first place if the variant filter failed, and the new
  // record's rank would be off by one.
  h->allScores = {recordOf(options, "low", 500), recordOf(other, "wide", 9000), recordOf(options, "high", 800)};
  GameStatistics st;
  st.score = 650;
  h->addScore(st, options, LocalTime{1, 2, 3, 4, 2026});
  EXPECT_TRUE(h->screenShown);
  ASSERT_EQ(h->variantScores.size(), 3u);
  EXPECT_EQ(h->variantScores[0].score, 800);
  EXPECT_EQ(h->variantScores[1].score, 650);
  EXPECT_EQ(h->variantScores[2].score, 500);
  // Ranks count from 0: the 650 stands behind the 800 and ahead of the 500.
  EXPECT_EQ(h->newRank, 1);
  EXPECT_EQ(h->allScores.size(), 4u);  // the other variant stays in the table and the file
  // The same entry twice (same name, score, variant and minute): the last index counts.
  h->allScores.push_back(h->newScore);
  // The list is now 800, 650, 650, 500. Both entries with 650 match newScore, and the later one,
  // index 2, is taken as the new rank.
  h->rebuildVariantScores();
  EXPECT_EQ(h->newRank, 2);
  // A record that differs only in its minute is another entry.
  options.gameStyle += 1;
  // The table reads the fixture's options at each rebuild. No record has the raised gameStyle, so
  // the list is empty and newRank falls back to -1, the value for no new row.
  h->rebuildVariantScores();
  EXPECT_TRUE(h->variantScores.empty());
  EXPECT_EQ(h->newRank, -1);
  h->allScores.clear();
}

// Keeps what the table tells its host, in the order of the calls. The table holds a plain pointer
// to it, and the tests set that back to null at the end, so nothing done during destruction is
// reported.
class RecordingHost : public HighscoreHost {
 public:
  void openNameInput(const std::string& name) override { opened.push_back(name); }
  void offerUpload(const SCORE& score) override { offered.push_back(scoreName(score)); }
  void saveFailed(const std::string& message) override { failures.push_back(message); }
  std::vector<std::string> opened, offered, failures;
};

TEST_F(HighscoreTest, NamingCutsOffersAndRemovesByTheRules) {
  struct Case {
    std::string entered, stored;
    bool offered, kept;
  };
  // The stored name is cut to 15 characters. The two flags are independent: "your name" stays in
  // the table but is not offered for upload, "your nickname" is offered but removed, and an empty
  // name is neither offered nor kept.
  const std::vector<Case> cases = {
      {"a name much longer than fifteen", "a name much lon", true, true},
      {"your name", "your name", false, true},
      {"your nickname", "your nickname", true, false},
      {"", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    fs::remove_all(dir);
    fs::create_directories(dir);
    LogCapture log;
    RecordingHost host;
    // Set again for each case, because nameEntered writes the entered name back into these
    // settings. It is also the text that the name input must open with.
    copyTextField(options.playerSettings[0].playerName, "previous");
    auto h = open();
    h->host = &host;
    h->allScores = {recordOf(options, "", 10), recordOf(options, "keep", 20)};
    GameStatistics st;
    st.score = 30;
    h->addScore(st, options, LocalTime{});
    ASSERT_EQ(host.opened, std::vector<std::string>{"previous"});
    // Until a name is entered, the new record carries the name from the player settings.
    EXPECT_EQ(scoreName(h->newScore), "previous");
    ASSERT_EQ(h->newRank, 0);
    h->nameEntered(c.entered);
    EXPECT_EQ(fieldText(options.playerSettings[0].playerName), c.stored);
    EXPECT_EQ(scoreName(h->newScore), c.stored);
    // The list on screen keeps the new row in every case, also where the record has been dropped
    // from allScores.
    EXPECT_EQ(scoreName(h->variantScores[0]), c.stored);
    EXPECT_EQ(host.offered.size(), c.offered ? 1u : 0u);
    // The old unnamed record goes in every case.
    std::vector<std::string> names;
    for (const SCORE& s : h->allScores) names.push_back(scoreName(s));
    std::vector<std::string> expected = {"keep"};
    if (c.kept) expected.push_back(c.stored);
    // The new record was added last, so it follows "keep" here although its score is higher:
    // allScores is not sorted by rank.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(parseHighscoreFile(fileText(table())).records.size(), expected.size());
    h->host = nullptr;
  }
}

// A table or a replay that cannot be saved at a game's end is told to the host (the window shows it in a message
// box), with the writer's reason; a save that works says nothing.
TEST_F(HighscoreTest, AFailedSaveOfTheTableOrTheReplayIsToldToTheHost) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "full disk" : "room");
    fs::remove_all(dir);
    fs::create_directories(dir);
    LogCapture log;
    RecordingHost host;
    // Built directly and not through open(), because the writer has to be replaced. The lambda
    // takes fails by value and passes on to plainSave when there is room.
    HIGHSCORE h(
        options, dir,
        [fails](const fs::path& p, std::string_view bytes) {
          return fails ? SaveOutcome{false, false, "no space left on device"} : plainSave(p, bytes);
        },
        renameAside);
    h.host = &host;
    GameStatistics st;
    st.score = 40;
    h.addScore(st, options, LocalTime{});
    h.keepReplay("replay", st);
    h.nameEntered("ann");
    if (fails) {
      // Comparing the whole list pins the order, replay before table, and allows one message for
      // each: neither addScore nor a repeated attempt may add another.
      EXPECT_EQ(host.failures,
                (std::vector<std::string>{"the replay of this game could not be saved:\nno space left on device",
                                          "the highscores could not be saved:\nno space left on device"}));
    } else {
      EXPECT_TRUE(host.failures.empty());
      // The replay's file name is derived from the record, so it can be worked out again from the
      // table entry.
      EXPECT_TRUE(fs::exists(dir / replayFileName(h.allScores.back())));
    }
    h.host = nullptr;
  }
}

// Swallows sounds and texts, so that a GameSession can be stepped without any output.
class NoEvents : public GameEvents {
 public:
  void playSound(SoundEffect, float, float, int) override {}
  void announce(const std::string&, Vec3f, float, float) override {}
  void pointerText(const std::string&, int, int) override {}
};

TEST_F(HighscoreTest, TheSessionHandsEveryFinishedGameOverOnceAndDemosNever) {
  LogCapture log;
  auto h = open();
  // A fixed clock makes the date of the record predictable. The order is minute, hour, day, month,
  // year, hence month 10 and year 2030 below.
  h->localTime = [] { return LocalTime{7, 8, 9, 10, 2030}; };
  // The time step and the shape tables are not part of GameSession, so they are set up once,
  // before the first newGame.
  physics_dt = 0.02f;
  buildShapeTables();
  NoEvents events;
  BillboardList billboards;
  // Both sessions report to the same table. The demo runs first, so a record from it would raise
  // the final count above one.
  for (const bool demo : {true, false}) {
    GameSession session;
    session.options = &options;
    session.events = &events;
    session.billboards = &billboards;
    session.results = h.get();
    session.demo = demo;
    newGame(session, 0, 0);
    session.arena.stats.score = 77;
    session.arena.gameOver = 1;
    // The game is already over at the first step and is stepped five times. A session that handed
    // over its result on each step would leave five records.
    for (int step = 0; step < 5; ++step) stepGame(session, step * 20, step * 20);
  }
  ASSERT_EQ(h->allScores.size(), 1u);
  EXPECT_EQ(h->allScores[0].score, 77);
  EXPECT_EQ(h->allScores[0].year, 2030);
  EXPECT_EQ(h->allScores[0].month, 10);
  h->allScores.clear();
}

TEST(HighscoreTexts, DateAndVariant) {
  SCORE s{};
  s.day = 5;
  s.month = 7;
  s.year = 2007;
  s.hour = 9;
  s.minute = 5;
  EXPECT_EQ(dateText(s), "05.07.2007 09:05");
  s.day = 31;
  s.month = 12;
  s.hour = 23;
  s.minute = 59;
  EXPECT_EQ(dateText(s), "31.12.2007 23:59");

  // Each index picks one phrase from its own table: length 1 is "medium long", style 1 "color
  // stackrun", tiles 0 "classic", and 1 gives "medium wide" and "medium high" for the two sizes.
  Options o = defaultOptions();
  o.gameLength = 1;
  o.gameStyle = 1;
  o.tileStyle = 0;
  o.widthIndex = 1;
  o.heightIndex = 1;
  EXPECT_EQ(variantText(o), "medium long color stackrun with classic tiles and a medium wide x medium high playfield");
  // Empty and missing table entries leave their place empty.
  o.gameStyle = 4;
  o.tileStyle = 99;
  o.widthIndex = -1;
  // The fixed words and their spaces stay when a phrase is missing, so the double spaces belong to
  // the result. The indexes 99 and -1 lie beyond either end of their tables and must not be used
  // to read from them.
  EXPECT_EQ(variantText(o), "medium long  with  tiles and a  x medium high playfield");
}

TEST(HighscorePage, RowsInOrderNamesEscaped) {
  const Options o = defaultOptions();
  // The two names together contain the five characters that HTML needs escaped: <, >, &, the
  // double and the single quote.
  std::vector<SCORE> rows = {recordOf(o, "<script>x", 900, 7), recordOf(o, "Tom & \"Jo\" 'x'", 100)};
  const std::string page = highscorePageHtml(rows, "a <b> variant");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("\n<td>&lt;script&gt;x</td>"), std::string::npos);
  EXPECT_NE(page.find("\n<td>Tom &amp; &quot;Jo&quot; &#39;x&#39;</td>"), std::string::npos);
  // The variant text goes through the same escaping as the names.
  EXPECT_NE(page.find("<tr><th colspan=4>a &lt;b&gt; variant</th></tr>"), std::string::npos);
  const std::string first =
      "\n\t<tr>\n<td align=\"center\">1</td>\n<td>&lt;script&gt;x</td>\n<td "
      "align=\"right\">900</td>\n<td align=\"center\">03.04.2026 12:07</td></tr>";
  EXPECT_NE(page.find(first), std::string::npos);
  EXPECT_LT(page.find(first), page.find("<td align=\"center\">2</td>"));
  // No records: the header rows only, exactly the template.
  const std::string empty = highscorePageHtml({}, "v");
  // The comparison starts at <HTML>, so whatever stands before that tag is left open.
  EXPECT_EQ(empty.substr(empty.find("<HTML>")),
            std::string("<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"></HEAD>"
                "<BODY><CENTER><H1>HIGHSCORES</H1>for the last played game.<br><table  border=1><tr><th "
                "colspan=4>v</th></tr><tr><th>place</th><th>name</th><th>score</th><th>date</th></tr></table>"
                "</center></body></html>"));
  // A name that looks like the placeholder stays a name.
  rows = {recordOf(o, "$game_variant$", 1)};
  // If the placeholder were replaced after the rows are in place, this name would turn into "v".
  EXPECT_NE(highscorePageHtml(rows, "v").find("<td>$game_variant$</td>"), std::string::npos);
}

// Names are stored as the bytes typed (Latin-1): the page says so, and a browser shows "Zoë" as typed.
TEST(HighscorePage, DeclaresTheCharacterSetOfTheBytesItWrites) {
  const Options o = defaultOptions();
  const std::string page = highscorePageHtml({recordOf(o, "Zo\xEB", 5)}, "v");
  // The declaration has to come before the body, so that a browser knows the character set by the
  // time it reads the names. The byte EB is written as it is, neither escaped nor turned into
  // UTF-8.
  const std::size_t meta = page.find("<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">");
  ASSERT_NE(meta, std::string::npos) << page;
  EXPECT_LT(meta, page.find("<BODY>"));
  EXPECT_NE(page.find("<td>Zo\xEB</td>"), std::string::npos);
}

TEST_F(HighscoreTest, PageIsWrittenWithTheTableAndShowsTheCurrentVariantOnly) {
  LogCapture log;
  auto h = open();
  Options other = options;
  other.gameStyle = options.gameStyle + 1;
  // The table is not empty, so the save does write the page, but no record belongs to the current
  // variant. The page must then show the header rows only.
  h->allScores = {recordOf(other, "elsewhere", 5)};
  h->rebuildVariantScores();
  h->saveAll();
  const std::string page = fileText(dir / "highscore.html");
  EXPECT_EQ(page.find("elsewhere"), std::string::npos);
  EXPECT_NE(page.find("<th>date</th></tr></table>"), std::string::npos);
  EXPECT_NE(page.find(variantText(options)), std::string::npos);
  h->allScores.clear();
}

// 40 records, a window where 9 rows fit under the title.
TEST_F(HighscoreTest, ScreenScrollsWithinTheRecordsAndClosesByTheRules) {
  LogCapture log;
  auto h = open();
  // Scores fall and minutes rise with i, so the 40 records are all distinct and already in order.
  for (int i = 0; i < 40; ++i) h->allScores.push_back(recordOf(options, "p", 1000 - i, i));
  h->rebuildVariantScores();
  const int H = 200, L = 18;  // 0.9 * 200 = 180 = 10 rows of 18: title + 9
  EXPECT_EQ(highscoreRowsShown(40, H, L), 9);
  EXPECT_EQ(highscoreRowsShown(5, H, L), 5);
  EXPECT_EQ(highscoreRowsShown(9, H, L), 9);
  // With 9 records the screen is just full; from 10 on the count stays at 9 and scrolling sets in.
  EXPECT_EQ(highscoreRowsShown(10, H, L), 9);

  MediaEvent down{}, up{}, wheelUp{}, click{}, ret{}, esc{};
  down.type = up.type = ret.type = esc.type = media_event::KeyDown;
  down.key.keysym.sym = keys::Down;
  up.key.keysym.sym = keys::Up;
  ret.key.keysym.sym = keys::Return;
  esc.key.keysym.sym = keys::Escape;
  wheelUp.type = click.type = media_event::MouseButtonDown;
  wheelUp.button.button = media_event::ButtonWheelUp;
  click.button.button = media_event::ButtonLeft;

  h->screenShown = true;
  // The largest valid top is 40 records less 9 rows, which is 31. Fifty presses are more than
  // enough to reach it, so the end value shows that the clamp holds.
  for (int i = 0; i < 50; ++i) {
    highscoreScreenInput(*h, down, options);
    clampHighscoreScroll(*h, H, L);
  }
  EXPECT_EQ(h->scrollTop, 31);  // records 31..39: the last one in the bottom row
  highscoreScreenInput(*h, wheelUp, options);
  clampHighscoreScroll(*h, H, L);
  EXPECT_EQ(h->scrollTop, 30);
  for (int i = 0; i < 50; ++i) {
    highscoreScreenInput(*h, up, options);
    clampHighscoreScroll(*h, H, L);
  }
  EXPECT_EQ(h->scrollTop, 0);

  // A click closes only while the name input does not have the focus; Return and Escape always close.
  h->newRank = 3;
  h->nameInputFocused = true;
  highscoreScreenInput(*h, click, options);
  EXPECT_TRUE(h->screenShown);
  h->nameInputFocused = false;
  highscoreScreenInput(*h, click, options);
  EXPECT_FALSE(h->screenShown);
  // Closing also forgets which row was new, so the screen does not mark an old record the next
  // time it opens.
  EXPECT_EQ(h->newRank, -1);
  for (const MediaEvent& e : {ret, esc}) {
    h->screenShown = true;
    h->nameInputFocused = true;
    highscoreScreenInput(*h, e, options);
    EXPECT_FALSE(h->screenShown);
  }
  h->allScores.clear();
}

TEST_F(HighscoreTest, RowColoursAndThePulseOfTheNewRow) {
  LogCapture log;
  auto h = open();
  // Colours come out of float arithmetic, so they are compared with a small tolerance in each
  // channel, alpha included.
  auto same = [](RowColour a, RowColour b) {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
           std::fabs(a.a - b.a) < 1e-4f;
  };
  EXPECT_TRUE(same(highscoreRowColour(*h, 0), {1, 0.843f, 0, 0.8f}));
  EXPECT_TRUE(same(highscoreRowColour(*h, 1), {1, 1, 1, 0.8f}));
  EXPECT_TRUE(same(highscoreRowColour(*h, 2), {1, 0.6f, 0.4f, 0.8f}));
  EXPECT_TRUE(same(highscoreRowColour(*h, 3), {0.93f, 0.93f, 0.93f, 0.8f}));
  EXPECT_TRUE(same(highscoreRowColour(*h, 4), {0.8f, 0.8f, 0.8f, 0.8f}));
  h->newRank = 0;
  h->nameInputFocused = true;
  // Phase 0: halfway between red and grey; a quarter second on: grey; three quarters: red.
  EXPECT_TRUE(same(highscoreRowColour(*h, 0), {0.9f, 0.4f, 0.4f, 0.9f}));
  // 25 steps of 0.01 s make a quarter second, a quarter of the one-second pulse, where the colour
  // is fully grey. The next 50 steps reach three quarters, where it is fully red. At phase 0 it is
  // the mean of both: red (1 + 0.8) / 2 = 0.9, green and blue 0.4.
  for (int i = 0; i < 25; ++i) stepHighscoreScreen(*h, 0.01f);
  EXPECT_TRUE(same(highscoreRowColour(*h, 0), {0.8f, 0.8f, 0.8f, 0.8f}));
  for (int i = 0; i < 50; ++i) stepHighscoreScreen(*h, 0.01f);
  EXPECT_TRUE(same(highscoreRowColour(*h, 0), {1, 0, 0, 1}));
  // Twenty more seconds are twenty full turns. The phase has to be wrapped into one turn, or it
  // would keep growing and lose precision.
  for (int i = 0; i < 1000; ++i) stepHighscoreScreen(*h, 0.02f);
  EXPECT_GE(h->pulsePhase, 0.0f);
  EXPECT_LE(h->pulsePhase, 2.0f * std::numbers::pi_v<float>);
  // Without the focus the new row has its place's colour.
  h->nameInputFocused = false;
  EXPECT_TRUE(same(highscoreRowColour(*h, 0), {1, 0.843f, 0, 0.8f}));
}

}  // namespace
