#include "input/game_input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fx/physics_dt.h"
#include "rules/session.h"
#include "stored/control_profile.h"
#include "stored/game_style.h"
#include "stored/options.h"
#include "tile/control.h"
#include "tile/shapes.h"

namespace {

class GameInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    physics_dt = 0.02f;
    buildShapeTables();
    options = defaultOptions();
    options.gameStyle = 0;
    options.tileStyle = 0;
    session.options = &options;
    newGame(session, 0, 0);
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
  GameSession session;
  GameInput input;
  Arena& arena = session.arena;
};

TEST_F(GameInputTest, TwoActionsOnOneKeyActInPressOrder) {
  PlayerSettings& p = options.playerSettings[0];
  // MoveRight comes before MoveFarLeft in the press order, so the piece ends at the left wall; the other order
  // would leave it one column off the wall.
  p.binding(GameAction::MoveFarLeft) = keyBinding('k');
  p.binding(GameAction::MoveRight) = keyBinding('k');
  routeGameEvent(session, input, key(media_event::KeyDown, 'k'), 0);
  EXPECT_EQ(leftColumn(), 0);
  EXPECT_TRUE(p.rightTimer.armed());
  routeGameEvent(session, input, key(media_event::KeyUp, 'k'), 0);
  EXPECT_FALSE(p.rightTimer.armed());
}

TEST_F(GameInputTest, PressAndReleaseDriveThePlayersFlags) {
  PlayerSettings& p = options.playerSettings[0];
  p.binding(GameAction::GravityGun) = keyBinding('g');
  p.binding(GameAction::MoveDown) = keyBinding('g');
  routeGameEvent(session, input, key(media_event::KeyDown, 'g'), 0);
  EXPECT_EQ(arena.players[0].gunHeld, 1);
  EXPECT_EQ(arena.players[0].softDrop, 1);
  routeGameEvent(session, input, key(media_event::KeyUp, 'g'), 0);
  EXPECT_EQ(arena.players[0].gunHeld, 0);
  EXPECT_EQ(arena.players[0].softDrop, 0);
  // Another player's bindings are not consulted for player 0, and a missing player is ignored.
  routeGameEvent(session, input, key(media_event::KeyDown, 'g'), 3);
  routeGameEvent(session, input, key(media_event::KeyDown, 'g'), 17);
}

TEST_F(GameInputTest, JoystickAxisPressesAndCentreReleases) {
  PlayerSettings& p = options.playerSettings[0];
  applyControlProfile(options, p, 3);
  const int before = leftColumn();
  routeGameEvent(session, input, axis(-30000), 0);
  EXPECT_EQ(leftColumn(), before - 1);
  EXPECT_TRUE(p.leftTimer.armed());
  routeGameEvent(session, input, axis(-31000), 0);  // still held: no second step while armed
  EXPECT_EQ(leftColumn(), before - 1);
  routeGameEvent(session, input, axis(-8000), 0);  // the edge of the dead zone does nothing
  EXPECT_TRUE(p.leftTimer.armed());
  routeGameEvent(session, input, axis(100), 0);
  EXPECT_FALSE(p.leftTimer.armed());
}

}  // namespace

