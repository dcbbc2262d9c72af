#include "app/highscore_view.h"

#include "app/frame_layout.h"
#include "desktop/browser.h"
#include "desktop/local_time.h"
#include "fx/physics_dt.h"
#include "menu/glm_menu_system.h"
#include "menu/glm_painter_gl.h"
#include "os/save_file.h"
#include "s/log.h"
#include "score/replay_check.h"
#include "stored/options.h"

HighscoreView::HighscoreView(Options& options, const std::filesystem::path& folder, Glm_Menu_System& dialogs,
                             std::function<void()> showMenus, GameRunner& runner)
    : table(options, folder, saveFileSafely, moveFileAside),
      screen(table, options),
      online(onlineConfigFromEnvironment(), *this),
      _options(options),
      _dialogs(dialogs),
      _showMenus(std::move(showMenus)),
      _runner(runner),
      _watch(runner, options) {
  table.host = this;
  table.localTime = localTimeNow;
  screen.hasReplay = [this](const SCORE& row) { return table.replays.fileOf(row).has_value(); };
  screen.onWatch = [this](const SCORE& row) { watchReplay(row); };
}

HighscoreView::~HighscoreView() {
  _watch.stop();
  handOver();
}

void ReplayWatch::start(std::unique_ptr<ReplayReader> reader) {
  stop();
  _own = _options;
  _reader = std::move(reader);
  _next.reset();
  _recordedEnd = _finished = false;
  _due = _endShown = 0;
  _closingSteps = 0;
  _runner.startReplay(_reader->header());
}

void ReplayWatch::stop() {
  if (!_reader) return;
  _reader.reset();
  _next.reset();
  _options = _own;
}

bool ReplayWatch::step(float dt) {
  if (!_reader) return false;
  const float windowDt = physics_dt;
  _due += dt;
  for (int played = 0; played < kMaxStepsPerCall; ++played) {
    if (!_recordedEnd && !_next) {
      ReplayStep s;
      if (_reader->next(s))
        _next = std::move(s);
      else
        _recordedEnd = true;
    }
    // The closing animation after the recording runs on the fixed step, as the simulator plays it.
    const float need = _next ? _next->dt : 0.02f;
    if (_due < need) break;
    _due -= need;
    if (_next) {
      _runner.playStep(*_next);
      _next.reset();
    } else if (!_finished) {
      _runner.closingStep();
      // A recording always ends with its game; one that does not is ended after a minute of plain steps.
      _finished = gameFinished(_runner.session()) || ++_closingSteps > 3000;
    } else {
      _endShown += need;
    }
  }
  if (_due > 1.0f) _due = 1.0f;  // a long stall is not caught up all at once
  physics_dt = windowDt;           // the window's later stages step with the window's time
  return _endShown < kEndShownSeconds;
}

bool HighscoreView::watchReplay(const SCORE& row) {
  const std::optional<std::filesystem::path> file = table.replays.fileOf(row);
  if (!file) return false;
  const std::string name = file->filename().string();
  auto reader = std::make_unique<ReplayReader>();
  const std::string why = readReplayFile(*file, *reader);
  if (!why.empty()) {
    logError("\ncannot play the replay \"", file->string(), "\": ", why);
    showMessage("cannot play the replay\n\"" + name + "\":\n" + why);
    return false;
  }
  logInfo("\nwatching the replay ", file->string());
  _watchedName = name;
  _watchedRow = row;
  _endSaid = false;
  table.screenShown = false;
  _watch.start(std::move(reader));
  if (onWatchStart) onWatchStart();
  return true;
}

std::string HighscoreView::watchedLine() const { return replayLine(scoreName(_watchedRow), _watchedRow.score); }

void HighscoreView::stopWatching() {
  if (!_watch.active()) return;
  if (!_watch.ended()) logInfo("\nreplay ", _watchedName, " stopped");
  _watch.stop();
  if (onWatchEnd) onWatchEnd();
  screen.reopen();
}

