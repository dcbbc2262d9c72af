#pragma once

#include <map>
#include <string>
#include <vector>

#include "fx/billboards.h"
#include "fx/game_events.h"
#include "fx/physics_dt.h"
#include "settings/options.h"
#include "tile/arena.h"
#include "tile/shapes.h"

// Counts nothing, shows nothing: the game only needs somewhere to send its sounds and texts.
struct QuietEvents : GameEvents {
  int sounds = 0;
  void playSound(SoundEffect, float, float, int) override { ++sounds; }
  void announce(const std::string&, Vec3f, float, float) override {}
};

// An arena with its own options, filled from ASCII rows (top row first):
//   '.'        empty
//   '1'..'9'   a one-block resting piece of that colour
//   'A'..'Z'   all cells of one letter form one resting piece, colour (letter - 'A') % 7 + 1
//   'a'..'z'   likewise, but still falling (landed clear)
// A piece's position is its lowest-leftmost cell; pieces are appended in order of first appearance (top row
// first, left to right) and load() returns their indices by character.
struct DemoFixture {
  Options options = defaultOptions();
  QuietEvents events;
  BillboardList billboards;
  Arena arena;

  DemoFixture() {
    physics_dt = 0.02f;
    buildShapeTables();
    arena.options = &options;
    arena.events = &events;
    arena.billboards = &billboards;
  }

  std::map<char, int> load(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    arena.rows = h;
    arena.columns = static_cast<int>(rows[0].size());
    arena.grid.resize(arena.rows, arena.columns);
    std::map<char, std::vector<std::pair<int, int>>> cells;
    std::vector<char> order;
    for (int i = 0; i < h; ++i) {
      for (int c = 0; c < static_cast<int>(rows[i].size()); ++c) {
        char ch = rows[i][c];
        if (ch == '.') continue;
        int row = h - 1 - i;
        if (ch >= '1' && ch <= '9') {
          arena.pieces.push_back(makePiece({{c, row}}, ch - '0', true));
          continue;
        }
        if (!cells.count(ch)) order.push_back(ch);
        cells[ch].push_back({c, row});
      }
    }
    std::map<char, int> index;
    for (char ch : order) {
      index[ch] = static_cast<int>(arena.pieces.size());
      arena.pieces.push_back(makePiece(cells[ch], (std::toupper(ch) - 'A') % 7 + 1, ch >= 'A' && ch <= 'Z'));
    }
    rebuildGrid(arena);
    return index;
  }

  static Piece makePiece(const std::vector<std::pair<int, int>>& cells, int color, bool settled) {
    int minC = 1 << 20, minR = 1 << 20;
    for (auto [c, r] : cells) {
      minC = std::min(minC, c);
      minR = std::min(minR, r);
    }
    Piece p;
    p.color = color;
    p.pos = p.drawPos = Vec3f{static_cast<float>(minC), static_cast<float>(minR), 0.0f};
    p.landed = settled ? 1 : 0;
    for (auto [c, r] : cells) {
      Block b;
      b.color = color;
      b.flags = colorClearable | lineClearable;
      b.offset = Vec3i{c - minC, r - minR, 0};
      p.blocks.push_back(b);
    }
    computeExtent(p);
    return p;
  }

  // Player 0's piece from absolute cells (offsets from the first cell given, which is its position).
  PlayerPiece& addPlayer(const std::vector<std::pair<int, int>>& cells, int color = 5) {
    PlayerPiece pp;
    Piece base = makePiece(cells, color, false);
    // Put the origin at the first cell so that turns have a pivot inside the piece.
    const auto [c0, r0] = cells.front();
    for (Block& b : base.blocks)
      b.offset =
          Vec3i{b.offset.x + static_cast<int>(base.pos.x) - c0, b.offset.y + static_cast<int>(base.pos.y) - r0, 0};
    base.pos = base.drawPos = Vec3f{static_cast<float>(c0), static_cast<float>(r0), 0.0f};
    computeExtent(base);
    static_cast<Piece&>(pp) = base;
    pp.active = 1;
    pp.lockTimer = 0.4f;
    pp.player = static_cast<int>(arena.players.size());
    arena.players.push_back(pp);
    rebuildGrid(arena);
    return arena.players.back();
  }

  // The grid as text rows, top first: '.' empty, '#' a dying block, '@' player 0's piece, else the piece's letter
  // code: the colour index in base 36.
  std::vector<std::string> render() {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> out;
    for (int r = arena.rows - 1; r >= 0; --r) {
      std::string line;
      for (int c = 0; c < arena.columns; ++c) {
        const Cell& cell = arena.cell(c, r);
        Block* b = arena.blockAt(cell);
        line += !b ? '.' : b->dying ? '#' : cell.piece.isPlayer ? '@' : kDigits[std::clamp(b->color, 0, 35)];
      }
      out.push_back(line);
    }
    return out;
  }
};
