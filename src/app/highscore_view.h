#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/participant.h"
#include "input/game_runner.h"
#include "menu/highscore_screen.h"
#include "menu/key_gate.h"
#include "rules/session.h"
#include "score/highscore.h"
#include "score/online_curl.h"
#include "stored/options.h"
#include "tile/game_statistics.h"

class Glm_Menu_System;

// A replay watched in the window: its header's options in force (the player's own come back at the end, and only
// they are ever saved), its game started, and its recorded steps played as the window's time goes, so that it runs
// at normal speed whatever the frame rate and reproduces the recorded game exactly. After the last recorded step,
// plain steps finish the closing animation; the end stays on screen a moment.
class ReplayWatch {
 public:
  ReplayWatch(GameRunner& runner, Options& options) : _runner(runner), _options(options) {}
  ~ReplayWatch() { stop(); }
  // Starts the replay `reader` holds (already opened and checked).
  void start(std::unique_ptr<ReplayReader> reader);
  bool active() const { return _reader != nullptr; }
  // One window step of `dt` seconds: the recorded steps that are due by now. False once the end has been shown.
  bool step(float dt);
  // Ends watching: the player's options come back.
  void stop();
  // The recorded steps are over and the game has finished (the end is being shown).
  bool ended() const { return _finished; }

  static constexpr float kEndShownSeconds = 3.0f;
  static constexpr int kMaxStepsPerCall = 50;  // a stalled window catches up at most this many steps at a time

 private:
  GameRunner& _runner;
  Options& _options;
  Options _own{};  // the player's options while the replay's are in force
  std::unique_ptr<ReplayReader> _reader;
  std::optional<ReplayStep> _next;  // read, not yet due
  bool _recordedEnd = false, _finished = false;
  float _due = 0;        // window time not yet played, seconds
  float _endShown = 0;   // seconds the finished game has shown
  int _closingSteps = 0; // plain steps after the recording
};
class glFont;
struct Options;

// The highscores in the running game: the table (handed every finished game by the session), its screen over the
// arena, and the online services (upload, version check, home page) with their questions in the window's message
// boxes. One per WORLD; it takes part in the frame as the highscore view:
//   events  EventStage::HighscoreView  every event while the screen shows
//   steps   StepStage::HighscoreView   the screen's pulse and cursor, the network transfers, finished browsers
//   draws   DrawStage::HighscoreView   over the start screens and the menu tree, under the dialogs
class HighscoreView : public Participant,
                      public HighscoreHost,
                      public OnlineUi,
                      public GameResultSink,
                      public ReplaySink {
 public:
  // `folder` holds "highscore.dat" and "highscore.html". `showMenus` brings the start menu back behind the screen
  // after a game, so that it is there when the screen closes.
  HighscoreView(Options& options, const std::filesystem::path& folder, Glm_Menu_System& dialogs,
                std::function<void()> showMenus, GameRunner& runner);
  // A result still held is handed over; the table saves once more (after the screen and the network have gone).
  ~HighscoreView() override;

  // The session's result sink: a finished game's result is held while "GAME OVER" shows, then goes to the table
  // (whose screen opens with it).
  static constexpr float kGameOverSeconds = 2.5f;
  void addScore(const GameStatistics& stats, const Options& parameters) override;
  bool holdingResult() const { return _held.has_value(); }
  // The runner's replay of the game just finished: it goes to the table with the result it belongs to (the table
  // keeps it beside that game's row).
  void keepReplay(std::string bytes, const GameStatistics& stats) override;

  // The font the screen is drawn with (the menus' built-in font).
  void setFont(glFont* font) { _font = font; }

  bool take_event(const MediaEvent& upwards) override;
  void step(float dt) override;
  void draw(const FrameView& view) const override;
  bool fingerprint(const FrameView& view, Fingerprint& f) const override;

  // The menu's "highscores": the list of the current game parameters.
  bool openHighscores();
  // The menu's "check for updates" and "visit homepage".
  void checkForUpdates() { online.checkForUpdates(); }
  void visitHomepage() { online.visitHomepage(); }
  // The screen shows, or a replay chosen on it is being watched (the menu that opened it stays away).
  bool shown() const { return table.screenShown || watching(); }
  // Called when the screen closes (the menu that opened it comes back).
  std::function<void()> onClosed;

  // "watch replay": the row's replay plays in the window over the arena with the head-up display; Escape (or its
  // end) brings the screen back. While it plays, this view takes every input event (the game hears only the
  // recording), and the window's game step stands aside (its step stage plays the replay instead).
  bool watchReplay(const SCORE& row);
  bool watching() const { return _watch.active(); }
  // The line over the watched replay: "REPLAY", the row's name and score (replayLine).
  std::string watchedLine() const;
  void stopWatching();
  // The window around it: make room for the watched game (the menus and start screens away, the camera placed),
  // and bring the start menu's demo back afterwards.
  std::function<void()> onWatchStart, onWatchEnd;

  // HighscoreHost.
  void openNameInput(const std::string& name) override;
  void offerUpload(const SCORE& score) override;
  void saveFailed(const std::string& message) override;
  // OnlineUi: the window's message boxes and the browser.
  void askYesNo(const std::string& text, std::function<void()> yes) override;
  void showMessage(const std::string& text) override;
  void openPage(const std::string& url) override;

  HIGHSCORE table;
  HighscoreScreen screen;
  OnlineServices online;

 private:
  Options& _options;
  Glm_Menu_System& _dialogs;
  std::function<void()> _showMenus;
  glFont* _font = nullptr;
  // The game's keys stay out of the name field that opens at its end.
  KeyGate _keyGate;
  float _seconds = 0;  // physics time, for the gate and the held result
  struct Held {
    GameStatistics stats;
    Options parameters;
    float since;
    std::optional<std::string> replay;
  };
  std::optional<Held> _held;
  void handOver();
  GameRunner& _runner;
  ReplayWatch _watch;
  std::string _watchedName;
  SCORE _watchedRow{};
  bool _endSaid = false;
};
