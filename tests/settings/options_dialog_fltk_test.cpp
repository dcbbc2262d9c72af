// The options dialog's widgets and callbacks, driven through the widgets themselves (value set, callback run as
// the toolkit would). Runs under a virtual display (see CMakeLists.txt).
#include "settings/options_dialog_fltk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "settings/fltk_widgets_fltk.h"
#include "stored/control_profile.h"
#include "stored/game_action.h"
#include "stored/input_event.h"
#include "stored/options.h"

namespace {

class OptionsDialogTest : public ::testing::Test {
 protected:
  // A skip in SetUp() keeps the test body from running. The services are set here, after all
  // members exist, because their lambdas capture this and write to the counters.
  void SetUp() override {
    if (!dialogDisplayAvailable()) GTEST_SKIP() << "no display";
    dialog.setServices(services());
  }
  // The fixed lists make the menu contents predictable: one audio device, two display modes. The
  // fixture has to outlive the dialog's use of these lambdas, which holds as the dialog is its
  // member.
  OptionsDialogServices services() {
    OptionsDialogServices s;
    s.requestRestart = [this] { ++restarts; };
    s.initAudio = [this](const std::string& d) { audioOpened.push_back(d); };
    s.audioDevices = [] { return std::vector<std::string>{"OpenAL Soft"}; };
    s.displayModes = [] { return std::vector<DisplayMode>{{1280, 720}, {800, 600}}; };
    s.joystickHtml = [this] {
      ++scans;
      return std::string("<ul>\nJoystick no. 0</ul>");
    };
    return s;
  }
  // Sets a check button as a click would and runs its callback.
  static void click(Fl_Button* b, int value) {
    b->value(value);
    b->do_callback();
  }
  // FLTK stores the value here without clamping it or rounding it to the slider's step, so the
  // callback sees exactly v.
  static void slide(Fl_Value_Slider* s, double v) {
    s->value(v);
    s->do_callback();
  }
  // item is the zero-based position in the menu; as with the buttons, setting it does not run the
  // callback by itself.
  static void pick(Fl_Choice* c, int item) {
    c->value(item);
    c->do_callback();
  }
  static void type(Fl_Input* i, const char* text) {
    i->value(text);
    i->do_callback();
  }
  // Finds a key by its label in keyboardKeys(), whose indexes match those of dialog.w.keys. Keys
  // with a negative code are passed over, so "7" means the one that assigns a code. Where a label
  // repeats among the assigning keys, such as "up", the first in the table is returned; an unknown
  // label gives nullptr.
  Fl_Widget* keyLabelled(const char* label) {
    for (std::size_t i = 0; i < keyboardKeys().size(); ++i)
      if (std::strcmp(keyboardKeys()[i].label, label) == 0 && keyboardKeys()[i].code >= 0) return dialog.w.keys[i];
    return nullptr;
  }

