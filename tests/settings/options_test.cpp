/*
 * Pins down the default options record byte by byte and checks the functions that change it. The
 * layout test copies defaultOptions() into a plain byte vector and reads it at fixed offsets, so
 * moving a field fails even if code using its name still compiles. The other tests work on the
 * fields: copyTextField must cut text to the width of its array, and applyPresets must set the
 * fields that belong to a player style and a computer speed. The preset tests start from changed
 * values, so that an assignment left out becomes visible.
 */
#include "stored/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_test_util.h"
#include "stored/control_profile.h"

namespace {

// The default record checked through its byte image at the file offsets, so that a field at the wrong place or
// with the wrong default fails here.
TEST(OptionsLayout, DefaultImageHoldsEveryDefaultAtItsOffset) {
  const std::vector<unsigned char> b = imageOf(defaultOptions());
  // Stops the test at once on a wrong size, since the reads below index the vector without a
  // bounds check and could run past its end.
  ASSERT_EQ(b.size(), 7284u);

  struct U8 {
    std::size_t off;
    int value;
  };
  const U8 flags[] = {{0, 1},    {8, 1},    {16, 1},   {17, 1},   {240, 1},  {280, 1},  {281, 1},  {282, 0},  {288, 0},
                      {6692, 1}, {6836, 1}, {6837, 1}, {6838, 1}, {6839, 1}, {6840, 1}, {6841, 1}, {7107, 1}, {7108, 1},
                      {7109, 0}, {7120, 1}, {7121, 1}, {7122, 1}, {7123, 1}, {7124, 1}, {7125, 1}, {7126, 1}, {7132, 1},
                      {7140, 1}, {7160, 1}, {7161, 0}, {7268, 1}, {7269, 1}, {7270, 0}, {7271, 1}};
  for (const U8& f : flags) EXPECT_EQ(b[f.off], f.value) << "offset " << f.off;

  struct I32 {
    std::size_t off;
    std::int32_t value;
  };
  const I32 ints[] = {{12, 1},      {248, 1},   {252, 1},  {256, 0},   {260, 1},  {264, 4},   {268, 4},
                      {272, 6},     {276, 0},   {284, 3},  {292, 150}, {296, 80}, {6684, 1},  {6688, 1},
                      {6832, 1024}, {7112, 20}, {7116, 0}, {7128, 3},  {7136, 2}, {7148, 20}, {7152, 0},
                      {7156, 0},    {7164, 0},  {7276, 0}, {7280, 0}};
  for (const I32& i : ints) EXPECT_EQ(i32At(b, i.off), i.value) << "offset " << i.off;

  struct F32 {
    std::size_t off;
    float value;
  };
  const F32 floats[] = {{4, 0.7f},    {228, 15.0f},  {232, 0.08f}, {236, 9.81f},  {244, 0.5f},   {6696, 15.0f},
                        {6700, 5.0f}, {6844, 0.75f}, {6848, 0.5f}, {7144, 0.15f}, {7264, 20.0f}, {7168, 0.1f},
                        {7180, 1.0f}, {7184, 0.4f},  {7196, 1.0f}, {7200, 1.0f},  {7212, 0.0f},  {7216, 0.4f},
                        {7228, 1.0f}, {7232, 1.0f},  {7248, 1.0f}, {7260, 1.0f}};
  for (const F32& f : floats) EXPECT_FLOAT_EQ(f32At(b, f.off), f.value) << "offset " << f.off;

  // Block colours: 13 RGBA from offset 20; purple (index 6) and golden yellow (index 12) as samples.
  EXPECT_FLOAT_EQ(f32At(b, 20 + 16 * 6 + 0), 0.5f);
  // A colour takes 16 bytes, four floats of 4 bytes each. Index 6 thus starts at 20 + 96 = 116,
  // and its blue value is at 124. The 13 colours end at 20 + 208 = 228, where the table of floats
  // above has its next entry.
  EXPECT_FLOAT_EQ(f32At(b, 20 + 16 * 6 + 8), 0.5f);
  EXPECT_FLOAT_EQ(f32At(b, 20 + 16 * 12 + 4), 193 / 255.0f);
  EXPECT_FLOAT_EQ(f32At(b, 20 + 16 * 9 + 0), 205 / 255.0f);

  EXPECT_EQ(textAt(b, 6704), "Generic Software");
  EXPECT_EQ(textAt(b, 6852), "music.pak");

  // Global bindings: kind at +0, key number at +12.
  struct Key {
    std::size_t off;
    std::int32_t sym;
  };
  // The offsets are 44 bytes apart, the space one binding takes. The fifth starts at 476 and ends
  // at 520, shortly before the first player block at 524.
  const Key globals[] = {{300, 276}, {344, 275}, {388, 273}, {432, 274}, {476, 112}};
  for (const Key& k : globals) {
    EXPECT_EQ(b[k.off], 2) << "offset " << k.off;
    EXPECT_EQ(i32At(b, k.off + 12), k.sym) << "offset " << k.off;
    EXPECT_EQ(b[k.off + 42], 1) << "offset " << k.off;
  }

  for (int p = 0; p < 4; ++p) {
    // Player blocks are 1540 bytes long and follow each other directly: they start at 524, 2064,
    // 3604 and 5144. The last one ends at 6684, the offset of the next entry in the table of
    // integers.
    const std::size_t base = 524 + 1540 * p;
    SCOPED_TRACE("player " + std::to_string(p + 1));
    EXPECT_EQ(textAt(b, base + 0), "");
    EXPECT_EQ(textAt(b, base + 16), "@");
    EXPECT_EQ(textAt(b, base + 167), "http://");
    EXPECT_EQ(textAt(b, base + 318), "http://");
    EXPECT_EQ(textAt(b, base + 469), "Hello!");
    EXPECT_FLOAT_EQ(f32At(b, base + 728), 0.4f);
    const std::int32_t reserved[16] = {0, 0, 1, 7, 5, 0, 1, 0, 0, 0, 0, 0, 2, -1, 4, 6};
    // Sixteen integers of 4 bytes fill 1436 to 1499, right up to the byte checked at 1500.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(i32At(b, base + 1436 + 4 * i), reserved[i]);
    EXPECT_EQ(b[base + 1500], 1);
    EXPECT_EQ(i32At(b, base + 1508), p);
    EXPECT_EQ(i32At(b, base + 1512), p == 0 ? 1 : 7);
    for (std::size_t i = 1516; i < 1540; ++i) EXPECT_EQ(b[base + i], 0) << "timer byte " << i;
    // Player 1 moves left with the Left key (Beginner); the others have nothing bound.
    const std::size_t left = base + 732;
    // A binding without a key has kind 0 and key number 0, but its byte at +42 is still 1, just as
    // in a bound one.
    EXPECT_EQ(b[left], p == 0 ? 2 : 0);
    EXPECT_EQ(i32At(b, left + 12), p == 0 ? 276 : 0);
    EXPECT_EQ(b[left + 42], 1);
  }
}

TEST(Options, TextFieldsAreCutToTheirWidth) {
  Options o = defaultOptions();
  copyTextField(o.playerSettings[0].playerName, "a name far longer than fifteen");
  EXPECT_EQ(std::string(o.playerSettings[0].playerName), "a name far long");
  // The field is 16 bytes wide, so 15 characters remain and the last byte holds the terminating
  // zero.
  EXPECT_EQ(std::strlen(o.playerSettings[0].playerName), 15u);
  // The neighbouring field is untouched.
  EXPECT_EQ(std::string(o.playerSettings[0].playerEmail), "@");
  // The longest text that fits: its 15 characters plus the zero fill the field exactly, so nothing
  // may be cut.
  copyTextField(o.playerSettings[0].playerName, "exactly15chars!");
  EXPECT_EQ(std::string(o.playerSettings[0].playerName), "exactly15chars!");
}

// One row of expected values for a computer speed. The rows are filled in by position, so
// reordering or adding a member means changing each row of the table to match.
struct PresetCase {
  int speed;
  int windowWidth, windowHeight;
  int playMusic, mipmaps, reserved7161, reserved7268, billboards, effectAmount, textureBlocks, specialEffects;
  int showBackground, blockRenderMode, reserved7136, showSky, showSinglePlayerExtras;
};

// Starting from a record where every field the presets may touch is "wrong", so that each assignment shows.
Options scrambled() {
  Options o = defaultOptions();
  // A window size no preset uses. Speed 0 replaces it with 640 x 480, while at the other speeds it
  // has to survive, which is why 1111 and 777 appear in their rows.
  o.windowWidth = 1111;
  o.windowHeight = 777;
  o.playMusic = o.playSoundEffects = o.mipmaps = o.reserved7268 = o.backfaceCulling = 0;
  // These start at 1 because presets clear them: motionBlur at each speed tested, reserved7161 at
  // speeds 0 and 1.
  o.reserved7161 = o.motionBlur = 1;
  o.billboards = o.textureBlocks = o.specialEffects = 0;
  o.showPlayerMarkers = o.showNextPieces = o.showSinglePlayerExtras = o.showSky = o.reserved7124 = 0;
  o.showBackground = 1;
  o.effectAmount = 99;
  o.blockRenderMode = 5;
  o.reserved7136 = 9;
  return o;
}

TEST(Presets, EachComputerSpeed) {
  const PresetCase cases[] = {
      {0, 640, 480, 0, 0, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0},
      {1, 1111, 777, 1, 1, 0, 1, 1, 20, 1, 1, 1, 3, 2, 1, 1},
      {2, 1111, 777, 1, 1, 1, 1, 1, 30, 1, 1, 1, 3, 2, 1, 1},
      {3, 1111, 777, 1, 1, 1, 1, 1, 30, 1, 1, 1, 3, 2, 1, 1},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed));
    Options o = scrambled();
    applyPresets(o, 5, c.speed);  // a player style that changes nothing
    EXPECT_EQ(o.computerSpeed, c.speed);
    EXPECT_EQ(o.windowWidth, c.windowWidth);
    EXPECT_EQ(o.windowHeight, c.windowHeight);
    EXPECT_EQ(o.playMusic, c.playMusic);
    EXPECT_EQ(o.playSoundEffects, 1);
    EXPECT_EQ(o.mipmaps, c.mipmaps);
    EXPECT_EQ(o.reserved7161, c.reserved7161);
    EXPECT_EQ(o.reserved7268, c.reserved7268);
    EXPECT_EQ(o.backfaceCulling, 1);
    EXPECT_EQ(o.motionBlur, 0);
    EXPECT_EQ(o.billboards, c.billboards);
    EXPECT_EQ(o.effectAmount, c.effectAmount);
    EXPECT_EQ(o.textureBlocks, c.textureBlocks);
    EXPECT_EQ(o.specialEffects, c.specialEffects);
    EXPECT_EQ(o.showPlayerMarkers, 1);
    EXPECT_EQ(o.showNextPieces, 1);
    EXPECT_EQ(o.showBackground, c.showBackground);
    EXPECT_EQ(o.blockRenderMode, c.blockRenderMode);
    EXPECT_EQ(o.reserved7136, c.reserved7136);
    EXPECT_EQ(o.reserved7124, 1);
    EXPECT_EQ(o.showSky, c.showSky);
    EXPECT_EQ(o.showSinglePlayerExtras, c.showSinglePlayerExtras);  // speed 0 leaves it alone
    // The key settings belong to the player style, which was not 0 or 1 here.
    EXPECT_EQ(o.keyDelayMs, 150);
    EXPECT_EQ(o.playerSettings[0].profile, 1);
  }
}

