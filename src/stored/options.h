#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "stored/game_action.h"
#include "stored/input_event.h"
#include "stored/repeat_timer.h"

// All settings of the game in one fixed-layout record: the options file is a byte-for-byte little-endian image of
// it (7284 bytes, padding included). Fields named reservedNNNN (NNNN = file offset) are defaulted, loaded and
// written but read by nothing; padNNNN fields are alignment gaps that keep whatever the file held.
// A u8 flag is one byte, 0 or 1 (stored as std::uint8_t so that a damaged file cannot produce an invalid bool).

constexpr int kMaxPlayers = 4;
constexpr int kBlockColorCount = 13;

// One player's settings (1540 bytes), player p at file offset 524 + 1540 * p.
struct PlayerSettings {
  char playerName[16];
  char playerEmail[151];
  char playerPicture[151];
  char playerWebsite[151];
  char playerGreets[259];
  float lockDelay;                        // seconds a dropped piece may still move before it locks
  InputEvent bindings[kGameActionCount];  // one per GameAction
  std::int32_t reserved1436[16];
  std::uint8_t profileApplied;  // set whenever a profile is applied
  std::uint8_t pad1501[3];
  std::uint8_t reserved1504[4];
  std::int32_t device;     // 0 keyboard, 1..5 joystick 1..5 (informational)
  std::int32_t profile;    // last applied control profile
  RepeatTimer leftTimer;   // auto-repeat of MoveLeft
  RepeatTimer rightTimer;  // auto-repeat of MoveRight

  InputEvent& binding(GameAction a) { return bindings[actionIndex(a)]; }
  const InputEvent& binding(GameAction a) const { return bindings[actionIndex(a)]; }
};

static_assert(sizeof(PlayerSettings) == 1540);
static_assert(offsetof(PlayerSettings, playerName) == 0);
static_assert(offsetof(PlayerSettings, playerEmail) == 16);
static_assert(offsetof(PlayerSettings, playerPicture) == 167);
static_assert(offsetof(PlayerSettings, playerWebsite) == 318);
static_assert(offsetof(PlayerSettings, playerGreets) == 469);
static_assert(offsetof(PlayerSettings, lockDelay) == 728);
static_assert(offsetof(PlayerSettings, bindings) == 732);
static_assert(offsetof(PlayerSettings, reserved1436) == 1436);
static_assert(offsetof(PlayerSettings, profileApplied) == 1500);
static_assert(offsetof(PlayerSettings, reserved1504) == 1504);
static_assert(offsetof(PlayerSettings, device) == 1508);
static_assert(offsetof(PlayerSettings, profile) == 1512);
static_assert(offsetof(PlayerSettings, leftTimer) == 1516);
static_assert(offsetof(PlayerSettings, rightTimer) == 1528);

