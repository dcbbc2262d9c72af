/*
 * Builds the settings record in memory: a complete set of defaults, and presets that overwrite
 * part of an existing record. The defaults start from a zeroed record, fill in the shared fields
 * and each player's block, and finish by applying control profiles, which need those blocks in
 * place. The presets change only player 1's controls plus the sound and graphics fields tied to a
 * speed class, so names, colours and the other players' settings survive them.
 */
#include "stored/options.h"

#include <cstring>

#include "s/log.h"
#include "stored/control_profile.h"
#include "stored/game_style.h"

namespace {

// Taking the array by reference makes the compiler reject anything that is not exactly four
// floats.
void setRgba(float (&c)[4], float r, float g, float b, float a) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
}

// Prepares one player's block before any control profile is applied to it. The index is
// zero-based: index 0 gets device 0 (keyboard) and profile 1, while index 2 gets device 2
// (joystick 2) and profile 7. These profile numbers match the ones defaultOptions applies
// afterwards, so keep the two in step.
void setPlayerDefaults(PlayerSettings& p, int index) {
  copyTextField(p.playerName, "");
  copyTextField(p.playerEmail, "@");
  copyTextField(p.playerPicture, "http://");
  copyTextField(p.playerWebsite, "http://");
  copyTextField(p.playerGreets, "Hello!");
  p.lockDelay = 0.4f;
  // Every action starts unbound, so no binding is left as raw zero bytes.
  for (InputEvent& b : p.bindings) b = unboundInput();
  static constexpr std::int32_t kReserved[16] = {0, 0, 1, 7, 5, 0, 1, 0, 0, 0, 0, 0, 2, -1, 4, 6};
  for (int i = 0; i < 16; ++i) p.reserved1436[i] = kReserved[i];
  p.profileApplied = 1;
  p.device = index;
  p.profile = index == 0 ? 1 : 7;
  p.leftTimer = RepeatTimer{0, 0.0f, 0.0f};
  p.rightTimer = RepeatTimer{0, 0.0f, 0.0f};
}

}  // namespace

void setDefaultBlockColors(Options& o) {
  setRgba(o.blockColors[0], 0, 0, 0, 1);
  setRgba(o.blockColors[1], 1, 0, 0, 1);
  setRgba(o.blockColors[2], 0, 1, 0, 1);
  setRgba(o.blockColors[3], 0, 0, 1, 1);
  setRgba(o.blockColors[4], 1, 1, 0, 1);
  setRgba(o.blockColors[5], 0, 1, 1, 1);
  setRgba(o.blockColors[6], 0.5f, 0, 0.5f, 1);
  setRgba(o.blockColors[7], 1, 0.5f, 0, 1);
  setRgba(o.blockColors[8], 1, 1, 1, 1);
  // The float divisor matters: 205 / 255.0f gives about 0.804, whereas integer division would give
  // 0.
  setRgba(o.blockColors[9], 205 / 255.0f, 127 / 255.0f, 50 / 255.0f, 1);
  setRgba(o.blockColors[10], 192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1);
  setRgba(o.blockColors[11], 212 / 255.0f, 175 / 255.0f, 55 / 255.0f, 1);
  setRgba(o.blockColors[12], 1, 193 / 255.0f, 37 / 255.0f, 1);
}

