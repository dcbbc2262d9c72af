// Replays: a game recorded by the runner plays back to the same end; the file stays small; a damaged, cut,
// foreign, newer or other-rules file is refused with a reason and never read past its end.
#include "input/replay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "input/game_runner.h"
#include "rules/game_styles.h"
#include "s/crc32.h"
#include "s/random.h"
#include "stored/game_style.h"
#include "tile/shapes.h"

namespace {

struct KeptReplays : ReplaySink {
  std::vector<std::string> files;
  std::vector<GameStatistics> stats;
  void keepReplay(std::string bytes, const GameStatistics& s) override {
    files.push_back(std::move(bytes));
    stats.push_back(s);
  }
};

MediaEvent keyEvent(bool down, std::uint32_t sym) {
  MediaEvent e{};
  e.key.type = down ? media_event::KeyDown : media_event::KeyUp;
  e.key.state = down ? media_event::Pressed : media_event::Released;
  e.key.keysym.sym = sym;
  return e;
}

// What a played game left behind, to compare with its replay.
struct Outcome {
  GameStatistics stats;
  std::vector<int> dealt;
  std::size_t pieces = 0;
  int level = 0;
  std::int64_t steps = 0;
};

void expectSame(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.stats.score, b.stats.score);
  EXPECT_EQ(a.stats.lines, b.stats.lines);
  EXPECT_EQ(a.stats.pieces, b.stats.pieces);
  EXPECT_EQ(a.stats.duration, b.stats.duration);
  EXPECT_EQ(a.dealt, b.dealt);
  EXPECT_EQ(a.pieces, b.pieces);
  EXPECT_EQ(a.level, b.level);
}

// A Classic game played through a runner the way the window feeds it: real-time clocks with jitter, several steps
// to a frame, keys, a pause and resume from the menu, an option changed while paused, mouse events, and a game
// played to its end by dropping pieces.
Outcome playRecordedGame(KeptReplays& kept, bool variableDt) {
  physics_dt = 0.02f;
  game_random::setState(4242);
  Options options = defaultOptions();
  BillboardList billboards;
  std::vector<int> dealt;
  RunnerParts parts;
  parts.options = &options;
  parts.billboards = &billboards;
  parts.dealLog = &dealt;
  parts.replays = &kept;
  GameRunner runner(parts);
  runner.startGame(static_cast<int>(enum_game_style::Classic), 2, false, 1000, 5000);
  EXPECT_TRUE(runner.recording());
  Outcome out;
  std::int64_t clock = 1000;
  for (std::int64_t frame = 0; frame < 200000 && !runner.session().arena.gameOver; ++frame) {
    clock += 17 + frame % 5;  // a frame's real time
    const int key = static_cast<int>(frame % 40);
    if (key == 3) runner.event(keyEvent(true, keys::Up), clock);
    if (key == 4) runner.event(keyEvent(false, keys::Up), clock);
    if (key == 9) runner.event(keyEvent(true, frame % 80 < 40 ? keys::Left : keys::Right), clock);
    if (key == 11) runner.event(keyEvent(false, frame % 80 < 40 ? keys::Left : keys::Right), clock);
    if (key == 20) runner.action(0, GameAction::HardDrop, true, clock);
    if (key == 21) runner.action(0, GameAction::HardDrop, false, clock);
    if (frame == 60) runner.event(keyEvent(true, keys::Escape), clock);  // pause with the menu
    if (frame == 70) {                                                   // changed in the menus while paused
      options.billboards = options.billboards ? 0 : 1;
      options.gravity *= 3.0f;
    }
    if (frame == 90) runner.command(SessionCommand::Resume, clock);
    if (frame % 7 == 0) {
      MouseEvent m;
      m.type = MouseEventType::Motion;
      m.pointer.x = static_cast<int>(frame % 640);
      m.pointer.y = 200;
      m.pointer.cell = GridPoint{static_cast<int>(frame % 10), 3};
      runner.mouse(m);
    }
    runner.pointer(MousePointer{std::nullopt, static_cast<int>(frame % 320), 100});
    const float dt = variableDt ? 0.004f + 0.001f * static_cast<float>(frame % 17) : 0.02f;
    for (int s = 0; s < 1 + static_cast<int>(frame % 2); ++s) {
      runner.step(dt, clock, clock + 4000);
      ++out.steps;
    }
  }
  for (int i = 0; i < 20; ++i) {
    clock += 20;
    runner.step(0.02f, clock, clock + 4000);
  }
  out.stats = runner.session().arena.stats;
  out.dealt = dealt;
  out.pieces = runner.session().arena.pieces.size();
  out.level = runner.session().arena.level;
  return out;
}

