#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/options_dialog.h"

class Fl_Window;
class Fl_Tabs;
class Fl_Group;
class Fl_Button;
class Fl_Check_Button;
class Fl_Round_Button;
class Fl_Value_Slider;
class Fl_Choice;
class Fl_Input;
class Fl_Input_Choice;
class Fl_Output;
class Fl_Help_View;
class Fl_Color_Chooser;
class Fl_Widget;
struct Options;

// What the dialog asks of the running game. Any of them may be empty (at the first start no game runs yet).
struct OptionsDialogServices {
  std::function<std::string()> joystickHtml;                 // scans the joysticks again, HTML form
  std::function<std::vector<DisplayMode>()> displayModes;    // the display's full-screen modes
  std::function<std::vector<std::string>()> audioDevices;    // the devices OpenAL lists
  std::function<std::string()> audioDevicesHtml;             // the same as the audio page's list
  std::function<void(const std::string& device)> initAudio;  // re-opens audio on that device
  std::function<void()> requestRestart;                      // ends the current WORLD, starts a new one
  std::function<bool()> quitRequested;                       // the system asked the process to end (SIGTERM)
};

// The options dialog: the options window with six tabs, the on-screen keyboard and the presets window. Built once
// per process and then only shown and hidden; every widget writes its option at once (nothing is buffered).
// It lives on the game's thread: the game gives the toolkit one non-blocking turn per frame (toolkitTurn).
class OptionsDialog {
 public:
  explicit OptionsDialog(Options& options);
  ~OptionsDialog();
  OptionsDialog(const OptionsDialog&) = delete;
  OptionsDialog& operator=(const OptionsDialog&) = delete;

  void setServices(OptionsDialogServices services) { _services = std::move(services); }

  // Copies the options into every widget, rebuilds the texts and shows player 1's page.
  void fillOptionsDialog();
  // The start menu's "OPTIONS": fills and shows the options window. False when no display can be opened.
  bool showOptions();
  // Start-up without an options file: the presets window, centred, titled "first startup:", run until it is
  // answered or closed, or the system asks the process to end (services.quitRequested). False when no display can
  // be opened (the game then goes on with the defaults).
  bool showFirstStartDialog();
  // Shows the page of player `player` (0..3).
  void showPlayer(int player);

  // Whether any of the dialog's windows is shown.
  bool shown() const;

  OptionsDialogState state;

  // The widgets, for the game's tests and screenshots.
  struct Widgets {
    Fl_Window* options = nullptr;
    Fl_Tabs* tabs = nullptr;
    Fl_Group *general = nullptr, *controls = nullptr, *graphics = nullptr, *audio = nullptr, *colors = nullptr,
             *credits = nullptr;
    Fl_Button *ok = nullptr, *later = nullptr, *presets = nullptr;
    // General.
    Fl_Check_Button *playMusic = nullptr, *playSoundEffects = nullptr;
    Fl_Round_Button* guideLines[3] = {};
    Fl_Check_Button* billboards = nullptr;
    Fl_Value_Slider* blockBevel = nullptr;
    Fl_Check_Button *texture = nullptr, *hogCpu = nullptr, *createShortcut = nullptr, *fixedTimeStep = nullptr;
    Fl_Value_Slider *animationSpeed = nullptr, *keyDelay = nullptr, *keyRepeat = nullptr, *gravity = nullptr,
                    *clearTime = nullptr;
    Fl_Round_Button *instantly = nullptr, *smooth = nullptr;
    // Player controls.
    Fl_Help_View* joystickInfo = nullptr;
    Fl_Button* refresh = nullptr;
    Fl_Choice *player = nullptr, *device = nullptr, *profile = nullptr;
    Fl_Input *name = nullptr, *website = nullptr, *email = nullptr, *picture = nullptr, *greets = nullptr;
    Fl_Button* bindings[16] = {};
    // Graphics.
    Fl_Check_Button* fullscreen = nullptr;
    Fl_Check_Button* recordMotionJpeg = nullptr;
    Fl_Check_Button* growingText = nullptr;  // fixedUiSize 0 when checked
    Fl_Check_Button* showFrameRate = nullptr;
    Fl_Input_Choice *customWidth = nullptr, *customHeight = nullptr;
    Fl_Choice* standardResolution = nullptr;
    Fl_Output* selectedResolution = nullptr;
    Fl_Help_View* hardwareModes = nullptr;
    Fl_Choice* logConsole = nullptr;  // "while loading", "always", "off": the values of logConsole
    // Audio.
    Fl_Help_View* audioInfo = nullptr;
    Fl_Input_Choice* audioDevice = nullptr;
    // Colors.
    std::vector<Fl_Button*> colorButtons;  // in the order of colorButtons()
    Fl_Color_Chooser* colorChooser = nullptr;
    Fl_Button* resetColors = nullptr;
    Fl_Choice* palette = nullptr;  // by paletteName
    Fl_Check_Button* shapeCues = nullptr;
    int colorSlot = 5;
    // Credits.
    Fl_Help_View* creditsView = nullptr;
    // Keyboard window.
    Fl_Window* keyboard = nullptr;
    Fl_Choice* layout = nullptr;
    std::vector<Fl_Widget*> keys;  // in the order of keyboardKeys()
    // Presets window.
    Fl_Window* presetsWindow = nullptr;
    Fl_Round_Button* playerStyle[2] = {};
    Fl_Round_Button* computerSpeed[4] = {};  // by speed 0..3
    Fl_Button *presetsOk = nullptr, *presetsCancel = nullptr;
  } w;

 private:
  void buildOptionsWindow();
  void buildGeneral();
  void buildControls();
  void buildGraphics();
  void buildAudio();
  void buildColors();
  void buildCredits();
  void buildKeyboard();
  void buildPresets();
  void on(Fl_Widget* widget, std::function<void()> action);
  void markRestartNeeded();
  void refreshPlayerPage();
  void applyResolution(int width, int height);
  void selectColorSlot(int slot);
  void recolorButtons();
  void relabelKeys();
  void presetsAccepted();
  void requestRestart();

  Options& _options;
  OptionsDialogServices _services;
  std::vector<std::unique_ptr<std::function<void()>>> _callbacks;
  std::vector<std::string> _audioItems;
  bool _restartAsked = false;  // by the presets window while the first-start dialog runs
};

// One non-blocking turn of the toolkit (pending dialog events, no waiting). Does nothing until a dialog window has
// been shown, so a game without any dialog never opens a second display connection.
void toolkitTurn();

// Opens the toolkit's display connection if it is not open yet; false (with one log line) when there is none.
bool dialogDisplayAvailable();
