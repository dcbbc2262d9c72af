#include "input/game_input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fx/physics_dt.h"
#include "input/control_profile.h"
#include "settings/options.h"
#include "tile/arena.h"
#include "tile/control.h"
#include "tile/shapes.h"

namespace {

class GameInput : public ::testing::Test {
 protected:
  void SetUp() override {
    physics_dt = 0.02f;
    buildShapeTables();
    options = defaultOptions();
    options.gameStyle = 0;
    options.tileStyle = 0;
    arena.options = &options;
    setUpPlayfield(arena, 20, 10);
    ASSERT_EQ(arena.players.size(), 1u);
    ASSERT_FALSE(arena.players[0].blocks.empty());
  }

  InputEvent key(std::uint8_t kind, std::uint32_t sym) {
    InputEvent e = keyBinding(sym);
    e.kind = kind;
    e.key.type = kind;
    return e;
  }
  InputEvent axis(std::int16_t value) {
    MediaEvent ev{};
    ev.jaxis = JoyAxisRecord{media_event::JoyAxisMotion, 0, 0, 0, value};
    return inputFromEvent(ev);
  }
  // Leftmost column covered by the player's piece.
  int leftColumn() {
    const PlayerPiece& pp = arena.players[0];
    int left = 1000;
    for (const Block& b : pp.blocks) left = std::min(left, static_cast<int>(std::floor(pp.pos.x)) + b.offset.x);
    return left;
  }

  Options options;
  Arena arena;
};

TEST_F(GameInput, TwoActionsOnOneKeyActInPressOrder) {
  PlayerSettings& p = options.playerSettings[0];
  // MoveRight comes before MoveFarLeft in the press order, so the piece ends at the left wall; the other order
  // would leave it one column off the wall.
  p.binding(GameAction::MoveFarLeft) = keyBinding('k');
  p.binding(GameAction::MoveRight) = keyBinding('k');
  routeGameEvent(arena, key(media_event::KeyDown, 'k'), 0);
  EXPECT_EQ(leftColumn(), 0);
  EXPECT_TRUE(p.rightTimer.armed());
  routeGameEvent(arena, key(media_event::KeyUp, 'k'), 0);
  EXPECT_FALSE(p.rightTimer.armed());
}

TEST_F(GameInput, PressAndReleaseDriveThePlayersFlags) {
  PlayerSettings& p = options.playerSettings[0];
  p.binding(GameAction::GravityGun) = keyBinding('g');
  p.binding(GameAction::MoveDown) = keyBinding('g');
  routeGameEvent(arena, key(media_event::KeyDown, 'g'), 0);
  EXPECT_EQ(arena.players[0].gunHeld, 1);
  EXPECT_EQ(arena.players[0].softDrop, 1);
  routeGameEvent(arena, key(media_event::KeyUp, 'g'), 0);
  EXPECT_EQ(arena.players[0].gunHeld, 0);
  EXPECT_EQ(arena.players[0].softDrop, 0);
  // Another player's bindings are not consulted for player 0, and a missing player is ignored.
  routeGameEvent(arena, key(media_event::KeyDown, 'g'), 3);
  routeGameEvent(arena, key(media_event::KeyDown, 'g'), 17);
}

TEST_F(GameInput, JoystickAxisPressesAndCentreReleases) {
  PlayerSettings& p = options.playerSettings[0];
  applyControlProfile(options, p, 3);
  const int before = leftColumn();
  routeGameEvent(arena, axis(-30000), 0);
  EXPECT_EQ(leftColumn(), before - 1);
  EXPECT_TRUE(p.leftTimer.armed());
  routeGameEvent(arena, axis(-31000), 0);  // still held: no second step while armed
  EXPECT_EQ(leftColumn(), before - 1);
  routeGameEvent(arena, axis(-8000), 0);  // the edge of the dead zone does nothing
  EXPECT_TRUE(p.leftTimer.armed());
  routeGameEvent(arena, axis(100), 0);
  EXPECT_FALSE(p.leftTimer.armed());
}

}  // namespace