Outcome playBack(const std::string& file) {
  ReplayReader reader;
  EXPECT_EQ(reader.open(file), "");
  game_random::setState(1);  // the replay sets it
  Options options = defaultOptions();
  BillboardList billboards;
  std::vector<int> dealt;
  RunnerParts parts;
  parts.options = &options;
  parts.billboards = &billboards;
  parts.dealLog = &dealt;
  GameRunner runner(parts);
  runner.startReplay(reader.header());
  Outcome out;
  ReplayStep step;
  std::int64_t clock = 0, ticks = 0;
  while (reader.next(step)) {
    runner.playStep(step);
    clock = step.clockMs;
    ticks = step.ticksMs;
  }
  out.stats = runner.session().arena.stats;  // the statistics handed over at the last recorded step
  for (int i = 0; i < 20; ++i) runner.step(0.02f, clock += 20, ticks += 20);
  out.dealt = dealt;
  out.pieces = runner.session().arena.pieces.size();
  out.level = runner.session().arena.level;
  return out;
}

TEST(Replay, ARecordedGamePlaysBackToTheSameEnd) {
  buildShapeTables();
  for (const bool variableDt : {false, true}) {
    KeptReplays kept;
    const Outcome played = playRecordedGame(kept, variableDt);
    ASSERT_EQ(kept.files.size(), 1u) << "one finished game, one replay";
    EXPECT_GT(played.stats.pieces, 10);
    EXPECT_EQ(kept.stats[0].score, played.stats.score);
    const Outcome replayed = playBack(kept.files[0]);
    expectSame(played, replayed);
  }
}

TEST(Replay, ADemoAndAnUnfinishedGameAreNotKept) {
  buildShapeTables();
  Options options = defaultOptions();
  KeptReplays kept;
  RunnerParts parts;
  parts.options = &options;
  parts.replays = &kept;
  GameRunner runner(parts);
  runner.newGame(true, 0, 0);
  EXPECT_FALSE(runner.recording());
  runner.newGame(false, 0, 0);
  EXPECT_TRUE(runner.recording());
  runner.step(0.02f, 20, 20);
  runner.command(SessionCommand::QuitGame, 40);
  EXPECT_FALSE(runner.recording());
  for (std::int64_t c = 60; c < 2000; c += 20) runner.step(0.02f, c, c);
  EXPECT_TRUE(kept.files.empty());
}

// Ten minutes in the window: about 50 steps a second with clocks that jitter as frames do, and a key pressed and
// let go about twice a second.
TEST(Replay, TenMinutesFitIn64KiB) {
  ReplayHeader h;
  h.rulesVersion = kGameRulesVersion;
  h.options = defaultOptions();
  h.options.playerSettings[0].playerName[0] = 'x';
  ReplayWriter writer(h);
  std::int64_t clock = 0;
  const std::uint32_t keys[] = {keys::Left, keys::Right, keys::Up, keys::Space};
  for (int step = 0; step < 10 * 60 * 50; ++step) {
    clock += 20 + (step * 7 % 5) - 2;
    if (step % 25 == 0) {
      ReplayItem item;
      item.kind = ReplayItem::Kind::Event;
      item.clockMs = clock - 3;
      item.event = keyEvent(step % 50 == 0, keys[(step / 50) % 4]);
      writer.add(item);
    }
    writer.endStep(0.02f, clock, clock);
  }
  const std::string file = writer.finish();
  EXPECT_LE(file.size(), 64u * 1024u);
  ReplayReader reader;
  ASSERT_EQ(reader.open(file), "");
  ReplayStep step;
  int steps = 0, events = 0;
  std::int64_t last = 0;
  while (reader.next(step)) {
    ++steps;
    events += static_cast<int>(step.items.size());
    last = step.clockMs;
  }
  EXPECT_EQ(steps, 30000);
  EXPECT_EQ(events, 1200);
  EXPECT_EQ(last, clock);
}

