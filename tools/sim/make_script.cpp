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
#include "input/game_runner.h"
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

// The arena's cells as the planner sees them: taken by anything but player 0's piece, which is the one it places.
using Occupancy = std::vector<std::vector<int>>;
Occupancy occupancy(const Arena& a) {
  const PieceRef own{0, 1};
  Occupancy occ(static_cast<std::size_t>(a.rows), std::vector<int>(static_cast<std::size_t>(a.columns), 0));
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.columns; ++c) occ[r][c] = !a.cell(c, r).empty() && !(a.cell(c, r).piece == own);
  return occ;
}

// Whether `p` fits at (x, y) among `occ`, as the game's fits sees it: inside the walls and the floor, any height.
bool fitsIn(const Occupancy& occ, const Piece& p, float x, float y) {
  const int rows = static_cast<int>(occ.size());
  const int columns = rows > 0 ? static_cast<int>(occ[0].size()) : 0;
  for (const Block& b : p.blocks) {
    const int c = floorToInt(x) + b.offset.x, r = floorToInt(y) + b.offset.y;
    if (c < 0 || c >= columns || r < 0) return false;
    if (r < rows && occ[r][c]) return false;
  }
  return true;
}

// Score of the occupancy with `p` dropped where it stands: rows completed, holes and height.
double scorePlacement(Occupancy occ, const Piece& p) {
  const int rows = static_cast<int>(occ.size());
  const int columns = rows > 0 ? static_cast<int>(occ[0].size()) : 0;
  for (const Block& b : p.blocks) {
    int c = blockColumn(p, b), r = blockRow(p, b);
    if (r >= rows) return -1e9;  // would lock above the top
    occ[r][c] = 1;
  }
  int lines = 0, holes = 0, height = 0, bump = 0, prevH = -1;
  for (int r = 0; r < rows; ++r) {
    bool full = true;
    for (int c = 0; c < columns; ++c) full = full && occ[r][c];
    lines += full;
  }
  for (int c = 0; c < columns; ++c) {
    int h = 0;
    for (int r = rows - 1; r >= 0; --r)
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
    RunnerParts parts;
    parts.options = &options;
    parts.events = &events;
    parts.billboards = &billboards;
    parts.popups = &events.popups;
    GameRunner runner(parts);
    runner.newGame(false, 0, 0);
    int planned = -1;
    for (std::int64_t step = 0; step < 100000 && !runner.session().arena.gameOver; ++step) {
      const std::int64_t clock = (step + 1) * 20;
      auto press = [&](GameAction act) {
        runner.action(0, act, true, clock);
        lines.push_back(std::to_string(step) + " press " + actionName(act));
        if (act == GameAction::MoveLeft || act == GameAction::MoveRight) {
          runner.action(0, act, false, clock);
          lines.push_back(std::to_string(step) + " release " + actionName(act));
        }
      };
      // The planner only looks; the actions it chooses reach the game through the runner.
      const Arena& a = runner.session().arena;
      if (a.stats.pieces != planned && a.arenaAtRest && a.stats.pieces < maxPieces) {
        planned = a.stats.pieces;
        const Occupancy occ = occupancy(a);
        const PlayerPiece& pp = a.players[0];
        double best = -1e18;
        int bestRot = 0, bestX = 0;
        for (int rot = 0; rot < 4; ++rot) {
          Piece c = pp;
          for (int k = 0; k < rot; ++k) turnBlocks(c, 2, -90.0f);
          for (int x = -3; x < a.columns + 3; ++x) {
            Piece t = c;
            t.pos.x = static_cast<float>(x);
            t.pos.y = std::floor(pp.pos.y);
            if (!fitsIn(occ, t, t.pos.x, t.pos.y)) continue;
            while (fitsIn(occ, t, t.pos.x, t.pos.y - 1.0f)) t.pos.y -= 1.0f;
            double v = scorePlacement(occ, t);
            if (v > best) {
              best = v;
              bestRot = rot;
              bestX = x;
            }
          }
        }
        for (int k = 0; k < bestRot; ++k) press(GameAction::RotateCw);
        for (int guard = 0; guard < 30 && static_cast<int>(a.players[0].pos.x) != bestX; ++guard)
          press(static_cast<int>(a.players[0].pos.x) < bestX ? GameAction::MoveRight : GameAction::MoveLeft);
        press(GameAction::HardDrop);
      }
      runner.step(physics_dt, clock, clock);
    }
  }
  std::cout.clear();
  std::cout << "# A Classic game (cubelune-sim --style 0) played by cubelune-sim-script: one line per action,\n"
               "# STEP press|release ACTION [PLAYER], applied before that step (counted from 0).\n";
  for (const auto& l : lines) std::cout << l << "\n";
  return 0;
}
