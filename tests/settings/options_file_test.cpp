/*
 * Checks how the options record is read from and written to a 7284-byte file, and what is logged
 * on the way. Tests that touch the disk work in a TempFolder: they prepare a file, call
 * loadOptions or saveOptions with the output streams captured, then compare the record, the
 * messages and the bytes on disk. The result of a load can be handed on to the next save, because
 * it tells whether the file at that path may be replaced. The functions that move and save files
 * are passed in as arguments, which lets a test force a failure.
 */
#include "settings/options_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>

#include "os/save_file.h"
#include "settings_test_util.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// A record that differs from the defaults in fields of every kind, so that a load that reads it is visible.
Options customised() {
  Options o = defaultOptions();
  o.gravity = 20.5f;
  o.players = 2;
  o.keyRepeatMs = 33;
  o.showSky = 0;
  copyTextField(o.playerSettings[2].playerName, "Carla");
  o.playerSettings[1].binding(GameAction::HardDrop) = keyBinding('h');
  o.reserved6852[200] = 'x';  // reserved bytes survive too
  o.pad7272[1] = 0x5A;        // and padding
  return o;
}

TEST(LoadOptions, MissingFileGivesPresetsSilently) {
  TempFolder dir;
  Options o = defaultOptions();
  // Both fields start at values the load has to change, 0 to 1 and 77 to 20, so a load that merely
  // returned for an absent file would fail below.
  o.usingDefaults = 0;
  o.effectAmount = 77;
  CaptureStdout();
  CaptureStderr();
  loadOptions(o, dir / "absent.dat");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(o.usingDefaults, 1);
  EXPECT_EQ(o.effectAmount, 20);  // presets (0, 1) applied
  EXPECT_EQ(o.computerSpeed, 1);
}

TEST(LoadOptions, OnlyTheExactSizeIsRead) {
  TempFolder dir;
  const std::vector<unsigned char> image = imageOf(customised());
  for (std::size_t size : {std::size_t{7283}, std::size_t{7284}, std::size_t{7285}}) {
    SCOPED_TRACE("size " + std::to_string(size));
    std::vector<unsigned char> bytes = image;
    // Size 7283 drops the last byte of the image, 7285 appends one 0xEE and 7284 leaves it alone.
    // The shared bytes are equal in all three files, so the length by itself decides whether they
    // are read.
    bytes.resize(size, 0xEE);
    const auto path = dir / "cubelune.dat";
    writeBytes(path, bytes.data(), bytes.size());

    Options o = defaultOptions();
    CaptureStdout();
    CaptureStderr();
    loadOptions(o, path);
    const std::string out = GetCapturedStdout();
    const std::string err = GetCapturedStderr();
    if (size == 7284) {
      EXPECT_EQ(out, "\noptions loaded from " + path.string());
      EXPECT_EQ(err, "");
      EXPECT_EQ(o.usingDefaults, 0);
      Options expected = customised();
      // A successful load leaves this flag at 0. The rest of the record, with its reserved and
      // padding bytes, has to match the file, which is why whole images are compared and not
      // single fields.
      expected.usingDefaults = 0;
      EXPECT_EQ(imageOf(o), imageOf(expected));
    } else {
      EXPECT_EQ(out, "");
      // Messages begin with a line break and do not end with one, so the expected text has to
      // start with "\n" for the exact comparison to hold.
      EXPECT_EQ(err, "\nfilesize of " + path.string() +
                         " differs from needed size of 7284 bytes. Probably you have updated to a newer version of "
                         "this stackrun program. simply re-adjust your settings and restart.");
      EXPECT_EQ(o.usingDefaults, 1);  // so the presets dialog appears
      EXPECT_FLOAT_EQ(o.gravity, 9.81f);
      EXPECT_EQ(o.players, 1);
      EXPECT_EQ(std::string(o.playerSettings[2].playerName), "");
    }
  }
}