namespace {

MediaEvent keyEvent(std::uint8_t type, std::uint32_t sym) {
  MediaEvent e{};
  e.key.type = type;
  e.key.state = type == media_event::KeyDown ? media_event::Pressed : media_event::Released;
  e.key.keysym.sym = sym;
  return e;
}

MediaEvent focusEvent(std::uint8_t gain, std::uint8_t state) {
  MediaEvent e{};
  e.active = ActiveEventRecord{media_event::ActiveEvent, gain, state};
  return e;
}

TEST_F(GameInputTest, PauseEscapeAndFocusLoss) {
  enum class Before { Running, Paused, Demo, Over };
  struct Case {
    const char* what;
    Before before;
    MediaEvent event;
    GameInputReply reply;
    bool pausedAfter;
  };
  const Case cases[] = {
      {"Escape pauses with the menu", Before::Running, keyEvent(media_event::KeyDown, keys::Escape),
       GameInputReply::PausedToMenu, true},
      {"Escape resumes", Before::Paused, keyEvent(media_event::KeyDown, keys::Escape), GameInputReply::Resumed, false},
      {"Pause key pauses", Before::Running, keyEvent(media_event::KeyDown, keys::Pause), GameInputReply::Paused, true},
      {"pause binding resumes", Before::Paused, keyEvent(media_event::KeyDown, 'p'), GameInputReply::Resumed, false},
      {"focus lost pauses as Escape", Before::Running, focusEvent(0, media_event::AppInputFocus),
       GameInputReply::PausedToMenu, true},
      {"focus lost while paused", Before::Paused, focusEvent(0, media_event::AppInputFocus), GameInputReply::None,
       true},
      {"focus regained resumes nothing", Before::Paused, focusEvent(1, media_event::AppInputFocus),
       GameInputReply::None, true},
      {"pointer leaving is no focus loss", Before::Running, focusEvent(0, media_event::AppMouseFocus),
       GameInputReply::None, false},
      {"demo keeps running on focus loss", Before::Demo, focusEvent(0, media_event::AppInputFocus),
       GameInputReply::None, false},
      {"demo ignores Escape", Before::Demo, keyEvent(media_event::KeyDown, keys::Escape), GameInputReply::None, false},
      {"ended game: focus loss", Before::Over, focusEvent(0, media_event::AppInputFocus), GameInputReply::None, false},
      {"ended game: Escape to the start menu", Before::Over, keyEvent(media_event::KeyDown, keys::Escape),
       GameInputReply::ToStartMenu, false},
  };
  for (const Case& c : cases) {
    newGame(session, 0, 0);
    session.demo = c.before == Before::Demo;
    if (c.before == Before::Paused) pauseGame(session, 0);
    if (c.before == Before::Over) arena.gameOver = 1;
    GameInput input;
    EXPECT_EQ(gameEvent(session, input, c.event, 100), c.reply) << c.what;
    EXPECT_EQ(session.paused, c.pausedAfter) << c.what;
  }
  session.demo = false;
}

TEST_F(GameInputTest, KeysMoveThePieceUnlessPausedOrMouseOnly) {
  options.playerSettings[0].binding(GameAction::MoveFarLeft) = keyBinding('k');
  for (const int style : {0, static_cast<int>(enum_game_style::MouseOMania)}) {
    for (const bool paused : {false, true}) {
      options.gameStyle = style;
      newGame(session, 0, 0);
      if (paused) pauseGame(session, 0);
      GameInput input;
      input.mouse.mouseSteering = 1;
      const int before = leftColumn();
      gameEvent(session, input, keyEvent(media_event::KeyDown, 'k'), 100);
      const bool moves = style == 0 && !paused;
      EXPECT_EQ(leftColumn() < before, moves) << "style " << style << (paused ? " paused" : "");
      EXPECT_EQ(input.mouse.mouseSteering, 0) << "any key press lets the mouse go";
    }
  }
}

}  // namespace