  // Declared before dialog, which is constructed from it; members are destroyed in reverse order,
  // so the options also outlive the dialog.
  Options options = defaultOptions();
  OptionsDialog dialog{options};
  int restarts = 0;
  int scans = 0;
  std::vector<std::string> audioOpened;
};

TEST_F(OptionsDialogTest, FillingCopiesTheOptionsIntoTheWidgets) {
  options.playMusic = 0;
  options.guideLines = 2;
  options.blockBevel = 0.25f;
  options.hogCpu = 0;
  options.keyDelayMs = 120;
  options.gravity = 20.5f;
  options.smoothMovement = 0;
  options.fullscreen = 1;
  options.recordMotionJpeg = 0;
  options.logConsole = 2;
  options.fixedUiSize = 1;
  options.showFrameRate = 1;
  options.colorPalette = 3;
  options.shapeCues = 1;
  options.windowWidth = 1024;
  options.windowHeight = 768;
  copyTextField(options.audioDevice, "OpenAL Soft");
  copyTextField(options.playerSettings[0].playerName, "Ada");
  dialog.fillOptionsDialog();
  const auto& w = dialog.w;
  EXPECT_EQ(w.playMusic->value(), 0);
  // Not set above, so this shows the default of the field.
  EXPECT_EQ(w.playSoundEffects->value(), 1);
  EXPECT_EQ(w.guideLines[0]->value(), 0);
  EXPECT_EQ(w.guideLines[2]->value(), 1);
  EXPECT_DOUBLE_EQ(w.blockBevel->value(), 0.25);
  EXPECT_EQ(w.hogCpu->value(), 0);
  EXPECT_DOUBLE_EQ(w.keyDelay->value(), 120);
  EXPECT_NEAR(w.gravity->value(), 20.5, 1e-5);
  // One field drives two buttons: smoothMovement 0 turns "instantly" on and "smooth" off.
  EXPECT_EQ(w.instantly->value(), 1);
  EXPECT_EQ(w.smooth->value(), 0);
  EXPECT_EQ(w.fullscreen->value(), 1);
  EXPECT_EQ(w.recordMotionJpeg->value(), 0);
  EXPECT_STREQ(w.logConsole->text(), "off");
  // The button has the opposite sense of the field: fixedUiSize 1 means that growing text is off.
  EXPECT_EQ(w.growingText->value(), 0);
  EXPECT_EQ(w.showFrameRate->value(), 1);
  EXPECT_STREQ(w.palette->text(), "tritanopia");
  EXPECT_EQ(w.shapeCues->value(), 1);
  EXPECT_STREQ(w.customWidth->value(), "1024");
  EXPECT_STREQ(w.customHeight->value(), "768");
  EXPECT_STREQ(w.selectedResolution->value(), "1024x768");
  EXPECT_STREQ(w.standardResolution->text(), "1024x768 (CRT, Plasma)");
  EXPECT_STREQ(w.audioDevice->value(), "OpenAL Soft");
  // FLTK's menu size() counts the terminating empty item as well, so three entries mean two
  // choices.
  EXPECT_EQ(w.audioDevice->menubutton()->size() - 1, 2) << "default and the one listed device";
  EXPECT_STREQ(w.name->value(), "Ada");
  EXPECT_EQ(w.player->value(), 0);
  EXPECT_STREQ(w.bindings[actionIndex(GameAction::MoveLeft)]->label(), "left");
  EXPECT_STREQ(w.bindings[actionIndex(GameAction::Hold)]->label(), "");
  EXPECT_EQ(scans, 1) << "filling scans the joysticks once";
}

// Each General widget writes its own field, and only that one.
TEST_F(OptionsDialogTest, EveryGeneralWidgetWritesItsOption) {
  dialog.fillOptionsDialog();
  auto& w = dialog.w;
  // act operates one widget and holds tells whether the expected value has arrived in the options.
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<bool(const Options&)> holds;
  };
  // The cases run in this order on the same options and dialog, so each starts from what the
  // earlier ones left. "smooth" thus sets back to 1 the field that "instantly" has just set to 0.
  const Case cases[] = {
      {"play music", [&] { click(w.playMusic, 0); }, [](const Options& o) { return o.playMusic == 0; }},
      {"play sound effects", [&] { click(w.playSoundEffects, 0); },
       [](const Options& o) { return o.playSoundEffects == 0; }},
      {"one guide line", [&] { click(w.guideLines[1], 1); }, [](const Options& o) { return o.guideLines == 1; }},
      {"grid", [&] { click(w.guideLines[2], 1); }, [](const Options& o) { return o.guideLines == 2; }},
      {"billboards", [&] { click(w.billboards, 0); }, [](const Options& o) { return o.billboards == 0; }},
      {"block bevelation", [&] { slide(w.blockBevel, 0.3); },
       [](const Options& o) { return std::abs(o.blockBevel - 0.3f) < 1e-6f; }},
      {"texture", [&] { click(w.texture, 0); }, [](const Options& o) { return o.textureBlocks == 0; }},
      {"hog CPU", [&] { click(w.hogCpu, 0); }, [](const Options& o) { return o.hogCpu == 0; }},
      {"shortcut", [&] { click(w.createShortcut, 0); }, [](const Options& o) { return o.createShortcut == 0; }},
      {"fixed time step", [&] { click(w.fixedTimeStep, 0); }, [](const Options& o) { return o.fixedTimeStep == 0; }},
      {"animation speed", [&] { slide(w.animationSpeed, 33); },
       [](const Options& o) { return o.animationSpeed == 33.0f; }},
      {"keyboard delay", [&] { slide(w.keyDelay, 177); }, [](const Options& o) { return o.keyDelayMs == 177; }},
      {"keyboard repeat", [&] { slide(w.keyRepeat, 42); }, [](const Options& o) { return o.keyRepeatMs == 42; }},
      {"gravity", [&] { slide(w.gravity, 30.5); }, [](const Options& o) { return o.gravity == 30.5f; }},
      {"clear time", [&] { slide(w.clearTime, 1.25); }, [](const Options& o) { return o.clearTime == 1.25f; }},
      {"instantly", [&] { click(w.instantly, 1); }, [](const Options& o) { return o.smoothMovement == 0; }},
      {"smooth", [&] { click(w.smooth, 1); }, [](const Options& o) { return o.smoothMovement == 1; }},
      {"videos as Motion JPEG", [&] { click(w.recordMotionJpeg, 0); },
       [](const Options& o) { return o.recordMotionJpeg == 0; }},
      {"log console: off", [&] { pick(w.logConsole, 2); }, [](const Options& o) { return o.logConsole == 2; }},
      {"log console: always", [&] { pick(w.logConsole, 1); }, [](const Options& o) { return o.logConsole == 1; }},
      {"texts of fixed size", [&] { click(w.growingText, 0); }, [](const Options& o) { return o.fixedUiSize == 1; }},
      {"show frame rate", [&] { click(w.showFrameRate, 1); }, [](const Options& o) { return o.showFrameRate == 1; }},
      {"high contrast palette", [&] { pick(w.palette, 4); }, [](const Options& o) { return o.colorPalette == 4; }},
      {"shape cues", [&] { click(w.shapeCues, 1); }, [](const Options& o) { return o.shapeCues == 1; }},
  };
  for (const Case& c : cases) {
    const Options before = options;
    c.act();
    EXPECT_TRUE(c.holds(options)) << c.name;
    // Exactly one field changed (a few bytes): compare everything else.
    int changedBytes = 0;
    // Comparing raw bytes catches a change in any field without naming them all.
    for (std::size_t i = 0; i < sizeof options; ++i)
      changedBytes +=
          reinterpret_cast<const unsigned char*>(&options)[i] != reinterpret_cast<const unsigned char*>(&before)[i];
    // Four bytes is the size of a float such as blockBevel, whose bytes may all differ. A flag
    // going from 1 to 0 changes a single byte. The limit also passes when nothing changed; that
    // the value is right is checked by holds above.
    EXPECT_LE(changedBytes, 4) << c.name << " changed more than its own field";
  }
  // None of the widgets in the table may ask for a restart. Fullscreen and the window size do, and
  // are tested on their own below.
  EXPECT_EQ(restarts, 0);
}