// Mouse play as the window records it, 60 frames a second over 50 steps a second: every 0.4 s a gesture moves the
// pointer to another cell over `glideFrames` frames (a mouse event each frame; the motion event itself is left out,
// gameEventIgnores) and clicks there (button down and up, each an event and a mouse event), every fourth gesture
// a drag. Returns the file and what each step took.
std::string recordMousePlay(int seconds, int glideFrames, std::vector<std::vector<ReplayItem>>& written) {
  ReplayHeader h;
  h.rulesVersion = kGameRulesVersion;
  h.options = defaultOptions();
  ReplayWriter writer(h);
  std::vector<ReplayItem> pending;
  auto add = [&](const ReplayItem& item) {
    writer.add(item);
    pending.push_back(item);
  };
  auto cellAt = [](int x, int y) { return GridPoint{(x - 300) / 40, (500 - y) / 25}; };
  int x = 400, y = 300, fromX = 400, fromY = 300, toX = 400, toY = 300;
  bool held = false;
  std::int64_t clock = 0, stepClock = 0;
  int gesture = 0;
  MousePointer lastPointer{cellAt(x, y), x, y};
  auto mouse = [&](MouseEventType type, MouseButton button) {
    ReplayItem m;
    m.kind = ReplayItem::Kind::Mouse;
    m.mouse.type = type;
    m.mouse.button = button;
    m.mouse.leftHeld = held;
    m.mouse.pointer = MousePointer{cellAt(x, y), x, y};
    add(m);
    lastPointer = m.mouse.pointer;
  };
  for (int frame = 0; frame < seconds * 60; ++frame) {
    clock += frame % 3 == 0 ? 16 : 17;
    const int phase = frame % 24;
    if (phase == 0) {
      ++gesture;
      fromX = x;
      fromY = y;
      toX = 300 + (gesture * 137) % 400;
      toY = 150 + (gesture * 89) % 350;
    }
    if (phase < glideFrames) {
      x = fromX + (toX - fromX) * (phase + 1) / glideFrames;
      y = fromY + (toY - fromY) * (phase + 1) / glideFrames;
      mouse(MouseEventType::Motion, MouseButton::None);
    } else if (phase == 9 || phase == 12) {
      const bool down = phase == 9;
      const bool right = gesture % 3 == 0;
      held = down && !right;
      ReplayItem e;
      e.kind = ReplayItem::Kind::Event;
      e.clockMs = clock - 3;
      e.event.button.type = down ? media_event::MouseButtonDown : media_event::MouseButtonUp;
      e.event.button.button = right ? media_event::ButtonRight : media_event::ButtonLeft;
      e.event.button.state = down ? 1 : 0;
      e.event.button.x = static_cast<std::uint16_t>(x);
      e.event.button.y = static_cast<std::uint16_t>(y);
      add(e);
      mouse(down ? MouseEventType::ButtonDown : MouseEventType::ButtonUp, right ? MouseButton::Right : MouseButton::Left);
    } else if ((phase == 10 || phase == 11) && held && gesture % 4 == 0) {
      x += 20;  // a drag one column on
      mouse(MouseEventType::Motion, MouseButton::None);
    }
    // The steps due by this frame, the first handing over the pointer (an item only when it moved).
    bool first = true;
    while (stepClock + 20 <= clock) {
      stepClock += 20;
      if (first) {
        first = false;
        const MousePointer p{cellAt(x, y), x, y};
        if (p.x != lastPointer.x || p.y != lastPointer.y || p.cell != lastPointer.cell) {
          ReplayItem item;
          item.kind = ReplayItem::Kind::Pointer;
          item.mouse.pointer = p;
          add(item);
          lastPointer = p;
        }
      }
      writer.endStep(0.02f, clock, clock);
      written.push_back(std::move(pending));
      pending.clear();
    }
  }
  return writer.finish();
}

// Ten minutes of mouse play in 64 KiB: the pointer jumping to its cell (a move a frame, as a pointer set down
// elsewhere arrives) before each click, and every item read back exactly as written. Gliding over 8 frames (a mouse
// event every frame of the 8) is measured too: it takes more, and is only reported.
TEST(Replay, TenMinutesOfMousePlayFitIn64KiB) {
  for (const int glideFrames : {1, 8}) {
    std::vector<std::vector<ReplayItem>> written;
    const std::string file = recordMousePlay(600, glideFrames, written);
    std::cout << "\nten minutes of mouse play, " << glideFrames << " frame(s) of motion a gesture: " << file.size()
              << " bytes, " << file.size() / 600 << " bytes a second\n";
    if (glideFrames == 1) {
      EXPECT_LE(file.size(), 64u * 1024u);
    }

    ReplayReader reader;
    ASSERT_EQ(reader.open(file), "");
    ReplayStep step;
    std::size_t index = 0;
    while (reader.next(step)) {
      ASSERT_LT(index, written.size());
      const std::vector<ReplayItem>& want = written[index];
      ASSERT_EQ(step.items.size(), want.size()) << "step " << index;
      for (std::size_t i = 0; i < want.size(); ++i) {
        const ReplayItem& a = want[i];
        const ReplayItem& b = step.items[i];
        ASSERT_EQ(a.kind, b.kind) << "step " << index << " item " << i;
        if (a.kind == ReplayItem::Kind::Event) {
          EXPECT_EQ(a.clockMs, b.clockMs);
          EXPECT_EQ(std::memcmp(a.event.bytes, b.event.bytes, sizeof a.event.bytes), 0) << "step " << index;
        } else {
          EXPECT_EQ(a.mouse.pointer.x, b.mouse.pointer.x);
          EXPECT_EQ(a.mouse.pointer.y, b.mouse.pointer.y);
          EXPECT_EQ(a.mouse.pointer.cell, b.mouse.pointer.cell);
          EXPECT_EQ(a.mouse.type, b.mouse.type);
          EXPECT_EQ(a.mouse.button, b.mouse.button);
          EXPECT_EQ(a.mouse.leftHeld, b.mouse.leftHeld);
        }
      }
      ++index;
    }
    EXPECT_EQ(index, written.size());
  }
}