TEST(LoadOptions, AFileThatWasNotLoadedIsMovedAsideNeverSavedOver) {
  TempFolder dir;
  const auto path = dir / "cubelune.dat";
  const std::vector<unsigned char> damaged(7000, 0xAB);
  writeBytes(path, damaged.data(), damaged.size());

  Options o = defaultOptions();
  CaptureStdout();
  CaptureStderr();
  // The third argument is called for a file that could not be loaded. Its outcome comes back in
  // the result: movedTo holds the new place, whyDefaults the reason, and mayOverwrite tells a
  // later save whether the path is free.
  const OptionsLoadResult loaded = loadOptions(o, path, moveFileAside);
  GetCapturedStdout();
  const std::string err = GetCapturedStderr();
  EXPECT_FALSE(loaded.fileRead);
  EXPECT_EQ(loaded.whyDefaults, path.string() + " could not be loaded: its size is 7000 bytes, not 7284");
  EXPECT_EQ(loaded.movedTo, dir / "cubelune.dat.unreadable");
  EXPECT_EQ(defaultsNotice(loaded), "the game runs on default options: " + path.string() +
                                        " could not be loaded: its size is 7000 bytes, not 7284 (it was moved to " +
                                        (dir / "cubelune.dat.unreadable").string() + ")");
  EXPECT_NE(
      err.find("\nmoved the options file that could not be loaded to " + (dir / "cubelune.dat.unreadable").string()),
      std::string::npos)
      << err;
  EXPECT_EQ(readBytes(dir / "cubelune.dat.unreadable"), damaged);
  CaptureStdout();
  // Passing the load result makes the save depend on it. Here the damaged file has already gone to
  // its new name, so writing to the path destroys nothing.
  EXPECT_TRUE(saveOptions(o, path, saveFileSafely, loaded));  // saved anew
  GetCapturedStdout();
  EXPECT_EQ(readBytes(path), imageOf(o));

  // When it cannot be moved, the save is skipped, saying why, and the file stays as it was.
  writeBytes(path, damaged.data(), damaged.size());
  // A mover that reports failure without touching the file. Its reason has to turn up in brackets
  // in the message of the refused save below.
  const MoveAsideFn cannotMove = [](const std::filesystem::path&) {
    return MoveAsideOutcome{false, {}, "Read-only file system"};
  };
  CaptureStdout();
  CaptureStderr();
  const OptionsLoadResult stuck = loadOptions(o, path, cannotMove);
  EXPECT_FALSE(stuck.mayOverwrite);
  EXPECT_FALSE(saveOptions(o, path, saveFileSafely, stuck));
  GetCapturedStdout();
  // The captured text also holds what the load logged about the wrong size, so the save's message
  // is searched for and not compared with the whole.
  EXPECT_NE(GetCapturedStderr().find("\ncould NOT save options to " + path.string() + ": " + path.string() +
                                     " could not be loaded: its size is 7000 bytes, not 7284; it could not be "
                                     "moved aside (Read-only file system); the old file was kept"),
            std::string::npos);
  EXPECT_EQ(readBytes(path), damaged);

  // A folder in the file's place is neither read, moved nor replaced.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  CaptureStdout();
  CaptureStderr();
  // The real mover is passed, yet the folder must stay: being no regular file, it is refused
  // before any move, and the result forbids a save over it.
  const OptionsLoadResult folder = loadOptions(o, path, moveFileAside);
  GetCapturedStdout();
  EXPECT_NE(GetCapturedStderr().find("\ncould not open and load " + path.string() + ": it is not a regular file"),
            std::string::npos);
  EXPECT_FALSE(folder.mayOverwrite);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(LoadOptions, VersionSignatureRule) {
  TempFolder dir;
  const auto path = dir / "cubelune.dat";
  struct Case {
    float signature;
    bool reset;
  };
  // The cases close in on the accepted distance from the current signature 0.7: 0.21 is 0.49 away
  // and passes, 0.2 is 0.5 away and resets. On the upper side 1.0 passes and 1.3 resets. NaN
  // compares false with everything, so a plain "too far away" test would let it through; it has to
  // reset as well.
  const Case cases[] = {{1.0f, false}, {0.21f, false}, {1.3f, true},
                        {0.2f, true},  {-5.0f, true},  {std::numeric_limits<float>::quiet_NaN(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("signature " + std::to_string(c.signature));
    Options file = customised();
    file.versionSignature = c.signature;
    file.effectAmount = 55;  // presets would set 20
    writeBytes(path, &file, sizeof file);

    Options o = defaultOptions();
    CaptureStdout();
    CaptureStderr();
    loadOptions(o, path);
    GetCapturedStdout();
    const std::string err = GetCapturedStderr();
    // A reset because of the signature still counts as a file that was read, so the flag is 0
    // here, while a file of the wrong size leaves it at 1.
    EXPECT_EQ(o.usingDefaults, 0);
    EXPECT_FLOAT_EQ(o.gravity, 20.5f);  // the file's other contents stay loaded either way
    if (c.reset) {
      // The exact comparison also shows that no field was reported as out of range: the reset
      // message is all that is logged.
      EXPECT_EQ(err, "\nCubelune version differs from version signature in config file.\nresetting to default values.");
      EXPECT_EQ(o.effectAmount, 20);
      // The current signature is stored, so the next start does not reset again.
      EXPECT_FLOAT_EQ(o.versionSignature, 0.7f);
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(o.effectAmount, 55);
      // An accepted signature is kept as the file had it: 0.21 stays 0.21 and is not raised to
      // 0.7.
      EXPECT_FLOAT_EQ(o.versionSignature, c.signature);
    }
  }
}

// A file whose signature deviates is reset to the presets; the player's own settings are not lost with it: the file
// is moved aside first, byte for byte, like one that could not be loaded, and the start-up notice says where.
TEST(LoadOptions, ADeviatingSignatureKeepsTheFileAsideBeforeTheReset) {
  TempFolder dir;
  const auto path = dir / "cubelune.dat";
  Options file = customised();
  file.versionSignature = 1.3f;
  file.keyDelayMs = 333;
  writeBytes(path, &file, sizeof file);
  // Read before the load, because the load moves the file away from this path.
  const std::vector<unsigned char> original = readBytes(path);

  Options o = defaultOptions();
  CaptureStdout();
  CaptureStderr();
  const OptionsLoadResult loaded = loadOptions(o, path, moveFileAside);
  GetCapturedStdout();
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(o.keyDelayMs, 150);  // reset to the presets, as before
  const auto aside = dir / "cubelune.dat.unreadable";
  // This file has the right size and can be read, yet it gets the same new name and log message as
  // one that could not be loaded.
  EXPECT_EQ(loaded.movedTo, aside);
  EXPECT_EQ(readBytes(aside), original);
  EXPECT_NE(err.find("\nmoved the options file that could not be loaded to " + aside.string()), std::string::npos)
      << err;
  EXPECT_NE(defaultsNotice(loaded).find("its version signature 1.3 differs from 0.7"), std::string::npos)
      << defaultsNotice(loaded);
  // Saving is allowed since the player's own file is kept under the other name.
  EXPECT_TRUE(loaded.mayOverwrite);
}

TEST(LoadOptions, DamagedFileIsBroughtIntoRange) {
  TempFolder dir;
  const auto path = dir / "cubelune.dat";
  Options file = customised();
  file.players = 99;
  file.gameStyle = -1;
  file.colors = 200;
  file.widthIndex = 6;
  file.heightIndex = 1 << 30;
  file.guideLines = 3;
  file.logConsole = 3;
  file.effectAmount = 2000000000;
  file.sphereDetail = 0;
  file.gravity = -3.0f;  // pieces would rise without end
  file.animationSpeed = std::numeric_limits<float>::infinity();
  // NaN fails both "below the minimum" and "above the maximum", so a range check has to be written
  // such that NaN counts as outside.
  file.blockColors[4][1] = std::numeric_limits<float>::quiet_NaN();
  file.fuse = 7;
  file.colorPalette = 5;  // one past "high contrast"
  file.shapeCues = 2;
  file.fixedUiSize = 255;
  file.showFrameRate = 9;
  file.playerSettings[3].profile = 8;
  file.playerSettings[0].leftTimer.interval = std::numeric_limits<float>::quiet_NaN();
  // Filling the whole array leaves no terminating zero, and reading such a field as a C string
  // would run on into the fields behind it. The load has to put the default text back: an empty
  // name here, "Generic Software" for the audio device.
  std::memset(file.playerSettings[1].playerName, 'A', sizeof file.playerSettings[1].playerName);
  std::memset(file.audioDevice, 'B', sizeof file.audioDevice);
  writeBytes(path, &file, sizeof file);

  Options o = defaultOptions();
  CaptureStdout();
  CaptureStderr();
  loadOptions(o, path);
  GetCapturedStdout();
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(o.players, 1);
  EXPECT_EQ(o.gameStyle, 1);
  EXPECT_EQ(o.colors, 6);
  EXPECT_EQ(o.widthIndex, 1);
  EXPECT_EQ(o.heightIndex, 1);
  EXPECT_EQ(o.guideLines, 0);
  EXPECT_EQ(o.logConsole, 0);
  EXPECT_EQ(o.effectAmount, 20);
  EXPECT_EQ(o.sphereDetail, 20);
  EXPECT_FLOAT_EQ(o.gravity, 9.81f);
  EXPECT_FLOAT_EQ(o.animationSpeed, 15.0f);
  EXPECT_FLOAT_EQ(o.blockColors[4][1], 1.0f);
  EXPECT_EQ(o.fuse, 0);
  EXPECT_EQ(o.colorPalette, 0);
  EXPECT_EQ(o.shapeCues, 0);
  EXPECT_EQ(o.fixedUiSize, 0);
  EXPECT_EQ(o.showFrameRate, 0);
  // Repairs use the default of the player concerned: 7 for the fourth player, where the first one
  // would have 1.
  EXPECT_EQ(o.playerSettings[3].profile, 7);
  EXPECT_EQ(o.playerSettings[0].leftTimer.interval, 0.0f);
  EXPECT_EQ(std::string(o.playerSettings[1].playerName), "");
  EXPECT_EQ(std::string(o.audioDevice), "Generic Software");
  // Everything in range stays as the file had it.
  EXPECT_EQ(o.keyRepeatMs, 33);
  EXPECT_EQ(std::string(o.playerSettings[2].playerName), "Carla");
  // One line per repaired field.
  const std::string line = "\noptions: players out of range, reset to its default";
  EXPECT_NE(err.find(line), std::string::npos) << err;
  // Messages count players from 1, so playerSettings[1] is reported as player 2.
  EXPECT_NE(err.find("\noptions: player 2 playerName out of range"), std::string::npos) << err;
  // Each message starts with a line break, so counting line breaks counts messages. The 21 fields
  // damaged above must give exactly 21; a further damaged field needs this number raised too.
  std::size_t lines = 0;
  for (std::size_t i = err.find('\n'); i != std::string::npos; i = err.find('\n', i + 1)) ++lines;
  EXPECT_EQ(lines, 21u) << err;
}

TEST(SaveOptions, WritesTheExactImageAndLogs) {
  TempFolder dir;
  const auto path = dir / "cubelune.dat";
  writeBytes(path, "old", 3);
  Options o = customised();
  // Saving does not check ranges: this value has to reach the file unchanged. It is set back to 3
  // before the round trip, because the load would repair it and the two images would differ.
  o.playerSettings[0].profile = -123456;  // whatever the fields contain
  CaptureStdout();
  EXPECT_TRUE(saveOptions(o, path, saveFileSafely));
  EXPECT_EQ(GetCapturedStdout(), "\nsize of option:7284\noptions saved to " + path.string());
  EXPECT_EQ(readBytes(path), imageOf(o));
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // And a save/load round trip gives back the same record (usingDefaults aside).
  Options back = defaultOptions();
  o.playerSettings[0].profile = 3;
  CaptureStdout();
  saveOptions(o, path, saveFileSafely);
  loadOptions(back, path);
  GetCapturedStdout();
  // Changed after the save, to match what the load does to the flag in the record it fills.
  o.usingDefaults = 0;
  EXPECT_EQ(imageOf(back), imageOf(o));
}

TEST(SaveOptions, AFailedSaveSaysWhyAndKeepsTheOldFile) {
  TempFolder dir;
  const auto path = dir / "cubelune.dat";
  const Options old = customised();
  writeBytes(path, &old, sizeof old);
  Options changed = defaultOptions();
  changed.gravity = 1.0f;

  // This save function does nothing but report a failure, so the unchanged file checked below
  // shows that saveOptions does not write to the path by itself.
  const SaveFileFn failing = [](const std::filesystem::path&, std::string_view) {
    return SaveOutcome{false, false, "writing failed: No space left on device"};
  };
  CaptureStdout();
  CaptureStderr();
  EXPECT_FALSE(saveOptions(changed, path, failing));
  GetCapturedStdout();
  EXPECT_EQ(GetCapturedStderr(), "\ncould NOT save options to " + path.string() +
                                     ": writing failed: No space left on device; the old file was kept");
  EXPECT_EQ(readBytes(path), imageOf(old));

  // With the real save: a folder that does not exist, so there was no old file either.
  const auto nowhere = dir / "no" / "such" / "x.dat";
  CaptureStdout();
  CaptureStderr();
  EXPECT_FALSE(saveOptions(changed, nowhere, saveFileSafely));
  GetCapturedStdout();
  // The ending depends on whether a file was there: "the old file was kept" above, "no file was
  // written" here.
  EXPECT_EQ(GetCapturedStderr(), "\ncould NOT save options to " + nowhere.string() +
                                     ": cannot create a temporary file in \"" + nowhere.parent_path().string() +
                                     "\": No such file or directory; no file was written");
}

// ".dat" is appended and does not replace an extension, so "cubelune.exe" becomes
// "cubelune.exe.dat". With a second argument the folder comes from there, and just the file name
// is taken from the program path.
TEST(OptionsFile, PathIsProgramFilePlusDat) {
  EXPECT_EQ(optionsPathFor("/opt/game/cubelune").string(), "/opt/game/cubelune.dat");
  EXPECT_EQ(optionsPathFor("cubelune.exe").string(), "cubelune.exe.dat");
  EXPECT_EQ(optionsPathFor("/usr/bin/cubelune", "/home/u/.config/cubelune").string(),
            "/home/u/.config/cubelune/cubelune.dat");
}

}  // namespace
