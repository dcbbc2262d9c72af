/*
 * Checks how raw input events turn into game actions: which bindings an event presses or releases,
 * and in which order the actions come out. Bindings and incoming events share one type,
 * InputEvent, so the tests build both with the same helpers and compare them through the functions
 * under test. Keys and buttons have separate press and release events. Axes and hats do not, so
 * for them the answer has to come from the axis value or from the hat's position before and after.
 */
#include "input/bindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "stored/control_profile.h"
#include "stored/options.h"

namespace {

// Starts from a key binding and changes it into the wanted event. The kind is stored twice, in the
// event and in its key record, and both are set so that they agree.
InputEvent incoming(std::uint8_t kind, std::uint32_t sym) {
  InputEvent e = keyBinding(sym);
  e.kind = kind;
  e.key.type = kind;
  return e;
}

TEST(Bindings, ActionsOnOneKeyActInPressOrder) {
  Options o = defaultOptions();
  PlayerSettings& p = o.playerSettings[0];
  // The profile supplies the starting bindings; the loop below then puts seven actions on the same
  // key.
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
  // Only three of the seven actions react to a release, and in an order of their own: MoveDown
  // comes before MoveLeft here, but after it on a press.
  const std::vector<GameAction> expectedRelease = {GameAction::GravityGun, GameAction::MoveDown, GameAction::MoveLeft};
  EXPECT_EQ(released, expectedRelease);
  EXPECT_TRUE(pressedActions(incoming(media_event::KeyDown, 'j'), p).empty());
}

TEST(Bindings, PressOrderCoversEveryActionButHold) {
  std::vector<bool> seen(kGameActionCount, false);
  for (GameAction a : kPressOrder) {
    // Catches an action listed twice, which would act twice on one press; the loop at the end
    // catches one that was left out.
    EXPECT_FALSE(seen[actionIndex(a)]);
    seen[actionIndex(a)] = true;
  }
  for (int a = 0; a < kGameActionCount; ++a) EXPECT_EQ(seen[a], a != actionIndex(GameAction::Hold)) << a;
}

TEST(Bindings, RouteOfEachEventKind) {
  using namespace media_event;
  // Beyond 8000 on either side an axis presses, inside it releases, and exactly 8000 does neither.
  // The gap keeps a stick at the limit from flickering. The value -32768 is included because its
  // absolute value does not fit into 16 bits.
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
  // The kind is a byte-sized number; without the conversion to int it would be printed as a
  // character.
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
  // Index 1 is player 2, and the last argument below is the number of players in the game, so this
  // binding counts only from two players on.
  o.playerSettings[1].binding(GameAction::HardDrop) = keyBinding(keys::F11);
  EXPECT_FALSE(boundByAPlayer(o, f11, 1)) << "player 2 is not in a one-player game";
  EXPECT_TRUE(boundByAPlayer(o, f11, 2));
  EXPECT_FALSE(boundByAPlayer(o, incoming(media_event::KeyUp, keys::F11), 2)) << "a release presses nothing";
}

}  // namespace