// A small valid replay to damage.
std::string sampleFile() {
  ReplayHeader h;
  h.rulesVersion = kGameRulesVersion;
  h.buildId = "test";
  h.options = defaultOptions();
  ReplayWriter writer(h);
  ReplayItem item;
  item.kind = ReplayItem::Kind::Action;
  item.clockMs = 10;
  item.action = GameAction::HardDrop;
  item.press = true;
  writer.add(item);
  for (int i = 1; i <= 100; ++i) writer.endStep(0.02f, 20 * i, 20 * i);
  return writer.finish();
}

// The check value over everything after it, as the writer stores it, so that a crafted change gets past it.
std::string withCrc(std::string file) {
  std::uint32_t table[256];
  crc32Table(table);
  const std::uint32_t crc = crc32(file.size() - 10, file.data() + 10, table);
  std::memcpy(file.data() + 6, &crc, 4);
  return file;
}

TEST(Replay, DamagedFilesAreRefusedWithAReason) {
  const std::string good = sampleFile();
  {
    ReplayReader reader;
    ASSERT_EQ(reader.open(good), "");
  }
  const std::size_t stepsAt = good.size() - 8;  // inside the steps, before the end mark
  auto patched = [&](std::size_t at, std::uint8_t value) {
    std::string f = good;
    f[at] = static_cast<char>(value);
    return f;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // part of the message
  };
  std::string newer = good;
  newer[4] = static_cast<char>(kReplayFormatVersion + 1);
  std::string older = good;
  older[4] = static_cast<char>(kReplayFormatVersion - 1);
  std::string otherRules = good;
  otherRules[10] = static_cast<char>(kGameRulesVersion + 1);
  std::string moreSteps = good;
  moreSteps[moreSteps.size() - 1] = 0x00;  // one more step where the end mark was
  moreSteps.push_back(static_cast<char>(0xFF));
  const Case cases[] = {
      {"empty", "", "not a replay"},
      {"foreign", "\x89PNG\r\n\x1a\n0000000000000000", "not a replay"},
      {"magic only", good.substr(0, 4), "cut short"},
      {"cut in the header", good.substr(0, 30), "check value"},
      {"cut in the steps", good.substr(0, good.size() - 3), "check value"},
      {"a flipped byte", patched(stepsAt, static_cast<std::uint8_t>(good[stepsAt] ^ 0x10)), "check value"},
      {"newer format", newer, "newer version"},
      {"older format", withCrc(older), "older version"},
      {"format zero", withCrc(patched(4, 0)), "format version"},
      {"other rules", withCrc(otherRules), "other game rules"},
      {"cut with a fresh check value", withCrc(good.substr(0, good.size() - 1)), "step"},
      {"an unknown step mark", withCrc(patched(stepsAt, 0xC3)), "step"},
      {"a step more than the header says", withCrc(moreSteps), "more steps"},
      {"bytes after the end", withCrc(good + "x"), "after its end"},
      {"a huge step count", withCrc([&] {
         std::string f = good;
         const std::uint32_t n = 0xFFFFFFFFu;
         std::memcpy(f.data() + 10 + 4 + 1 + 4 + 4 + 4 + 4 + 8 + 8, &n, 4);
         return f;
       }()),
       "more steps than a replay can"},
  };
  for (const Case& c : cases) {
    ReplayReader reader;
    const std::string problem = reader.open(c.bytes);
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": \"" << problem << "\"";
    ReplayStep step;
    EXPECT_FALSE(reader.next(step)) << c.what << ": a refused file hands out no step";
  }
}

}  // namespace