Options defaultOptions() {
  Options o;
  // This also supplies the default of fields not assigned below, such as logConsole, colorPalette,
  // shapeCues, fixedUiSize and showFrameRate. A new field whose default is not zero needs its own
  // assignment.
  std::memset(&o, 0, sizeof o);  // padding and reserved gaps start as zero

  o.hogCpu = 1;
  o.versionSignature = kOptionsVersionSignature;
  o.usingDefaults = 1;
  // Speed class 1 goes with the values below: applying player style 0 and speed 1 writes the same
  // numbers to the fields that preset sets directly. Change both places together.
  o.computerSpeed = 1;
  o.createShortcut = 1;
  o.reserved17 = 1;
  setDefaultBlockColors(o);
  o.animationSpeed = 15.0f;
  o.snapTolerance = 0.08f;
  o.gravity = 9.81f;
  o.fixedTimeStep = 1;
  o.clearTime = 0.5f;
  o.players = 1;
  o.gameStyle = static_cast<int>(enum_game_style::Color);
  o.startLevel = 0;
  o.gameLength = 1;
  o.tileStyle = 4;
  o.colorLineLength = 4;
  o.colors = 6;
  o.squareClearArea = 0;
  o.delLines = 1;
  o.delColors = 1;
  o.fuse = 0;
  o.pushDepth = 3;
  o.grabInput = 0;
  o.keyDelayMs = 150;
  o.keyRepeatMs = 80;
  o.reservedBinding300 = keyBinding(keys::Left);
  o.reservedBinding344 = keyBinding(keys::Right);
  o.menuUpKey = keyBinding(keys::Up);
  o.menuDownKey = keyBinding(keys::Down);
  o.pauseKey = keyBinding('p');
  for (int p = 0; p < kMaxPlayers; ++p) setPlayerDefaults(o.playerSettings[p], p);
  o.widthIndex = 1;
  o.heightIndex = 1;
  o.reserved6692 = 1;
  o.reserved6696 = 15.0f;
  o.reserved6700 = 5.0f;
  copyTextField(o.audioDevice, "Generic Software");
  o.reserved6832 = 1024;
  o.playMusic = 1;
  o.playSoundEffects = 1;
  o.rotateSound = 1;
  o.moveSound = 1;
  o.reserved6840[0] = 1;
  o.reserved6840[1] = 1;
  o.musicVolume = 0.75f;
  o.reserved6848 = 0.5f;
  copyTextField(o.reserved6852, "music.pak");
  o.shuffleMusic = 1;
  o.specialEffects = 1;
  o.fullscreen = 0;
  o.effectAmount = 20;
  o.guideLines = 0;
  o.smoothMovement = 1;
  o.showPlayerMarkers = 1;
  o.showNextPieces = 1;
  o.showSinglePlayerExtras = 1;
  o.reserved7124 = 1;
  o.showBackground = 1;
  o.showSky = 1;
  o.blockRenderMode = 3;
  o.recordMotionJpeg = 1;
  o.reserved7136 = 2;
  o.textureBlocks = 1;
  o.blockBevel = 0.15f;
  o.sphereDetail = 20;
  o.windowWidth = 0;
  o.windowHeight = 0;
  o.mipmaps = 1;
  o.reserved7161 = 0;
  o.reflections = 0;
  setRgba(o.lightAmbient, 0.1f, 0.1f, 0.1f, 1.0f);
  setRgba(o.lightSpecular, 0.4f, 0.4f, 0.4f, 1.0f);
  setRgba(o.lightDiffuse, 1.0f, 1.0f, 1.0f, 0.0f);
  setRgba(o.materialAmbient, 0.4f, 0.4f, 0.4f, 1.0f);
  setRgba(o.materialSpecular, 1.0f, 1.0f, 1.0f, 1.0f);
  setRgba(o.materialDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
  o.materialShininess = 20.0f;
  o.reserved7268 = 1;
  o.backfaceCulling = 1;
  o.motionBlur = 0;
  o.billboards = 1;
  o.menuX = 0;
  o.menuY = 0;

  // The profile applications, in their fixed order.
  applyControlProfile(o, o.playerSettings[0], 1);
  for (int p = 1; p < kMaxPlayers; ++p) applyControlProfile(o, o.playerSettings[p], 7);
  // Sets the delays again so that the last application for player 1 starts from 150 and 80,
  // whatever the calls before it left there.
  o.keyDelayMs = 150;
  o.keyRepeatMs = 80;
  applyControlProfile(o, o.playerSettings[0], 1);
  return o;
}

// The two choices are independent. Style 1 with speed 2, for example, gives delays of 80 and 50
// ms, profile 2 and an effect amount of 30. A style other than 0 or 1 leaves the controls alone.
void applyPresets(Options& o, int playerStyle, int computerSpeed) {
  o.computerSpeed = computerSpeed;
  if (playerStyle == 0) {
    o.keyDelayMs = 150;
    o.keyRepeatMs = 80;
    applyControlProfile(o, o.playerSettings[0], 1);
  } else if (playerStyle == 1) {
    o.keyDelayMs = 80;
    o.keyRepeatMs = 50;
    applyControlProfile(o, o.playerSettings[0], 2);
  }
  // The player style has already taken effect here; only the speed-dependent fields below are
  // skipped.
  if (computerSpeed > 3) {
    logError("\nwrong init-mode.");
    return;
  }
  // The slow class is the only one that fixes the window size, and it returns early because the
  // block shared by the faster classes would turn its savings back on.
  if (computerSpeed == 0) {
    o.windowWidth = 640;
    o.windowHeight = 480;
    o.playMusic = 0;
    o.playSoundEffects = 1;
    o.mipmaps = 0;
    o.reserved7161 = 0;
    o.reserved7268 = 0;
    o.backfaceCulling = 1;
    o.motionBlur = 0;
    o.billboards = 0;
    o.effectAmount = 10;
    o.textureBlocks = 0;
    o.specialEffects = 0;
    o.showPlayerMarkers = 1;
    o.showNextPieces = 1;
    o.showBackground = 0;
    o.blockRenderMode = 2;
    o.reserved7136 = 0;
    o.reserved7124 = 1;
    o.showSky = 0;
    return;
  }
  // Only these two fields differ between classes 1 to 3; classes 2 and 3 get identical values.
  if (computerSpeed == 1) {
    o.reserved7161 = 0;
    o.effectAmount = 20;
  } else if (computerSpeed == 2 || computerSpeed == 3) {
    o.reserved7161 = 1;
    o.effectAmount = 30;
  }
  // The lower bound keeps a negative speed, which passes the check above, from changing these
  // fields.
  if (computerSpeed >= 1) {
    o.specialEffects = 1;
    o.textureBlocks = 1;
    o.billboards = 1;
    o.motionBlur = 0;
    o.backfaceCulling = 1;
    o.reserved7268 = 1;
    o.mipmaps = 1;
    o.playSoundEffects = 1;
    o.playMusic = 1;
    o.showPlayerMarkers = 1;
    o.showNextPieces = 1;
    o.showSinglePlayerExtras = 1;
    o.blockRenderMode = 3;
    o.reserved7136 = 2;
    o.reserved7124 = 1;
    o.showSky = 1;
  }
}
