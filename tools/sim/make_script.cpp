// cubelune-sim-script: writes an --input script for cubelune-sim by playing a Classic game with a simple greedy
// placement (fewest holes, lowest stack, most rows), recording every action it presses. The game is
// deterministic, so replaying the script reproduces the game exactly.
//   cubelune-sim-script [--pieces N] > tests/sim/classic_clears.input
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "fx/billboards.h"
#include "fx/physics_dt.h"
#include "rules/game_styles.h"
#include "rules/session.h"
#include "s/random.h"
#include "sim_events.h"
#include "stored/options.h"
#include "tile/control.h"
#include "tile/shapes.h"

namespace {
const char* actionName(GameAction a) {
  switch (a) {
    case GameAction::RotateCw:
      return "RotateCw";
    case GameAction::MoveLeft:
      return "MoveLeft";
    case GameAction::MoveRight:
      return "MoveRight";
    case GameAction::HardDrop:
      return "HardDrop";
    default:
      return "Hold";
  }
}

// Score of the arena's occupancy with `p` dropped where it stands: rows completed, holes and height.
double scorePlacement(Arena& a, const Piece& p) {
  std::vector<std::vector<int>> occ(static_cast<std::size_t>(a.rows),
                                    std::vector<int>(static_cast<std::size_t>(a.columns), 0));
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.columns; ++c) occ[r][c] = a.cell(c, r).empty() ? 0 : 1;
  for (const Block& b : p.blocks) {
    int c = blockColumn(p, b), r = blockRow(p, b);
    if (r >= a.rows) return -1e9;  // would lock above the top
    occ[r][c] = 1;
  }
  int lines = 0, holes = 0, height = 0, bump = 0, prevH = -1;
  for (int r = 0; r < a.rows; ++r) {
    bool full = true;
    for (int c = 0; c < a.columns; ++c) full = full && occ[r][c];
    lines += full;
  }
  for (int c = 0; c < a.columns; ++c) {
    int h = 0;
    for (int r = a.rows - 1; r >= 0; --r)
      if (occ[r][c]) {
        h = r + 1;
        break;
      }
    for (int r = 0; r < h; ++r) holes += !occ[r][c];
    height += h;
    if (prevH >= 0) bump += std::abs(h - prevH);
    prevH = h;
  }
  return 8.0 * lines - 3.5 * holes - 0.5 * height - 0.2 * bump;
}
}  // namespace

int main(int argc, char** argv) {
  int maxPieces = 120;
  if (argc == 3 && std::string(argv[1]) == "--pieces") maxPieces = std::atoi(argv[2]);
  physics_dt = 0.02f;
  game_random::setState(1);
  buildShapeTables();
  Options options = defaultOptions();
  applyGameStyle(options, static_cast<int>(enum_game_style::Classic), 0);
  SimEvents events;
  BillboardList billboards;
  std::vector<std::string> lines;
  std::cout.setstate(std::ios::failbit);  // the game's own log is not part of the script
  {
    GameSession s;
    s.options = &options;
    s.events = &events;
    s.billboards = &billboards;
    newGame(s, 0, 0);
    int planned = -1;
    for (std::int64_t step = 0; step < 100000 && !s.arena.gameOver; ++step) {
      const std::int64_t clock = (step + 1) * 20;
      s.arena.clockMs = clock;
      Arena& a = s.arena;
      auto press = [&](GameAction act) {
        actionPress(s, 0, act);
        lines.push_back(std::to_string(step) + " press " + actionName(act));
        if (act == GameAction::MoveLeft || act == GameAction::MoveRight) {
          actionRelease(s, 0, act);
          lines.push_back(std::to_string(step) + " release " + actionName(act));
        }
      };
      if (a.stats.pieces != planned && a.arenaAtRest && a.stats.pieces < maxPieces) {
        planned = a.stats.pieces;
        PlayerPiece& pp = a.players[0];
        removePiece(a, pp);
        double best = -1e18;
        int bestRot = 0, bestX = 0;
        for (int rot = 0; rot < 4; ++rot) {
          Piece c = pp;
          for (int k = 0; k < rot; ++k) turnBlocks(c, 2, -90.0f);
          for (int x = -3; x < a.columns + 3; ++x) {
            Piece t = c;
            t.pos.x = static_cast<float>(x);
            t.pos.y = std::floor(pp.pos.y);
            if (!fits(a, t, t.pos.x, t.pos.y)) continue;
            while (fits(a, t, t.pos.x, t.pos.y - 1.0f)) t.pos.y -= 1.0f;
            double v = scorePlacement(a, t);
            if (v > best) {
              best = v;
              bestRot = rot;
              bestX = x;
            }
          }
        }
        placePiece(a, pp);
        for (int k = 0; k < bestRot; ++k) press(GameAction::RotateCw);
        for (int guard = 0; guard < 30 && static_cast<int>(a.players[0].pos.x) != bestX; ++guard)
          press(static_cast<int>(a.players[0].pos.x) < bestX ? GameAction::MoveRight : GameAction::MoveLeft);
        press(GameAction::HardDrop);
      }
      stepGame(s, clock, clock);
      billboards_tick(billboards, physics_dt);
      events.endStep();
    }
  }
  std::cout.clear();
  std::cout << "# A Classic game (cubelune-sim --style 0) played by cubelune-sim-script: one line per action,\n"
               "# STEP press|release ACTION [PLAYER], applied before that step (counted from 0).\n";
  for (const auto& l : lines) std::cout << l << "\n";
  return 0;
}
