#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/tile/arena_fixture.h"

// The tile tests' ASCII arena (tests/tile/arena_fixture.h) with what the computer-player and mouse tests add:
// a player's piece from cells, and the grid read back as text.
struct DemoFixture : ArenaFixture {
  static Piece makePiece(const std::vector<std::pair<int, int>>& cells, int color, bool settled) {
    return ArenaFixture::makePiece(cells, color, colorClearable | lineClearable, settled);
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