TEST_F(OptionsDialogTest, PlayerPageEditsOnlyTheSelectedPlayer) {
  dialog.fillOptionsDialog();
  auto& w = dialog.w;
  const PlayerSettings player1 = options.playerSettings[0];
  pick(w.player, 2);
  EXPECT_EQ(dialog.state.player, 2);
  // The menu position equals the enum value: Expert is item 2 and is stored as profile 2.
  pick(w.profile, static_cast<int>(ControlProfile::Expert));
  EXPECT_EQ(options.playerSettings[2].profile, 2);
  EXPECT_STREQ(w.bindings[actionIndex(GameAction::RotateCw)]->label(), "x") << "the page shows the new bindings";
  EXPECT_EQ(std::memcmp(&options.playerSettings[0], &player1, sizeof player1), 0) << "player 1 unchanged";
  type(w.name, "A very long player name");
  // The name is cut to 15 characters, which leaves room for the terminating NUL in a field of 16:
  // "A very long pla".
  EXPECT_STREQ(options.playerSettings[2].playerName, "A very long pla");
  EXPECT_STREQ(options.playerSettings[0].playerName, "");
  type(w.email, "me@example.org");
  type(w.website, "http://example.org");
  type(w.picture, "http://example.org/me.png");
  type(w.greets, "Hi\nall");
  const PlayerSettings& p = options.playerSettings[2];
  EXPECT_STREQ(p.playerEmail, "me@example.org");
  EXPECT_STREQ(p.playerWebsite, "http://example.org");
  EXPECT_STREQ(p.playerPicture, "http://example.org/me.png");
  EXPECT_STREQ(p.playerGreets, "Hi\nall");
  pick(w.device, 3);
  EXPECT_EQ(p.device, 3);
  // Back to player 1: the page shows player 1's values again.
  pick(w.player, 0);
  EXPECT_STREQ(w.name->value(), "");
  EXPECT_EQ(w.device->value(), 0);
  EXPECT_STREQ(w.bindings[actionIndex(GameAction::RotateCw)]->label(), "up");
  w.refresh->do_callback();
  // One scan came from filling the dialog and one from the refresh button; switching players adds
  // none.
  EXPECT_EQ(scans, 2);
}