namespace {

// Takes the positions as before, now, while the record stores now first and before second;
// swapping them would turn presses into releases.
InputEvent hatEvent(std::uint8_t which, std::uint8_t hat, std::uint8_t before, std::uint8_t now) {
  MediaEvent e{};
  e.jhat = JoyHatRecord{media_event::JoyHatMotion, which, hat, now, before};
  return inputFromEvent(e);
}

// Builds an event from joystick 0. The rest byte says at which end the axis rests; 0 means that
// nothing is known about it.
InputEvent axisEvent(std::uint8_t axis, std::int16_t value, std::uint8_t rest) {
  MediaEvent e{};
  e.jaxis = JoyAxisRecord{media_event::JoyAxisMotion, 0, axis, rest, value};
  return inputFromEvent(e);
}

// A hat binds like a button per direction: a diagonal holds two, moving round lets go of one and presses the next.
TEST(Bindings, HatDirectionsPressAndRelease) {
  PlayerSettings player = defaultOptions().playerSettings[0];
  // Every default binding is cleared first, so that only the three hat directions below can
  // answer.
  for (InputEvent& b : player.bindings) b = unboundInput();
  player.binding(GameAction::MoveLeft) = hatBinding(0, 0, hat::Left);
  player.binding(GameAction::MoveDown) = hatBinding(0, 0, hat::Down);
  player.binding(GameAction::RotateCw) = hatBinding(0, 0, hat::Up);
  using A = std::vector<GameAction>;
  struct Case {
    InputEvent event;
    A pressed, released;
  };
  // Directions are bits, and a diagonal is two of them together. A direction is pressed when its
  // bit is new and released when its bit has gone: from left and down to up, one action is pressed
  // and two are released. An unchanged position does neither.
  const Case cases[] = {
      {hatEvent(0, 0, 0, hat::Left), {GameAction::MoveLeft}, {}},
      {hatEvent(0, 0, hat::Left, hat::Left | hat::Down), {GameAction::MoveDown}, {}},
      {hatEvent(0, 0, 0, hat::Left | hat::Down), {GameAction::MoveLeft, GameAction::MoveDown}, {}},
      {hatEvent(0, 0, hat::Left | hat::Down, hat::Up),
       {GameAction::RotateCw},
       {GameAction::MoveDown, GameAction::MoveLeft}},
      {hatEvent(0, 0, hat::Left, 0), {}, {GameAction::MoveLeft}},
      {hatEvent(0, 0, hat::Left, hat::Left), {}, {}},
      {hatEvent(0, 1, 0, hat::Left), {}, {}},  // another hat
      {hatEvent(1, 0, 0, hat::Left), {}, {}},  // another joystick
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pressedActions(c.event, player), c.pressed) << int(hatBefore(c.event)) << " -> " << int(hatNow(c.event));
    EXPECT_EQ(releasedActions(c.event, player), c.released)
        << int(hatBefore(c.event)) << " -> " << int(hatNow(c.event));
  }
  // A hat is a global binding too.
  Options o = defaultOptions();
  o.pauseKey = hatBinding(0, 0, hat::Up);
  // A diagonal counts as well, as long as it contains the bound direction.
  EXPECT_TRUE(isPauseEvent(o, hatEvent(0, 0, 0, hat::Up | hat::Right)));
  EXPECT_FALSE(isPauseEvent(o, hatEvent(0, 0, hat::Up, 0)));
}

// A trigger rests at an end: its binding is pressed only past the middle, and a jump back to rest lets it go. A
// binding without the rest byte keeps the old rule.
TEST(Bindings, AnAxisThatRestsAtAnEndPressesPastTheMiddle) {
  for (std::uint8_t rest : {axis_rest::Low, axis_rest::High}) {
    // The binding holds the value at the far end from rest, as learnt from a trigger pulled all
    // the way.
    InputEvent trigger = axisBinding(5, rest == axis_rest::Low ? 32767 : -32768);
    trigger.joyAxis.pad = rest;
    // Mirrors the scale for a trigger that rests high, so one table serves both: 33000 gives 232
    // when resting low and -233 when resting high, each just past the middle.
    const auto from = [rest](int travelled) {  // 0 at rest, 65535 at the far end
      const int v = rest == axis_rest::Low ? -32768 + travelled : 32767 - travelled;
      return axisEvent(5, static_cast<std::int16_t>(v), rest);
    };
    struct Case {
      int travelled;
      bool presses, releases;
    };
    // The middle lies at about 32768: 32000 does not press yet, 33000 does. Near rest the trigger
    // releases, and in between, as at 20000, it does neither, so a half-pulled trigger keeps its
    // state.
    const Case cases[] = {{0, false, true},      {8000, false, true},  {20000, false, false},
                          {32000, false, false}, {33000, true, false}, {65535, true, false}};
    for (const Case& c : cases) {
      EXPECT_EQ(pressesBinding(from(c.travelled), trigger), c.presses) << int(rest) << " " << c.travelled;
      EXPECT_EQ(releasesBinding(from(c.travelled), trigger), c.releases) << int(rest) << " " << c.travelled;
    }
    EXPECT_FALSE(pressesBinding(axisEvent(4, 32767, rest), trigger)) << "another axis";
  }
  // A binding without the rest byte (one learnt from a trigger's rest before) keeps the old rule.
  const InputEvent old = axisBinding(5, -30000);
  EXPECT_TRUE(pressesBinding(axisEvent(5, -30000, 0), old));
  // The binding lies on the negative side, so a value at the positive end does not press it, even
  // though the event carries a rest byte.
  EXPECT_FALSE(pressesBinding(axisEvent(5, 32767, axis_rest::Low), old));
}

}  // namespace