TEST(Presets, SpeedAboveThreeOnlyLogs) {
  Options o = scrambled();
  ::testing::internal::CaptureStderr();
  // The order inside applyPresets shows in the results: style 1 sets its key delay of 80 and the
  // speed 4 is stored, then the speed is rejected with a message. The fields that depend on the
  // speed keep their scrambled values.
  applyPresets(o, 1, 4);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\nwrong init-mode.");
  EXPECT_EQ(o.computerSpeed, 4);
  EXPECT_EQ(o.keyDelayMs, 80);  // the player style still applied before the check
  EXPECT_EQ(o.windowWidth, 1111);
  EXPECT_EQ(o.effectAmount, 99);
}

TEST(Presets, PlayerStyles) {
  Options o = defaultOptions();
  // Starts player 1 on a profile that neither style selects, so the switch to profile 2 and then
  // to profile 1 can be seen.
  applyControlProfile(o, o.playerSettings[0], 7);
  applyPresets(o, 1, 1);
  EXPECT_EQ(o.keyDelayMs, 80);
  EXPECT_EQ(o.keyRepeatMs, 50);
  EXPECT_EQ(o.playerSettings[0].profile, 2);
  // The profile number alone would not show that the keys were exchanged, so one binding is
  // checked too: 'x' under profile 2, Up under profile 1.
  EXPECT_EQ(o.playerSettings[0].binding(GameAction::RotateCw).key.keysym.sym, std::uint32_t{'x'});

  applyPresets(o, 0, 1);
  EXPECT_EQ(o.keyDelayMs, 150);
  EXPECT_EQ(o.keyRepeatMs, 80);
  EXPECT_EQ(o.playerSettings[0].profile, 1);
  EXPECT_EQ(o.playerSettings[0].binding(GameAction::RotateCw).key.keysym.sym, keys::Up);

  // 33 is the delay of neither style (150 for style 0, 80 for style 1), so an unwanted write would
  // show.
  o.keyDelayMs = 33;
  applyPresets(o, 2, 1);  // any other style leaves keys and profile alone
  EXPECT_EQ(o.keyDelayMs, 33);
  EXPECT_EQ(o.playerSettings[0].profile, 1);
  // Other players are never touched by presets.
  EXPECT_EQ(o.playerSettings[1].profile, 7);
}

}  // namespace