TEST_F(OptionsDialogTest, BindingButtonAndKeyboardKeyAssignTheKey) {
  dialog.fillOptionsDialog();
  auto& w = dialog.w;
  // The click on a binding opens the keyboard window and remembers the action; the key clicked
  // next completes the assignment and closes the window.
  w.bindings[actionIndex(GameAction::HardDrop)]->do_callback();
  EXPECT_TRUE(w.keyboard->shown());
  EXPECT_STREQ(w.keyboard->label(), "select key for hard drop");
  Fl_Widget* y = keyLabelled("Y");
  ASSERT_NE(y, nullptr);
  y->do_callback();
  EXPECT_FALSE(w.keyboard->shown());
  const InputEvent& b = options.playerSettings[0].binding(GameAction::HardDrop);
  EXPECT_EQ(b.kind, 2);
  // The code comes from the key table, not from the label: the key labelled "Y" carries 122, the
  // code of 'z'.
  EXPECT_EQ(b.key.keysym.sym, static_cast<std::uint32_t>('z'));
  EXPECT_STREQ(w.bindings[actionIndex(GameAction::HardDrop)]->label(), " + z");
  // Closing the keyboard window without a key keeps the previous key.
  w.bindings[actionIndex(GameAction::MoveLeft)]->do_callback();
  // Runs the callback that FLTK calls when a window is closed. It has to end the pending
  // assignment, so that the click on "Q" below finds no action to assign to and MoveLeft keeps
  // 276, the code of the "left" key.
  w.keyboard->do_callback();
  EXPECT_FALSE(w.keyboard->shown());
  keyLabelled("Q")->do_callback();
  EXPECT_EQ(options.playerSettings[0].binding(GameAction::MoveLeft).key.keysym.sym, 276u);
}

TEST_F(OptionsDialogTest, GermanLayoutRelabelsButKeepsTheCodes) {
  pick(dialog.w.layout, 1);
  // The search uses the table's label, which the layout does not change, so the index stays valid
  // while the widget at that place reads "Z".
  std::size_t yIndex = 0;
  while (std::strcmp(keyboardKeys()[yIndex].label, "Y") != 0) ++yIndex;
  EXPECT_STREQ(dialog.w.keys[yIndex]->label(), "Z");
  pick(dialog.w.layout, 0);
  EXPECT_STREQ(dialog.w.keys[yIndex]->label(), "Y");
}