void HighscoreView::addScore(const GameStatistics& stats, const Options& parameters) {
  handOver();  // one at a time
  _held = Held{stats, parameters, _seconds};
}

void HighscoreView::keepReplay(std::string bytes, const GameStatistics& stats) {
  if (_held) {
    _held->replay = std::move(bytes);
    return;
  }
  table.keepReplay(std::move(bytes), stats);
}

void HighscoreView::handOver() {
  if (!_held) return;
  Held h = std::move(*_held);
  _held.reset();
  table.addScore(h.stats, h.parameters);
  if (h.replay) table.keepReplay(std::move(*h.replay), h.stats);
}

bool HighscoreView::take_event(const MediaEvent& upwards) {
  if (watching()) {
    // Escape ends it; an end of the program ends it too, so that the player's options are what is saved.
    if (upwards.type == media_event::Quit) {
      stopWatching();
      return false;
    }
    if (upwards.type == media_event::KeyDown && upwards.key.keysym.sym == keys::Escape) stopWatching();
    return true;
  }
  MediaEvent e = upwards;
  _keyGate.observe(e, _seconds);
  // A key of the game that just ended is used up here, unseen by the name field.
  if (shown() && table.nameInputFocused && !_keyGate.admits(e, _seconds)) return true;
  const bool taken = screen.highscoreScreenEvent(e);
  if (taken && !shown() && onClosed) onClosed();
  return taken;
}

void HighscoreView::step(float dt) {
  _seconds += dt;
  if (watching()) {
    const bool goesOn = _watch.step(dt);
    if (_watch.ended() && !_endSaid) {
      _endSaid = true;
      const GameStatistics& st = _runner.session().arena.stats;
      logInfo("\nreplay ", _watchedName, " played to its end: score ", st.score, ", lines ", st.lines, ", pieces ",
              st.pieces);
    }
    if (!goesOn) stopWatching();
  }
  if (_held && _seconds - _held->since >= kGameOverSeconds) handOver();
  screen.step(dt);
  online.poll();
  reapBrowserOpeners();
}

void HighscoreView::draw(const FrameView&) const {
  if (!shown() || !_font) return;
  GlmGlPainter painter(*_font);  // the stage draws in 2D window pixels already
  screen.drawHighscoreScreen(painter);
}

bool HighscoreView::fingerprint(const FrameView&, Fingerprint& f) const {
  // A replay being watched moves as a game does.
  if (watching()) return false;
  f.add(shown() && _font);
  if (!shown() || !_font) return true;
  GlmGlPainter metrics(*_font);
  GlmFingerprintPainter print(metrics, f);
  screen.drawHighscoreScreen(print);
  return true;
}

bool HighscoreView::openHighscores() {
  screen.open();
  return true;
}

void HighscoreView::openNameInput(const std::string& name) {
  _keyGate.open(_seconds);
  screen.openNameInput(name);
  if (_showMenus) _showMenus();
}

void HighscoreView::offerUpload(const SCORE& score) {
  // The server checks the score by playing the game's replay; the copy sent carries none of the player's personal
  // fields.
  std::string replay;
  if (const auto file = table.replays.fileOf(score)) {
    std::string bytes;
    std::string problem = readReplayBytes(*file, bytes, kMaxUploadReplayBytes);
    if (problem.empty()) replay = blankedReplay(bytes, &problem);
    if (replay.empty()) logError("\nthe replay ", file->string(), " cannot go with the upload: ", problem);
  }
  online.offerUpload(score, _options.playerSettings[0], replay);
}

void HighscoreView::saveFailed(const std::string& message) { showMessage(message); }

void HighscoreView::askYesNo(const std::string& text, std::function<void()> yes) {
  _dialogs.message_box2(text, "yes", "no", [yes = std::move(yes)](const std::string&) {
    if (yes) yes();
  });
}

void HighscoreView::showMessage(const std::string& text) { _dialogs.message_box(text); }

void HighscoreView::openPage(const std::string& url) { openInBrowser(url); }
