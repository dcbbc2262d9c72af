/*
 * Builds and runs three FLTK windows over one Options record: the tabbed options window, the
 * on-screen keyboard and the presets window. The constructor creates the widgets;
 * fillOptionsDialog copies the record into them before the options window is shown, and from then
 * on that window's callbacks write changes straight back, so there is no separate apply step. A
 * change that needs a restart is marked and waits for "ok" or "later". Work outside the dialog,
 * such as opening the audio device, goes through functions in _services, which are tested before
 * use because they may be unset.
 */
#include "settings/options_dialog_fltk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "s/log.h"
#include "settings/fltk_widgets_fltk.h"
#include "stored/control_profile.h"
#include "stored/game_action.h"
#include "stored/input_event.h"
#include "stored/options.h"
#include "stored/palettes.h"

namespace {

constexpr int kLabelSize = 12;

// A framed group whose title sits inside its top-left corner.
Fl_Group* frame(int x, int y, int w, int h, const char* label) {
  // A new Fl_Group becomes the current group, and widgets created after it become its children.
  // The caller must therefore close the frame with Fl_Group::current()->end() once its contents
  // are made, or the next frame would nest inside it.
  auto* g = new Fl_Group(x, y, w, h, label);
  g->box(FL_ENGRAVED_FRAME);
  g->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  g->labelfont(FL_HELVETICA_BOLD);
  g->labelsize(kLabelSize);
  return g;
}

// FLTK keeps the label and tooltip pointers without copying, so both must outlive the widget;
// string literals do.
Fl_Check_Button* check(int x, int y, int w, const char* label, const char* tip = nullptr) {
  auto* c = new Fl_Check_Button(x, y, w, 22, label);
  c->labelsize(kLabelSize);
  if (tip) c->tooltip(tip);
  return c;
}

Fl_Round_Button* radio(int x, int y, int w, const char* label, const char* tip = nullptr) {
  auto* r = new Fl_Round_Button(x, y, w, 22, label);
  // A click on a radio button switches off the other radio buttons of the same parent group, so
  // each set of choices needs a frame of its own.
  r->type(FL_RADIO_BUTTON);
  r->labelsize(kLabelSize);
  if (tip) r->tooltip(tip);
  return r;
}

// A horizontal value slider with its label to the left.
Fl_Value_Slider* slider(int x, int y, int w, const char* label, double lo, double hi, double step,
                        const char* tip = nullptr) {
  auto* s = new Fl_Value_Slider(x, y, w, 22, label);
  s->type(FL_HOR_NICE_SLIDER);
  // The label is drawn outside the widget, so x has to leave room for it on the left.
  s->align(FL_ALIGN_LEFT);
  s->labelsize(kLabelSize);
  s->textsize(kLabelSize);
  // FLTK applies the bounds to dragging, not to value(): a stored number outside them is shown as
  // it is and stays in the record until the slider is moved.
  s->bounds(lo, hi);
  s->step(step);
  if (tip) s->tooltip(tip);
  return s;
}

Fl_Help_View* helpView(int x, int y, int w, int h, const char* label) {
  auto* v = new Fl_Help_View(x, y, w, h, label);
  // The label sits above the view, so the caller leaves a line's height free over y.
  v->align(FL_ALIGN_TOP_LEFT);
  v->labelsize(kLabelSize);
  v->textsize(kLabelSize);
  return v;
}

// Menu items are given literally: a slash in a device name must not open a submenu.
std::string menuLiteral(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The backslash is FLTK's escape character in menu texts and needs escaping itself. "a/b"
    // becomes "a\/b", which the menu shows as "a/b" again.
    if (c == '/' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The cast is unchecked: w must be a button type such as Fl_Check_Button.
void setFlag(std::uint8_t& flag, Fl_Widget* w) { flag = static_cast<Fl_Button*>(w)->value() ? 1 : 0; }

Fl_Color colorOf(const float (&rgba)[4]) {
  // Clamping comes first because a value outside 0..255 would not fit the byte. Rounding takes 0.5
  // to 128, where plain truncation would give 127. The fourth component is not used.
  auto c = [](float v) { return static_cast<uchar>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return fl_rgb_color(c(rgba[0]), c(rgba[1]), c(rgba[2]));
}

const char* const kHogCpuTip =
    "if switched on, the program runs a maximum possible frames per second. all cpu time is taken. \\n this gives "
    "smoother animations under windows, but if you are running under linux or go mobile, it is better to release "
    "some cpu cycles to save battery and not get punished by the scheduler.";
const char* const kGrowingTextTip =
    "menus, the head-up display, the statistics panel and the highscores grow with windows taller than 720 lines. "
    "unchecked, they keep their pixel sizes.";
const char* const kFrameRateTip =
    "the window title shows the frames drawn per second, the physics steps per frame and the billboards, renewed "
    "every second.";
const char* const kShapeCuesTip =
    "a small symbol per colour on every block, in the queue and on the landing marker, so that no two colours look "
    "the same.";
const char* const kRecordCodecTip =
    "F12 records the window into output0.avi, output1.avi, ... in the working folder. On: Motion JPEG, which every "
    "common player reads (about 2 MB a second). Off: uncompressed frames, exact but about 50 MB a second.";
const char* const kLogConsoleTip =
    "the program's messages over the game. while loading: until the first game has run a few seconds, later only "
    "for a moment when something goes wrong. always: every message, fading after half a minute. off: never (the "
    "terminal still gets them).";
const char* const kShortcutTip =
    "if checked, each time cubelune is started, a shortcut on the desktop is created for your convenience. if this "
    "annoyes you, just switch this off.";
const char* const kFixedStepTip =
    "if checked, physics is run with a fixed frame rate of 50Hz. this is good in most cases. but if you have a "
    "powerful system that can run easily >100 frames per second, uncheck this, so that physics can close up to the "
    "frame rate. this might reduce lag.";
const char* const kAnimationTip =
    "determines how smooth rotations and movements of the playtile are performed. high values gives rapid, nearly "
    "step like movements. go high for fast paced gameplay.";
const char* const kKeyDelayTip =
    "delay in milliseconds, before the hold down key auto repeats with \"key-repeat\" speed.";
const char* const kKeyRepeatTip =
    "if a key is held down, it will repeat (after the initial delay) with the specified speed in ms.";
const char* const kGravityTip =
    "adjusts the global gravity. gravity influences the block falling speed. crank up for faster gameplay.";
const char* const kClearTimeTip =
    "time in seconds before a deleted line, square or color stride disappears. set to zero for no line kill "
    "blinking etc. and to maximise gameplay speed.";
const char* const kInstantlyTip =
    "if you press rotate or left / right, the piece will immediatly move. choose this if you go for speed.";
const char* const kSmoothTip = "piece rotates smoothly and glides left / right. good for better visual perception.";

}  // namespace

// Creates the widgets without loading the record's values into them; that is left to
// fillOptionsDialog, so it has to run before the options window is shown. The display is checked
// later, in the two show methods.
OptionsDialog::OptionsDialog(Options& options) : _options(options) {
  buildOptionsWindow();
  buildKeyboard();
  buildPresets();
}

OptionsDialog::~OptionsDialog() {
  // Deleting an Fl_Window deletes the widgets inside it, so the other pointers in w must not be
  // deleted. The stored callbacks are members and go after this body, once no widget points at
  // them.
  delete w.options;
  delete w.keyboard;
  delete w.presetsWindow;
}

void OptionsDialog::on(Fl_Widget* widget, std::function<void()> action) {
  // FLTK takes a plain function pointer and one void pointer. Each std::function lives in its own
  // heap block, so its address stays valid when the vector grows; storing them by value would
  // leave earlier widgets with dangling pointers.
  _callbacks.push_back(std::make_unique<std::function<void()>>(std::move(action)));
  widget->callback([](Fl_Widget*, void* data) { (*static_cast<std::function<void()>*>(data))(); },
                   _callbacks.back().get());
}

// The tabs and buttons are created in drawing order, each becoming a child of the group that is
// open at that moment.
void OptionsDialog::buildOptionsWindow() {
  w.options = new Fl_Window(600, 440, "Options");
  w.tabs = new Fl_Tabs(0, 0, 600, 400);
  w.tabs->labelsize(kLabelSize);
  buildGeneral();
  buildControls();
  buildGraphics();
  buildAudio();
  buildColors();
  buildCredits();
  // Closes the tabs first, so that the three buttons below belong to the window and stay visible
  // on every page.
  w.tabs->end();
  w.ok = new Fl_Button(330, 408, 80, 25, "ok");
  w.later = new Fl_Button(420, 408, 80, 25, "later");
  w.presets = new Fl_Button(510, 408, 80, 25, "(p)resets");
  w.later->hide();
  on(w.ok, [this] {
    w.options->hide();
    // By now the record already holds all changes; this decides whether the program restarts for
    // them. The two lines after it undo what markRestartNeeded did to the buttons.
    if (confirmOptions(state)) requestRestart();
    w.ok->label("ok");
    w.later->hide();
  });
  on(w.later, [this] {
    w.options->hide();
    // Clears the flag, so that a later "ok" without a new change does not restart.
    postponeOptions(state);
    w.ok->label("ok");
    w.later->hide();
  });
  on(w.presets, [this] {
    // The first start shows the same window under another title, so the title is set at each
    // opening.
    w.presetsWindow->label("(p)resets:");
    w.presetsWindow->show();
  });
  w.options->end();
}

// Each frame is closed before its callbacks are attached, and the page itself at the end. The
// callbacks write to the record at once.
void OptionsDialog::buildGeneral() {
  w.general = new Fl_Group(0, 25, 600, 375, "General");
  w.general->labelsize(kLabelSize);
  Options& o = _options;

  frame(10, 35, 280, 70, "audio effects:");
  w.playMusic = check(20, 53, 260, "play music");
  w.playSoundEffects = check(20, 76, 260, "play sound effects");
  Fl_Group::current()->end();
  on(w.playMusic, [this, &o] { setFlag(o.playMusic, w.playMusic); });
  on(w.playSoundEffects, [this, &o] { setFlag(o.playSoundEffects, w.playSoundEffects); });

  frame(10, 112, 280, 95, "guide lines:");
  w.guideLines[0] = radio(20, 130, 260, "no guide line");
  w.guideLines[1] = radio(20, 153, 260, "one guide line");
  w.guideLines[2] = radio(20, 176, 260, "grid");
  Fl_Group::current()->end();
  // The button's index is the stored value: 0 for none, 1 for one line, 2 for the grid. i is
  // captured by value because the loop variable is gone when the click comes.
  for (int i = 0; i < 3; ++i) on(w.guideLines[i], [&o, i] { o.guideLines = i; });

  frame(10, 214, 280, 110, "visuals:");
  w.billboards = check(20, 232, 260, "billboards", "(explosions, glows etc)");
  // A bevel above half the block would leave no face; the options file accepts up to 0.5.
  w.blockBevel = slider(20, 272, 260, "block bevelation:", 0.0, 0.5, 0.01);
  w.blockBevel->align(FL_ALIGN_TOP_LEFT);
  w.texture = check(20, 298, 260, "texture");
  Fl_Group::current()->end();
  on(w.billboards, [this, &o] { setFlag(o.billboards, w.billboards); });
  on(w.blockBevel, [this, &o] { o.blockBevel = static_cast<float>(w.blockBevel->value()); });
  on(w.texture, [this, &o] { setFlag(o.textureBlocks, w.texture); });

  frame(10, 331, 280, 55, "piece movements:");
  w.instantly = radio(20, 352, 120, "instantly", kInstantlyTip);
  w.smooth = radio(150, 352, 120, "smooth", kSmoothTip);
  Fl_Group::current()->end();
  // Switching off the other radio button runs no callback, so each handler writes its own fixed
  // value.
  on(w.instantly, [&o] { o.smoothMovement = 0; });
  on(w.smooth, [&o] { o.smoothMovement = 1; });

  frame(300, 35, 290, 70, "system settings:");
  w.hogCpu = check(310, 53, 270, "hog CPU (max fps)", kHogCpuTip);
  w.createShortcut = check(310, 76, 270, "(re)create shortcut", kShortcutTip);
  Fl_Group::current()->end();
  on(w.hogCpu, [this, &o] { setFlag(o.hogCpu, w.hogCpu); });
  on(w.createShortcut, [this, &o] { setFlag(o.createShortcut, w.createShortcut); });

  frame(300, 112, 290, 200, "advanced options:");
  w.fixedTimeStep = check(310, 130, 270, "fixed time step", kFixedStepTip);
  // The frame starts at 300 and the sliders at 440, which leaves 140 pixels for the longest label.
  w.animationSpeed = slider(440, 160, 140, "animation speed", 1, 40, 1, kAnimationTip);
  w.keyDelay = slider(440, 190, 140, "keyboard delay [ms]", 1, 200, 1, kKeyDelayTip);
  w.keyRepeat = slider(440, 220, 140, "keyboard repeat [ms]", 1, 200, 1, kKeyRepeatTip);
  w.gravity = slider(440, 250, 140, "gravity", 1, 60, 0.1, kGravityTip);
  w.clearTime = slider(440, 280, 140, "clear time", 0, 2, 0.05, kClearTimeTip);
  Fl_Group::current()->end();
  on(w.fixedTimeStep, [this, &o] { setFlag(o.fixedTimeStep, w.fixedTimeStep); });
  on(w.animationSpeed, [this, &o] { o.animationSpeed = static_cast<float>(w.animationSpeed->value()); });
  // The slider works in doubles; rounding keeps a 49.9999 from being stored as 49.
  on(w.keyDelay, [this, &o] { o.keyDelayMs = static_cast<std::int32_t>(std::lround(w.keyDelay->value())); });
  on(w.keyRepeat, [this, &o] { o.keyRepeatMs = static_cast<std::int32_t>(std::lround(w.keyRepeat->value())); });
  on(w.gravity, [this, &o] { o.gravity = static_cast<float>(w.gravity->value()); });
  on(w.clearTime, [this, &o] { o.clearTime = static_cast<float>(w.clearTime->value()); });

  w.general->end();
}

// One set of widgets serves all players: the callbacks look up state.player when they run, and
// refreshPlayerPage reloads the fields when it changes.
void OptionsDialog::buildControls() {
  w.controls = new Fl_Group(0, 25, 600, 375, "Player controls");
  w.controls->labelsize(kLabelSize);
  auto choice = [](int y, const char* label) {
    auto* c = new Fl_Choice(110, y, 180, 22, label);
    c->labelsize(kLabelSize);
    c->textsize(kLabelSize);
    return c;
  };
  auto input = [](int y, const char* label, int fieldSize) {
    auto* i = new Fl_Input(110, y, 180, 22, label);
    i->labelsize(kLabelSize);
    i->textsize(kLabelSize);
    // fieldSize is the whole array in the record; one place is kept for the closing zero byte.
    i->maximum_size(fieldSize - 1);
    // The callback runs on each edit, not when the field is left. Switching players reloads the
    // fields from the record, so an edit not yet stored would be lost.
    i->when(FL_WHEN_CHANGED);
    return i;
  };
  // Used for the sizes of its arrays; the fields have the same size for every player.
  PlayerSettings& p0 = _options.playerSettings[0];
  w.player = choice(35, "select player:");
  for (const char* item : {"Player 1", "Player 2", "Player 3", "Player 4"}) w.player->add(item, 0, nullptr);
  // The item's position is stored as the device number, with 0 for the keyboard, so the order of
  // these items must not change.
  w.device = choice(62, "device:");
  for (const char* item : {"keyboard", "Joystick 1", "Joystick 2", "Joystick 3", "Joystick 4", "Joystick 5"})
    w.device->add(item, 0, nullptr);
  w.profile = choice(89, "profile:");
  // The position is passed to chooseProfile as the profile number. Without menuLiteral, a slash in
  // a text would open a submenu and shift the positions.
  for (int i = 0; i < 8; ++i) w.profile->add(menuLiteral(controlProfileDialogItem(i)).c_str(), 0, nullptr);
  w.name = input(116, "name:", sizeof p0.playerName);
  w.website = input(143, "website:", sizeof p0.playerWebsite);
  w.email = input(170, "email:", sizeof p0.playerEmail);
  w.picture = input(197, "picture:", sizeof p0.playerPicture);
  w.greets = new Fl_Multiline_Input(110, 224, 180, 50, "greets:");
  w.greets->labelsize(kLabelSize);
  w.greets->textsize(kLabelSize);
  w.greets->maximum_size(static_cast<int>(sizeof p0.playerGreets) - 1);
  w.greets->when(FL_WHEN_CHANGED);
  w.joystickInfo = helpView(10, 298, 280, 68, "joystick hardware info:");
  auto* plug = new Fl_Box(10, 372, 185, 22, "plugin joysticks and");
  plug->labelsize(kLabelSize);
  plug->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
  w.refresh = new Fl_Button(200, 372, 90, 22, "refresh");
  w.refresh->labelsize(kLabelSize);

  on(w.player, [this] { showPlayer(w.player->value()); });
  // value() is -1 while nothing is selected; that is stored as 0, the keyboard.
  on(w.device, [this] { _options.playerSettings[state.player].device = std::max(0, w.device->value()); });
  on(w.profile, [this] {
    chooseProfile(_options, state, w.profile->value());
    // Item 0 changes nothing. Any other profile has been written into the record, so the page has
    // to be read again to show it.
    if (w.profile->value() > 0) refreshPlayerPage();
  });
  on(w.name, [this] { copyTextField(_options.playerSettings[state.player].playerName, w.name->value()); });
  on(w.website, [this] { copyTextField(_options.playerSettings[state.player].playerWebsite, w.website->value()); });
  on(w.email, [this] { copyTextField(_options.playerSettings[state.player].playerEmail, w.email->value()); });
  on(w.picture, [this] { copyTextField(_options.playerSettings[state.player].playerPicture, w.picture->value()); });
  on(w.greets, [this] { copyTextField(_options.playerSettings[state.player].playerGreets, w.greets->value()); });
  on(w.refresh, [this] {
    // The help view copies the text, so the temporary string may go at the end of the statement.
    if (_services.joystickHtml) w.joystickInfo->value(_services.joystickHtml().c_str());
  });

  for (int a = 0; a < kGameActionCount; ++a) {
    // Rows are 22 pixels apart and 20 high: action 0 is at 32, action 5 at 142.
    const int y = 32 + a * 22;
    auto* label = new Fl_Box(300, y, 120, 20, gameActionLabel(a));
    label->labelsize(kLabelSize);
    label->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    w.bindings[a] = new Fl_Button(425, y, 165, 20);
    w.bindings[a]->labelsize(kLabelSize);
    on(w.bindings[a], [this, a] {
      // Marks this action as the waiting one. The keyboard window then ends the wait through a key
      // or by being closed.
      const std::string prompt = beginKeyAssignment(_options, state, a);
      // copy_label, because prompt is a local string and label would keep a pointer to it.
      w.keyboard->copy_label(prompt.c_str());
      w.keyboard->show();
    });
  }
  w.controls->end();
}

// The menus here are filled once from the tables of options_dialog.cpp; the current values and the
// display's modes are loaded by fillOptionsDialog.
void OptionsDialog::buildGraphics() {
  w.graphics = new Fl_Group(0, 25, 600, 375, "Graphics");
  w.graphics->labelsize(kLabelSize);
  frame(10, 35, 580, 355, "screen resolution settings:");
  w.fullscreen = check(20, 55, 200, "fullscreen");
  w.recordMotionJpeg = check(310, 55, 270, "F12 videos as Motion JPEG", kRecordCodecTip);
  w.growingText = check(310, 168, 270, "menus and texts grow with the window", kGrowingTextTip);
  w.showFrameRate = check(20, 168, 200, "show frame rate", kFrameRateTip);
  w.customWidth = new Fl_Input_Choice(170, 85, 80, 22, "custom (choose/edit):");
  w.customHeight = new Fl_Input_Choice(275, 85, 80, 22, "x");
  for (Fl_Input_Choice* c : {w.customWidth, w.customHeight}) {
    c->labelsize(kLabelSize);
    c->textsize(kLabelSize);
  }
  // FLTK replaces an item whose text is already in the menu, so a repeated entry appears once.
  for (const char* item : customWidthItems()) w.customWidth->menubutton()->add(item, 0, nullptr);
  for (const char* item : customHeightItems()) w.customHeight->menubutton()->add(item, 0, nullptr);
  w.standardResolution = new Fl_Choice(170, 115, 220, 22, "standard resolutions:");
  w.standardResolution->labelsize(kLabelSize);
  w.standardResolution->textsize(kLabelSize);
  // The item's position is used as an index into standardResolutions(), so the labels there must
  // differ and contain no unescaped slash.
  for (const StandardResolution& r : standardResolutions()) w.standardResolution->add(r.label, 0, nullptr);
  w.selectedResolution = new Fl_Output(170, 145, 120, 22, "selected resolution:");
  w.selectedResolution->labelsize(kLabelSize);
  w.selectedResolution->textsize(kLabelSize);
  w.logConsole = new Fl_Choice(460, 145, 120, 22, "log console:");
  w.logConsole->labelsize(kLabelSize);
  w.logConsole->textsize(kLabelSize);
  w.logConsole->tooltip(kLogConsoleTip);
  for (const char* item : {"while loading", "always", "off"}) w.logConsole->add(item, 0, nullptr);
  w.hardwareModes = helpView(20, 195, 560, 185, "hardware modes:");
  Fl_Group::current()->end();

  on(w.fullscreen, [this] {
    setFlag(_options.fullscreen, w.fullscreen);
    // Besides the size, this is the page's other setting that waits for a restart.
    markRestartNeeded();
  });
  on(w.recordMotionJpeg, [this] { setFlag(_options.recordMotionJpeg, w.recordMotionJpeg); });
  on(w.logConsole,
     [this] { _options.logConsole = static_cast<std::uint8_t>(std::clamp(w.logConsole->value(), 0, 2)); });
  // The record stores the opposite of the box: ticked gives fixedUiSize 0, unticked gives 1.
  on(w.growingText, [this] { _options.fixedUiSize = w.growingText->value() ? 0 : 1; });
  on(w.showFrameRate, [this] { setFlag(_options.showFrameRate, w.showFrameRate); });
  auto custom = [this] {
    // Both fields are read whichever one changed, so a new width keeps the height beside it. An
    // empty field counts as 0, automatic.
    applyResolution(resolutionFromText(w.customWidth->value()), resolutionFromText(w.customHeight->value()));
  };
  on(w.customWidth, custom);
  on(w.customHeight, custom);
  on(w.standardResolution, [this] {
    const int i = w.standardResolution->value();
    // Without a selection the index is -1, which must not reach the table.
    if (i < 0 || i >= static_cast<int>(standardResolutions().size())) return;
    applyResolution(standardResolutions()[i].width, standardResolutions()[i].height);
    // Setting value() from code runs no callback, so these two lines do not start another change.
    // They read the record after applyResolution has stored the clamped size.
    w.customWidth->value(std::to_string(_options.windowWidth).c_str());
    w.customHeight->value(std::to_string(_options.windowHeight).c_str());
  });
  w.graphics->end();
}

void OptionsDialog::buildAudio() {
  w.audio = new Fl_Group(0, 25, 600, 375, "Audio");
  w.audio->labelsize(kLabelSize);
  // The view stays empty until fillOptionsDialog puts the tip and the device list into it.
  w.audioInfo = helpView(10, 55, 580, 220, "hardware modes:");
  w.audioDevice = new Fl_Input_Choice(170, 295, 300, 22, "choose audio device:");
  w.audioDevice->labelsize(kLabelSize);
  w.audioDevice->textsize(kLabelSize);
  // Re-opening the device reloads every sound: typing takes effect on Enter or when the field is left, a menu item
  // at once.
  w.audioDevice->when(FL_WHEN_RELEASE);
  w.audioDevice->input()->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
  on(w.audioDevice, [this] {
    // value() is tested for null because a std::string cannot be built from a null pointer.
    const std::string device = w.audioDevice->value() ? w.audioDevice->value() : "";
    copyTextField(_options.audioDevice, device.c_str());
    // The service receives the name as typed, not the copy in the record's fixed-size field.
    if (_services.initAudio) _services.initAudio(device);
  });
  w.audio->end();
}

void OptionsDialog::buildColors() {
  w.colors = new Fl_Group(0, 25, 600, 375, "Colors");
  w.colors->labelsize(kLabelSize);
  for (const ColorButton& c : colorButtons()) {
    auto* b = new Fl_Button(10 + c.x, 25 + c.y, c.w, c.h);
    if (c.label) b->label(c.label);
    b->labelsize(kLabelSize);
    b->labelfont(FL_HELVETICA_BOLD);
    // The slot is copied so that the callback holds a plain number.
    const int slot = c.slot;
    on(b, [this, slot] { selectColorSlot(slot); });
    // Must keep the order of colorButtons(), because recolorButtons pairs both lists by index.
    w.colorButtons.push_back(b);
  }
  w.colorChooser = new Fl_Color_Chooser(320, 60, 260, 200, "colour:");
  w.colorChooser->labelsize(kLabelSize);
  w.colorChooser->align(FL_ALIGN_TOP_LEFT);
  on(w.colorChooser, [this] {
    // A reference into the record, so the colour is changed in place while the chooser is dragged.
    // The fourth component keeps its value.
    float(&c)[4] = _options.blockColors[w.colorSlot];
    c[0] = static_cast<float>(w.colorChooser->r());
    c[1] = static_cast<float>(w.colorChooser->g());
    c[2] = static_cast<float>(w.colorChooser->b());
    recolorButtons();
  });
  w.resetColors = new Fl_Button(320, 280, 80, 25, "reset");
  w.resetColors->labelsize(kLabelSize);
  on(w.resetColors, [this] {
    setDefaultBlockColors(_options);
    // The chooser would still show the old colour, so it is loaded again from the slot just reset.
    selectColorSlot(w.colorSlot);
    recolorButtons();
  });
  // A palette replaces the piece colours in the game while it is chosen; the colours edited here stay stored.
  w.palette = new Fl_Choice(380, 320, 200, 22, "palette:");
  w.palette->labelsize(kLabelSize);
  w.palette->textsize(kLabelSize);
  for (int i = 0; i < kPaletteCount; ++i) w.palette->add(paletteName(i), 0, nullptr);
  on(w.palette, [this] {
    const int i = w.palette->value();
    // Leaves the stored palette alone when nothing is selected and value() is -1.
    if (i >= 0 && i < kPaletteCount) _options.colorPalette = static_cast<std::uint8_t>(i);
  });
  w.shapeCues = check(320, 352, 260, "shape cues", kShapeCuesTip);
  on(w.shapeCues, [this] { setFlag(_options.shapeCues, w.shapeCues); });
  w.colors->end();
}

// An empty frame for the credits; fillOptionsDialog supplies the text.
void OptionsDialog::buildCredits() {
  w.credits = new Fl_Group(0, 25, 600, 375, "Credits");
  w.credits->labelsize(kLabelSize);
  w.creditsView = helpView(10, 55, 580, 335, "credits");
  w.credits->end();
}

void OptionsDialog::buildKeyboard() {
  w.keyboard = new Fl_Window(799, 231, "select key for ");
  auto* caption = new Fl_Box(20, 4, 200, 26, "IBM model M");
  caption->labelfont(FL_HELVETICA_BOLD_ITALIC);
  caption->labelsize(16);
  caption->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  w.layout = new Fl_Choice(680, 6, 99, 22, "layout:");
  w.layout->labelsize(kLabelSize);
  w.layout->textsize(kLabelSize);
  w.layout->add("american", 0, nullptr);
  w.layout->add("german", 0, nullptr);
  // Has to match the labels the keys are created with below, which are the American ones.
  w.layout->value(0);
  on(w.layout, [this] { relabelKeys(); });
  for (const KeyboardKey& k : keyboardKeys()) {
    Fl_Widget* key = nullptr;
    // A negative code must not become a button: cast to unsigned it would be stored as a huge key
    // code.
    if (k.code >= 0) {
      auto* b = new Fl_Button(k.x, k.y, k.w, k.h, k.label);
      const auto code = static_cast<std::uint32_t>(k.code);
      on(b, [this, code] {
        // False means that no binding is waiting; the window then stays open and the page is left
        // as it is.
        if (!finishKeyAssignment(_options, state, code)) return;
        w.keyboard->hide();
        // Shows the new key's name on the binding button.
        refreshPlayerPage();
      });
      key = b;
    } else {
      // Drawn only: the keys the game cannot tell apart from others, or cannot bind.
      key = new Fl_Box(FL_UP_BOX, k.x, k.y, k.w, k.h, k.label);
      key->labelcolor(FL_DARK3);
    }
    // A long label on a narrow key (the keypad's "return") takes a smaller font rather than being cut.
    key->labelsize(std::strlen(k.label) * 6 > static_cast<std::size_t>(k.w) ? 8 : 10);
    if (k.tip) key->tooltip(k.tip);
    // Drawn-only keys go in as well, because relabelKeys matches this list with keyboardKeys() by
    // index.
    w.keys.push_back(key);
  }
  w.keyboard->end();
  // Closed without a key: the binding keeps its previous key.
  on(w.keyboard, [this] {
    state.assignAction = -1;
    w.keyboard->hide();
  });
}

void OptionsDialog::buildPresets() {
  w.presetsWindow = new Fl_Window(240, 202, "Select Presets:");
  frame(5, 2, 230, 64, "Player Style:");
  w.playerStyle[0] = radio(15, 18, 215, "casual gamer, beginner");
  w.playerStyle[1] = radio(15, 40, 215, "expert gamer");
  Fl_Group::current()->end();
  frame(5, 68, 230, 108, "Computer speed:");
  // Drawn from fast to slow but indexed from slow to fast, because the index is the value that
  // applyPresets receives.
  w.computerSpeed[3] = radio(15, 84, 215, "high end (>2GHz, GPU)");
  w.computerSpeed[2] = radio(15, 105, 215, "fast (1GHz, decent 3D card)");
  w.computerSpeed[1] = radio(15, 126, 215, "medium (older 3D card)");
  w.computerSpeed[0] = radio(15, 147, 215, "slow (no 3D card)");
  Fl_Group::current()->end();
  w.presetsOk = new Fl_Button(40, 178, 80, 22, "OK");
  w.presetsCancel = new Fl_Button(130, 178, 80, 22, "cancel");
  w.presetsOk->labelsize(kLabelSize);
  w.presetsCancel->labelsize(kLabelSize);
  // setonly also switches off the other buttons of the frame, which value() would not do. The
  // starting state must lie in 0..1 for the style and 0..3 for the speed.
  w.playerStyle[state.presetPlayerStyle]->setonly();
  w.computerSpeed[state.presetComputerSpeed]->setonly();
  // A click here changes the dialog's state and not the record; the record follows in
  // presetsAccepted.
  for (int i = 0; i < 2; ++i) on(w.playerStyle[i], [this, i] { state.presetPlayerStyle = i; });
  for (int i = 0; i < 4; ++i) on(w.computerSpeed[i], [this, i] { state.presetComputerSpeed = i; });
  on(w.presetsOk, [this] { presetsAccepted(); });
  // The record stays untouched, while the chosen radio buttons remain as they are for the next
  // opening.
  on(w.presetsCancel, [this] { w.presetsWindow->hide(); });
  w.presetsWindow->end();
}

void OptionsDialog::presetsAccepted() {
  w.presetsWindow->hide();
  // Sets _restartAsked, which ends the loop of showFirstStartDialog. The loop tests it after this
  // callback has returned, when the presets are already in the record.
  requestRestart();
  applyPresets(_options, state.presetPlayerStyle, state.presetComputerSpeed);
  // An open options window would otherwise go on showing the values from before the presets.
  if (w.options->shown()) fillOptionsDialog();
  // Handles pending window events now, so the closed window can leave the screen without waiting
  // for the next turn.
  Fl::check();
}

void OptionsDialog::requestRestart() {
  // Set even without a service, so that the first-start loop ends in either case.
  _restartAsked = true;
  if (_services.requestRestart) _services.requestRestart();
}

// Repeated calls have no further effect. The buttons keep this look until "ok" or "later" restores
// them.
void OptionsDialog::markRestartNeeded() {
  state.restartNeeded = true;
  w.later->show();
  w.ok->label("restart");
}

void OptionsDialog::applyResolution(int width, int height) {
  // Shows the text that setResolution returns, so the field displays the clamped size and not the
  // typed one.
  w.selectedResolution->value(setResolution(_options, state, width, height).c_str());
  // setResolution sets the flag but knows no widgets; this call brings the buttons in line with
  // it.
  markRestartNeeded();
}

void OptionsDialog::selectColorSlot(int slot) {
  // The chosen slot is kept because the chooser's callback and the reset button work on it later.
  w.colorSlot = std::clamp(slot, 0, kBlockColorCount - 1);
  const float(&c)[4] = _options.blockColors[w.colorSlot];
  // Setting the colour from code runs no callback, so selecting a slot does not write to the
  // record.
  w.colorChooser->rgb(c[0], c[1], c[2]);
}

void OptionsDialog::recolorButtons() {
  for (std::size_t i = 0; i < w.colorButtons.size(); ++i) {
    // The slot is used unclamped here, so the slots in colorButtons() must stay below
    // kBlockColorCount.
    const float(&c)[4] = _options.blockColors[colorButtons()[i].slot];
    w.colorButtons[i]->color(colorOf(c));
    // Letters stay readable on light and dark colours.
    const float luma = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    // The weights follow the eye's sensitivity: yellow (1, 1, 0) gives 0.89 and black letters,
    // blue (0, 0, 1) gives 0.11 and white ones.
    w.colorButtons[i]->labelcolor(luma > 0.5f ? FL_BLACK : FL_WHITE);
    w.colorButtons[i]->redraw();
  }
}

void OptionsDialog::relabelKeys() {
  const bool german = w.layout->value() == 1;
  for (std::size_t i = 0; i < w.keys.size(); ++i) {
    // Plain label is enough because the texts live in the static key table. What a key assigns
    // does not change with the layout.
    w.keys[i]->label(german ? keyboardKeys()[i].germanLabel : keyboardKeys()[i].label);
    w.keys[i]->redraw();
  }
}

void OptionsDialog::showPlayer(int player) {
  // state.player indexes playerSettings without a check in the callbacks, so it is clamped here; a
  // menu without a selection gives player 0.
  state.player = std::clamp(player, 0, kMaxPlayers - 1);
  refreshPlayerPage();
}

void OptionsDialog::refreshPlayerPage() {
  const PlayerSettings& p = _options.playerSettings[state.player];
  w.player->value(state.player);
  // The clamp is for the menu alone; an odd number in the record stays there until the user picks
  // a device.
  w.device->value(std::clamp<int>(p.device, 0, 5));
  w.profile->value(std::clamp<int>(p.profile, 0, kControlProfileCount - 1));
  // The length is capped at the array's size, so a field filled to its last byte without a closing
  // zero is still read correctly.
  auto text = [](const char* field, std::size_t n) { return std::string(field, strnlen(field, n)); };
  w.name->value(text(p.playerName, sizeof p.playerName).c_str());
  w.website->value(text(p.playerWebsite, sizeof p.playerWebsite).c_str());
  w.email->value(text(p.playerEmail, sizeof p.playerEmail).c_str());
  w.picture->value(text(p.playerPicture, sizeof p.playerPicture).c_str());
  w.greets->value(text(p.playerGreets, sizeof p.playerGreets).c_str());
  for (int a = 0; a < kGameActionCount; ++a) {
    // The hold action does nothing in the game, so its button names nothing either.
    if (a == actionIndex(GameAction::Hold))
      w.bindings[a]->copy_label("");
    else
      w.bindings[a]->copy_label(describeInput(p.bindings[a]).c_str());
  }
}

// Loads the whole record into the widgets. Setting values from code runs no callbacks, so nothing
// is written back or marked for a restart. It is called at each opening and again after presets
// are accepted.
void OptionsDialog::fillOptionsDialog() {
  const Options& o = _options;
  w.playMusic->value(o.playMusic != 0);
  w.playSoundEffects->value(o.playSoundEffects != 0);
  // value() does not switch off the other radio buttons, so each one is set. A stored number
  // outside 0..2 leaves all three off.
  for (int i = 0; i < 3; ++i) w.guideLines[i]->value(o.guideLines == i);
  w.billboards->value(o.billboards != 0);
  w.blockBevel->value(o.blockBevel);
  w.texture->value(o.textureBlocks != 0);
  w.hogCpu->value(o.hogCpu != 0);
  w.createShortcut->value(o.createShortcut != 0);
  w.fixedTimeStep->value(o.fixedTimeStep != 0);
  w.animationSpeed->value(o.animationSpeed);
  w.keyDelay->value(o.keyDelayMs);
  w.keyRepeat->value(o.keyRepeatMs);
  w.gravity->value(o.gravity);
  w.clearTime->value(o.clearTime);
  w.instantly->value(o.smoothMovement == 0);
  w.smooth->value(o.smoothMovement != 0);

  w.fullscreen->value(o.fullscreen != 0);
  w.recordMotionJpeg->value(o.recordMotionJpeg != 0);
  w.logConsole->value(std::clamp(static_cast<int>(o.logConsole), 0, 2));
  w.growingText->value(o.fixedUiSize == 0);
  w.showFrameRate->value(o.showFrameRate != 0);
  // An unknown palette number is shown as the first one, without changing the record.
  w.palette->value(o.colorPalette < kPaletteCount ? o.colorPalette : 0);
  w.shapeCues->value(o.shapeCues != 0);
  w.customWidth->value(std::to_string(o.windowWidth).c_str());
  w.customHeight->value(std::to_string(o.windowHeight).c_str());
  w.selectedResolution->value((std::to_string(o.windowWidth) + "x" + std::to_string(o.windowHeight)).c_str());
  // Cleared first, so that a size outside the table shows no selection; 800x600 then selects item
  // 3.
  w.standardResolution->value(-1);
  for (std::size_t i = 0; i < standardResolutions().size(); ++i)
    if (standardResolutions()[i].width == o.windowWidth && standardResolutions()[i].height == o.windowHeight)
      w.standardResolution->value(static_cast<int>(i));
  // Without the service the list is empty and the page says that no modes are available.
  w.hardwareModes->value(
      hardwareModesHtml(_services.displayModes ? _services.displayModes() : std::vector<DisplayMode>{}, false).c_str());

  const std::string device(o.audioDevice, strnlen(o.audioDevice, sizeof o.audioDevice));
  // The device list is asked for afresh at each fill; without this, items of devices since removed
  // would stay in the menu.
  w.audioDevice->menubutton()->clear();
  _audioItems = audioDeviceItems(_services.audioDevices ? _services.audioDevices() : std::vector<std::string>{});
  for (const std::string& item : _audioItems) w.audioDevice->menubutton()->add(menuLiteral(item).c_str(), 0, nullptr);
  // The stored name is put into the text field even when it is not among the listed devices.
  w.audioDevice->value(device.c_str());
  w.audioInfo->value(
      (audioTipHtml() + (_services.audioDevicesHtml ? _services.audioDevicesHtml() : std::string())).c_str());

  w.creditsView->value(creditsHtml().c_str());
  if (_services.joystickHtml) w.joystickInfo->value(_services.joystickHtml().c_str());

  // The slot chosen last stays selected, but its colour may have changed in the record meanwhile.
  selectColorSlot(w.colorSlot);
  recolorButtons();
  // Each fill goes back to the first player and loads the control page through refreshPlayerPage.
  showPlayer(0);
}

bool OptionsDialog::showOptions() {
  // Must come before anything is shown; without a display the caller gets false and no window
  // opens.
  if (!dialogDisplayAvailable()) return false;
  fillOptionsDialog();
  // Returns at once: the window reacts only while the program keeps giving the toolkit turns, as
  // toolkitTurn does.
  w.options->show();
  return true;
}

// Blocks until the presets are accepted, the window is closed or the program is asked to quit. The
// result is true in all these cases; false means that there is no display.
bool OptionsDialog::showFirstStartDialog() {
  if (!dialogDisplayAvailable()) return false;
  // An open options window would keep Fl::check() from returning 0 and so hold the loop after
  // "cancel".
  w.options->hide();
  // Centres the window: on a 1920x1080 screen, 240x202 goes to 840,439.
  w.presetsWindow->position(static_cast<int>(Fl::w() * 0.5 - w.presetsWindow->w() * 0.5),
                            static_cast<int>(Fl::h() * 0.5 - w.presetsWindow->h() * 0.5));
  w.presetsWindow->label("first startup:");
  w.presetsWindow->show();
  // Cleared before the loop, since a restart asked for earlier would end it at once.
  _restartAsked = false;
  // Short waits: a request to end the process (SIGTERM, Ctrl+C) arrives through SDL's queue, which only this loop
  // looks at while the window shows.
  while (!_restartAsked) {
    if (Fl::check() == 0) break;  // no window is shown any more
    // Tested again because the check above may have run the "OK" callback; otherwise the loop
    // would still wait once more.
    if (_restartAsked) break;
    if (_services.quitRequested && _services.quitRequested()) {
      w.presetsWindow->hide();
      break;
    }
    // Returns early when an event arrives and otherwise after a tenth of a second, so
    // quitRequested is asked about ten times a second without keeping the processor busy.
    Fl::wait(0.1);
  }
  // Puts back the ordinary title, whichever way the loop ended.
  w.presetsWindow->label("(p)resets:");
  return true;
}

// The keyboard and presets windows count too, since either can stay open after the options window
// is hidden.
bool OptionsDialog::shown() const { return w.options->shown() || w.keyboard->shown() || w.presetsWindow->shown(); }