TEST_F(OptionsDialogTest, ResolutionChangeWaitsForOkOrLater) {
  // showOptions() rather than fillOptionsDialog(), because the test also checks that the window
  // closes.
  dialog.showOptions();
  auto& w = dialog.w;
  // Item 3 is "800x600 (svga)". The size is written to the options at once; what waits for a
  // button is the restart.
  pick(w.standardResolution, 3);
  EXPECT_EQ(options.windowWidth, 800);
  EXPECT_EQ(options.windowHeight, 600);
  EXPECT_STREQ(w.selectedResolution->value(), "800x600");
  EXPECT_STREQ(w.customWidth->value(), "800");
  EXPECT_STREQ(w.customHeight->value(), "600");
  EXPECT_STREQ(w.ok->label(), "restart");
  EXPECT_TRUE(w.later->visible());
  w.later->do_callback();
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(w.options->shown());
  EXPECT_EQ(options.windowWidth, 800) << "later keeps the size for the next start";

  dialog.showOptions();
  // Changes the width alone, so the height of 600 from the earlier choice has to survive.
  w.customWidth->value("1024");
  w.customWidth->do_callback();
  EXPECT_EQ(options.windowWidth, 1024);
  EXPECT_EQ(options.windowHeight, 600);
  w.ok->do_callback();
  EXPECT_EQ(restarts, 1);
  EXPECT_STREQ(w.ok->label(), "ok");
  EXPECT_FALSE(w.later->visible());

  dialog.showOptions();
  // The restart before has used up the request, so the button is a plain "ok" again and the
  // counter stays at 1.
  w.ok->do_callback();
  EXPECT_EQ(restarts, 1) << "ok without a change does not restart";
  dialog.showOptions();
  // A changed fullscreen setting asks for a restart just as a new size does.
  click(w.fullscreen, 1);
  EXPECT_EQ(options.fullscreen, 1);
  w.ok->do_callback();
  EXPECT_EQ(restarts, 2);
}

TEST_F(OptionsDialogTest, PresetsOkAppliesThePresetsAndRestarts) {
  // The two choices are independent: playerStyle[1] leads to profile 2 with a key delay of 80 and
  // a repeat of 50, computerSpeed[0] to speed 0.
  click(dialog.w.playerStyle[1], 1);
  click(dialog.w.computerSpeed[0], 1);
  dialog.w.presetsOk->do_callback();
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(options.keyDelayMs, 80);
  EXPECT_EQ(options.keyRepeatMs, 50);
  EXPECT_EQ(options.playerSettings[0].profile, 2);
  EXPECT_EQ(options.computerSpeed, 0);
  EXPECT_EQ(options.windowWidth, 640);
  // The counter is still 1 from the ok above, so a restart by cancel would make it 2.
  dialog.w.presetsCancel->do_callback();
  EXPECT_EQ(restarts, 1) << "chancel restarts nothing";
}

TEST_F(OptionsDialogTest, ColorChooserWritesTheSelectedSlotAndResetRestores) {
  dialog.fillOptionsDialog();
  auto& w = dialog.w;
  // The "L" piece's button edits slot 7.
  std::size_t l = 0;
  while (colorButtons()[l].label == nullptr || std::strcmp(colorButtons()[l].label, "L") != 0) ++l;
  // The button selects the slot that the shared color chooser writes to, so it has to be clicked
  // before a color is chosen.
  w.colorButtons[l]->do_callback();
  EXPECT_EQ(w.colorSlot, 7);
  // rgb() sets the color without running the callback, so the options change only with the next
  // line.
  w.colorChooser->rgb(0.2, 0.4, 0.6);
  w.colorChooser->do_callback();
  EXPECT_FLOAT_EQ(options.blockColors[7][0], 0.2f);
  EXPECT_FLOAT_EQ(options.blockColors[7][1], 0.4f);
  EXPECT_FLOAT_EQ(options.blockColors[7][2], 0.6f);
  EXPECT_EQ(options.blockColors[5][0], 0.0f) << "other slots unchanged";
  w.resetColors->do_callback();
  // Reset brings back the default color of slot 7, red 1.0 and green 0.5, in place of the 0.2 and
  // 0.4 written above.
  EXPECT_FLOAT_EQ(options.blockColors[7][0], 1.0f);
  EXPECT_FLOAT_EQ(options.blockColors[7][1], 0.5f);
}

TEST_F(OptionsDialogTest, AudioDeviceChoiceReopensAudioAndStoresTheName) {
  dialog.fillOptionsDialog();
  auto& w = dialog.w;
  w.audioDevice->value("OpenAL Soft");
  w.audioDevice->do_callback();
  // Exactly one opening: the choice itself caused it, and filling the dialog before caused none.
  ASSERT_EQ(audioOpened.size(), 1u);
  EXPECT_EQ(audioOpened[0], "OpenAL Soft");
  EXPECT_STREQ(options.audioDevice, "OpenAL Soft");
}

}  // namespace