struct Options {
  std::uint8_t hogCpu;  // "hog CPU (max fps)": 0 = sleep 10 ms after every frame
  std::uint8_t pad1[3];
  float versionSignature;      // program version that wrote the file
  std::uint8_t usingDefaults;  // 1 until a file has been loaded
  std::uint8_t pad9[3];
  std::int32_t computerSpeed;   // speed class of the last preset, 0 slow .. 3 high end
  std::uint8_t createShortcut;  // "(re)create shortcut"
  std::uint8_t reserved17;
  std::uint8_t pad18[2];
  float blockColors[kBlockColorCount][4];  // RGBA
  float animationSpeed;
  float snapTolerance;
  float gravity;
  std::uint8_t fixedTimeStep;
  std::uint8_t pad241[3];
  float clearTime;  // seconds
  // The game parameters.
  std::int32_t players;
  std::int32_t gameStyle;
  std::int32_t startLevel;
  std::int32_t gameLength;
  std::int32_t tileStyle;
  std::int32_t colorLineLength;
  std::int32_t colors;
  std::int32_t squareClearArea;
  std::uint8_t delLines;
  std::uint8_t delColors;
  std::uint8_t fuse;
  std::uint8_t pad283;
  std::int32_t pushDepth;
  std::uint8_t grabInput;  // grab mouse and keyboard into the window, hide the cursor
  std::uint8_t pad289[3];
  std::int32_t keyDelayMs;        // "keyboard delay [ms]"
  std::int32_t keyRepeatMs;       // "keyboard repeat [ms]"
  InputEvent reservedBinding300;  // default key Left
  InputEvent reservedBinding344;  // default key Right
  InputEvent menuUpKey;           // scrolls the highscore screen up
  InputEvent menuDownKey;         // scrolls the highscore screen down
  InputEvent pauseKey;            // toggles pause
  std::uint8_t logConsole;        // "log console": 0 while loading (older files hold 0), 1 always, 2 off
  std::uint8_t colorPalette;  // piece colours: 0 the blockColors, 1.. a palette for a kind of colour vision
  std::uint8_t shapeCues;     // a symbol per colour on every block's front face
  std::uint8_t fixedUiSize;   // 0: menus and head-up texts grow with the window above 720 lines; 1: fixed sizes
  PlayerSettings playerSettings[kMaxPlayers];
  std::int32_t widthIndex;   // game parameter: index into the width table
  std::int32_t heightIndex;  // game parameter: index into the height table
  std::uint8_t reserved6692;
  std::uint8_t pad6693[3];
  float reserved6696;
  float reserved6700;
  char audioDevice[128];  // audio device name
  std::int32_t reserved6832;
  std::uint8_t playMusic;
  std::uint8_t playSoundEffects;
  std::uint8_t rotateSound;  // rotate sound after rotations
  std::uint8_t moveSound;    // move and blocked-move sounds of single steps
  std::uint8_t reserved6840[2];
  std::uint8_t pad6842[2];
  float musicVolume;
  float reserved6848;
  char reserved6852[255];
  std::uint8_t shuffleMusic;
  std::uint8_t specialEffects;  // menu "visual fx:"
  std::uint8_t fullscreen;
  std::uint8_t pad7110[2];
  std::int32_t effectAmount;    // quantity passed to the clearing effects
  std::int32_t guideLines;      // 0 none, 1 one guide line, 2 grid
  std::uint8_t smoothMovement;  // 0 instantly, 1 smooth
  std::uint8_t showPlayerMarkers;
  std::uint8_t showNextPieces;
  std::uint8_t showSinglePlayerExtras;
  std::uint8_t reserved7124;
  std::uint8_t showBackground;
  std::uint8_t showSky;
  std::uint8_t showFrameRate;     // the window title shows the frames per second (0 in every older file)
  std::int32_t blockRenderMode;   // block drawing variant
  std::uint8_t recordMotionJpeg;  // F12 records Motion JPEG (1) or uncompressed frames (0)
  std::uint8_t pad7133[3];
  std::int32_t reserved7136;
  std::uint8_t textureBlocks;
  std::uint8_t pad7141[3];
  float blockBevel;
  std::int32_t sphereDetail;  // slices of sphere meshes
  std::int32_t windowWidth;   // 0 = automatic
  std::int32_t windowHeight;  // 0 = automatic
  std::uint8_t mipmaps;
  std::uint8_t reserved7161;
  std::uint8_t pad7162[2];
  std::int32_t reflections;  // environment reflection mode 0..2
  float lightAmbient[4];
  float lightSpecular[4];
  float lightDiffuse[4];
  float materialAmbient[4];
  float materialSpecular[4];
  float materialDiffuse[4];
  float materialShininess;
  std::uint8_t reserved7268;
  std::uint8_t backfaceCulling;
  std::uint8_t motionBlur;
  std::uint8_t billboards;  // explosions, glows etc.
  std::uint8_t pad7272[4];
  std::int32_t menuX;  // 0 = one fifteenth of the window width
  std::int32_t menuY;  // 0 = two thirds of the window height
};

