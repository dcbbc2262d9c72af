#include "app/highscore_view.h"

#include "desktop/browser.h"
#include "desktop/local_time.h"
#include "menu/glm_menu_system.h"
#include "menu/glm_painter_gl.h"
#include "os/save_file.h"
#include "stored/options.h"

HighscoreView::HighscoreView(Options& options, const std::filesystem::path& folder, Glm_Menu_System& dialogs,
                             std::function<void()> showMenus)
    : table(options, folder, saveFileSafely, moveFileAside),
      screen(table, options),
      online(onlineConfigFromEnvironment(), *this),
      _options(options),
      _dialogs(dialogs),
      _showMenus(std::move(showMenus)) {
  table.host = this;
  table.localTime = localTimeNow;
}

HighscoreView::~HighscoreView() { handOver(); }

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
  if (_held && _seconds - _held->since >= kGameOverSeconds) handOver();
  screen.step(dt);
  online.poll();
  reapBrowserOpeners();
}

void HighscoreView::draw(const FrameView& view) {
  screen.setArea(view.width, view.height);
  if (!shown() || !_font) return;
  GlmGlPainter painter(*_font);  // the stage draws in 2D window pixels already
  screen.drawHighscoreScreen(painter);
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

void HighscoreView::offerUpload(const SCORE& score) { online.offerUpload(score, _options.playerSettings[0]); }

void HighscoreView::askYesNo(const std::string& text, std::function<void()> yes) {
  _dialogs.message_box2(text, "yes", "no", [yes = std::move(yes)](const std::string&) {
    if (yes) yes();
  });
}

void HighscoreView::showMessage(const std::string& text) { _dialogs.message_box(text); }

void HighscoreView::openPage(const std::string& url) { openInBrowser(url); }
