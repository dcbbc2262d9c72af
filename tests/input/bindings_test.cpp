#include "input/bindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "stored/control_profile.h"
#include "stored/options.h"

namespace {

InputEvent incoming(std::uint8_t kind, std::uint32_t sym) {
  InputEvent e = keyBinding(sym);
  e.kind = kind;
  e.key.type = kind;
  return e;
}

TEST(Bindings, ActionsOnOneKeyActInPressOrder) {
  Options o = defaultOptions();
  PlayerSettings& p = o.playerSettings[0];
  applyControlProfile(o, p, 7);
  // Bound in an order unlike the press order.
  for (GameAction a : {GameAction::MoveDown, GameAction::RotateCw, GameAction::MoveLeft, GameAction::GravityGun,
                       GameAction::HardDrop, GameAction::MoveFarRight, GameAction::RotateXCcw})
    p.binding(a) = keyBinding('k');
  const std::vector<GameAction> pressed = pressedActions(incoming(media_event::KeyDown, 'k'), p);
  const std::vector<GameAction> expectedPress = {GameAction::GravityGun, GameAction::MoveLeft, GameAction::MoveFarRight,
                                                 GameAction::RotateXCcw, GameAction::RotateCw, GameAction::HardDrop,
                                                 GameAction::MoveDown};
  EXPECT_EQ(pressed, expectedPress);
  const std::vector<GameAction> released = releasedActions(incoming(media_event::KeyUp, 'k'), p);
  const std::vector<GameAction> expectedRelease = {GameAction::GravityGun, GameAction::MoveDown, GameAction::MoveLeft};
  EXPECT_EQ(released, expectedRelease);
  EXPECT_TRUE(pressedActions(incoming(media_event::KeyDown, 'j'), p).empty());
}

TEST(Bindings, PressOrderCoversEveryActionButHold) {
  std::vector<bool> seen(kGameActionCount, false);
  for (GameAction a : kPressOrder) {
    EXPECT_FALSE(seen[actionIndex(a)]);
    seen[actionIndex(a)] = true;
  }
  for (int a = 0; a < kGameActionCount; ++a) EXPECT_EQ(seen[a], a != actionIndex(GameAction::Hold)) << a;
}

TEST(Bindings, RouteOfEachEventKind) {
  using namespace media_event;
  auto axis = [](int v) { return axisBinding(0, static_cast<std::int16_t>(v)); };
  struct Case {
    InputEvent event;
    InputRoute route;
  };
  InputEvent mouseDown = unboundInput(), mouseUp = unboundInput(), joyUp = joyButtonBinding(1), motion = unboundInput();
  mouseDown.kind = MouseButtonDown;
  mouseUp.kind = MouseButtonUp;
  joyUp.kind = JoyButtonUp;
  motion.kind = MouseMotion;
  const Case cases[] = {
      {incoming(KeyDown, 'a'), InputRoute::Press},
      {incoming(KeyUp, 'a'), InputRoute::Release},
      {mouseDown, InputRoute::Press},
      {mouseUp, InputRoute::Release},
      {joyButtonBinding(1), InputRoute::Press},
      {joyUp, InputRoute::Release},
      {axis(-32768), InputRoute::Press},
      {axis(-8001), InputRoute::Press},
      {axis(-8000), InputRoute::None},
      {axis(-7999), InputRoute::Release},
      {axis(0), InputRoute::Release},
      {axis(7999), InputRoute::Release},
      {axis(8000), InputRoute::None},
      {axis(8001), InputRoute::Press},
      {motion, InputRoute::None},
      {unboundInput(), InputRoute::None},
  };
  for (const Case& c : cases) EXPECT_EQ(routeOf(c.event), c.route) << int{c.event.kind} << " " << c.event.joyAxis.value;
}

TEST(Bindings, GlobalBindingsReactToPressesOnly) {
  Options o = defaultOptions();
  EXPECT_TRUE(isPauseEvent(o, incoming(media_event::KeyDown, 'p')));
  EXPECT_FALSE(isPauseEvent(o, incoming(media_event::KeyUp, 'p')));
  EXPECT_FALSE(isPauseEvent(o, incoming(media_event::KeyDown, 'o')));
  EXPECT_TRUE(isMenuUpEvent(o, incoming(media_event::KeyDown, keys::Up)));
  EXPECT_FALSE(isMenuUpEvent(o, incoming(media_event::KeyDown, keys::Down)));
  EXPECT_TRUE(isMenuDownEvent(o, incoming(media_event::KeyDown, keys::Down)));
}

// F11 switches fullscreen unless a player in the game bound it.
TEST(Bindings, AKeyIsBoundByAPlayerOnlyAmongThePlayersInTheGame) {
  Options o = defaultOptions();
  const InputEvent f11 = incoming(media_event::KeyDown, keys::F11);
  EXPECT_FALSE(boundByAPlayer(o, f11, 4)) << "no profile binds F11";
  o.playerSettings[1].binding(GameAction::HardDrop) = keyBinding(keys::F11);
  EXPECT_FALSE(boundByAPlayer(o, f11, 1)) << "player 2 is not in a one-player game";
  EXPECT_TRUE(boundByAPlayer(o, f11, 2));
  EXPECT_FALSE(boundByAPlayer(o, incoming(media_event::KeyUp, keys::F11), 2)) << "a release presses nothing";
}

}  // namespace