namespace {

MediaEvent padEvent(std::uint8_t type, std::uint8_t control, std::int16_t value = 0, std::uint8_t number = 0) {
  MediaEvent e{};
  e.pad = PadRecord{type, number, number, control, value};
  return e;
}
MediaEvent padButton(std::uint8_t control, bool down) {
  return padEvent(down ? media_event::PadButtonDown : media_event::PadButtonUp, control, down ? 1 : 0);
}

// A recognised pad plays the first player through its table, beside the keyboard, and its Start is Escape.
TEST_F(GameInputTest, ARecognisedPadPlaysThroughItsTable) {
  auto& ps = arena.players[0];
  const int start = leftColumn();
  gameEvent(session, input, padButton(pad::DpadLeft, true), 0);
  EXPECT_EQ(leftColumn(), start - 1);
  EXPECT_TRUE(options.playerSettings[0].leftTimer.armed());
  // The stick holds the same move: letting go of the D-pad keeps it held, the stick centred lets it go.
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::LeftX, -30000), 0);
  gameEvent(session, input, padButton(pad::DpadLeft, false), 0);
  EXPECT_TRUE(options.playerSettings[0].leftTimer.armed());
  // A stick shaking beyond half its travel is one press, not many.
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::LeftX, -20000), 0);
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::LeftX, -32768), 0);
  EXPECT_EQ(leftColumn(), start - 1);
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::LeftX, 12000), 0);  // between: no change
  EXPECT_TRUE(options.playerSettings[0].leftTimer.armed());
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::LeftX, 300), 0);
  EXPECT_FALSE(options.playerSettings[0].leftTimer.armed());

  // Soft drop on the stick, the gravity gun on the right trigger past half its travel.
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::LeftY, 30000), 0);
  EXPECT_EQ(ps.softDrop, 1);
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::LeftY, 0), 0);
  EXPECT_EQ(ps.softDrop, 0);
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::TriggerRight, 10000), 0);
  EXPECT_EQ(ps.gunHeld, 0);
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::TriggerRight, 32767), 0);
  EXPECT_EQ(ps.gunHeld, 1);
  gameEvent(session, input, padEvent(media_event::PadAxisMotion, pad::TriggerRight, 0), 0);
  EXPECT_EQ(ps.gunHeld, 0);

  // The keys the edge made of the pad for the menus do nothing in the game.
  MediaEvent menuLeft = keyEvent(media_event::KeyDown, keys::Left);
  menuLeft.key.which = media_event::PadKeys;
  options.playerSettings[0].binding(GameAction::MoveLeft) = keyBinding(keys::Left);
  gameEvent(session, input, menuLeft, 0);
  EXPECT_EQ(leftColumn(), start - 1);
  EXPECT_TRUE(gameEventIgnores(menuLeft));
  // The keyboard plays the same player beside the pad.
  gameEvent(session, input, keyEvent(media_event::KeyDown, keys::Left), 0);
  EXPECT_EQ(leftColumn(), start - 2);

  // Start pauses with the menu and resumes, as Escape does.
  EXPECT_EQ(gameEvent(session, input, padButton(pad::Start, true), 0), GameInputReply::PausedToMenu);
  EXPECT_TRUE(session.paused);
  EXPECT_EQ(gameEvent(session, input, padButton(pad::Start, true), 10), GameInputReply::Resumed);
  EXPECT_FALSE(session.paused);
}

TEST_F(GameInputTest, APadDrivesThePlayerWithoutJoystickBindingsAndItsLossPauses) {
  // Player 1 with the "Joystick 0" profile keeps it; pad 0 on joystick 1 goes to player 2, pad 1 to player 3.
  applyControlProfile(options, options.playerSettings[0], 3);
  EXPECT_EQ(padPlayer(options, 1, 0), 1);
  EXPECT_EQ(padPlayer(options, 2, 1), 2);
  // A pad whose joystick a player has bound drives nobody through the table (it would act twice).
  EXPECT_EQ(padPlayer(options, 0, 0), -1);
  EXPECT_EQ(padPlayer(options, 3, media_event::kMaxPads), -1);

  // In a one-player game, losing the pad of player 2 changes nothing; losing player 1's pauses, and its held move
  // lets go.
  const MediaEvent lostOther = padEvent(media_event::PadRemoved, 0, 0, 0);
  MediaEvent lostOther1 = lostOther;
  lostOther1.pad.which = 1;
  EXPECT_EQ(gameEvent(session, input, lostOther1, 0), GameInputReply::None);
  EXPECT_FALSE(session.paused);

  options = defaultOptions();
  options.gameStyle = 0;
  gameEvent(session, input, padButton(pad::DpadRight, true), 0);
  EXPECT_TRUE(options.playerSettings[0].rightTimer.armed());
  EXPECT_EQ(gameEvent(session, input, lostOther, 0), GameInputReply::PausedToMenu);
  EXPECT_TRUE(session.paused);
  EXPECT_FALSE(options.playerSettings[0].rightTimer.armed());
  EXPECT_EQ(gameEvent(session, input, lostOther, 0), GameInputReply::None) << "already paused";
}

}  // namespace