constexpr std::size_t kOptionsFileSize = 7284;
static_assert(sizeof(Options) == kOptionsFileSize);
static_assert(offsetof(Options, hogCpu) == 0);
static_assert(offsetof(Options, versionSignature) == 4);
static_assert(offsetof(Options, usingDefaults) == 8);
static_assert(offsetof(Options, computerSpeed) == 12);
static_assert(offsetof(Options, createShortcut) == 16);
static_assert(offsetof(Options, reserved17) == 17);
static_assert(offsetof(Options, blockColors) == 20);
static_assert(offsetof(Options, animationSpeed) == 228);
static_assert(offsetof(Options, snapTolerance) == 232);
static_assert(offsetof(Options, gravity) == 236);
static_assert(offsetof(Options, fixedTimeStep) == 240);
static_assert(offsetof(Options, clearTime) == 244);
static_assert(offsetof(Options, players) == 248);
static_assert(offsetof(Options, gameStyle) == 252);
static_assert(offsetof(Options, startLevel) == 256);
static_assert(offsetof(Options, gameLength) == 260);
static_assert(offsetof(Options, tileStyle) == 264);
static_assert(offsetof(Options, colorLineLength) == 268);
static_assert(offsetof(Options, colors) == 272);
static_assert(offsetof(Options, squareClearArea) == 276);
static_assert(offsetof(Options, delLines) == 280);
static_assert(offsetof(Options, delColors) == 281);
static_assert(offsetof(Options, fuse) == 282);
static_assert(offsetof(Options, pushDepth) == 284);
static_assert(offsetof(Options, grabInput) == 288);
static_assert(offsetof(Options, keyDelayMs) == 292);
static_assert(offsetof(Options, keyRepeatMs) == 296);
static_assert(offsetof(Options, reservedBinding300) == 300);
static_assert(offsetof(Options, reservedBinding344) == 344);
static_assert(offsetof(Options, menuUpKey) == 388);
static_assert(offsetof(Options, menuDownKey) == 432);
static_assert(offsetof(Options, pauseKey) == 476);
static_assert(offsetof(Options, logConsole) == 520);
static_assert(offsetof(Options, colorPalette) == 521);
static_assert(offsetof(Options, shapeCues) == 522);
static_assert(offsetof(Options, fixedUiSize) == 523);
static_assert(offsetof(Options, playerSettings) == 524);
static_assert(offsetof(Options, widthIndex) == 6684);
static_assert(offsetof(Options, heightIndex) == 6688);
static_assert(offsetof(Options, reserved6692) == 6692);
static_assert(offsetof(Options, reserved6696) == 6696);
static_assert(offsetof(Options, reserved6700) == 6700);
static_assert(offsetof(Options, audioDevice) == 6704);
static_assert(offsetof(Options, reserved6832) == 6832);
static_assert(offsetof(Options, playMusic) == 6836);
static_assert(offsetof(Options, playSoundEffects) == 6837);
static_assert(offsetof(Options, rotateSound) == 6838);
static_assert(offsetof(Options, moveSound) == 6839);
static_assert(offsetof(Options, reserved6840) == 6840);
static_assert(offsetof(Options, musicVolume) == 6844);
static_assert(offsetof(Options, reserved6848) == 6848);
static_assert(offsetof(Options, reserved6852) == 6852);
static_assert(offsetof(Options, shuffleMusic) == 7107);
static_assert(offsetof(Options, specialEffects) == 7108);
static_assert(offsetof(Options, fullscreen) == 7109);
static_assert(offsetof(Options, effectAmount) == 7112);
static_assert(offsetof(Options, guideLines) == 7116);
static_assert(offsetof(Options, smoothMovement) == 7120);
static_assert(offsetof(Options, showPlayerMarkers) == 7121);
static_assert(offsetof(Options, showNextPieces) == 7122);
static_assert(offsetof(Options, showSinglePlayerExtras) == 7123);
static_assert(offsetof(Options, reserved7124) == 7124);
static_assert(offsetof(Options, showBackground) == 7125);
static_assert(offsetof(Options, showSky) == 7126);
static_assert(offsetof(Options, showFrameRate) == 7127);
static_assert(offsetof(Options, blockRenderMode) == 7128);
static_assert(offsetof(Options, recordMotionJpeg) == 7132);
static_assert(offsetof(Options, reserved7136) == 7136);
static_assert(offsetof(Options, textureBlocks) == 7140);
static_assert(offsetof(Options, blockBevel) == 7144);
static_assert(offsetof(Options, sphereDetail) == 7148);
static_assert(offsetof(Options, windowWidth) == 7152);
static_assert(offsetof(Options, windowHeight) == 7156);
static_assert(offsetof(Options, mipmaps) == 7160);
static_assert(offsetof(Options, reserved7161) == 7161);
static_assert(offsetof(Options, reflections) == 7164);
static_assert(offsetof(Options, lightAmbient) == 7168);
static_assert(offsetof(Options, lightSpecular) == 7184);
static_assert(offsetof(Options, lightDiffuse) == 7200);
static_assert(offsetof(Options, materialAmbient) == 7216);
static_assert(offsetof(Options, materialSpecular) == 7232);
static_assert(offsetof(Options, materialDiffuse) == 7248);
static_assert(offsetof(Options, materialShininess) == 7264);
static_assert(offsetof(Options, reserved7268) == 7268);
static_assert(offsetof(Options, backfaceCulling) == 7269);
static_assert(offsetof(Options, motionBlur) == 7270);
static_assert(offsetof(Options, billboards) == 7271);
static_assert(offsetof(Options, menuX) == 7276);
static_assert(offsetof(Options, menuY) == 7280);

// The version this program writes as versionSignature; a file whose signature differs by 0.5 or more is reset.
constexpr float kOptionsVersionSignature = 0.7f;

// The defaults: the field table, then profile 1 for player 1 and profile 7 for players 2 to 4, then the key
// delay and repeat defaults and profile 1 for player 1 once more.
Options defaultOptions();

// The thirteen default block colours (also restored by the dialog's colour reset).
void setDefaultBlockColors(Options& options);

// The presets of the first-start dialog: player style 0 "casual gamer, beginner", 1 "expert gamer";
// computer speed 0 "slow (no 3D card)" .. 3 "high end (>2GHz, GPU)".
void applyPresets(Options& options, int playerStyle, int computerSpeed);

// Copies `text` into a fixed text field, cut to the field width including the terminating NUL.
template <std::size_t N>
void copyTextField(char (&field)[N], const char* text) {
  std::size_t i = 0;
  for (; text && text[i] != '\0' && i + 1 < N; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = '\0';
}

// The text of a fixed text field up to its NUL; a field without one (a damaged file) ends at its width.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}
