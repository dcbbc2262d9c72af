#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "fx/billboards.h"
#include "fx/game_events.h"
#include "fx/physics_dt.h"
#include "stored/options.h"
#include "tile/arena.h"
#include "tile/shapes.h"

// Records what the game asks of the platform.
struct RecordingEvents : GameEvents {
  struct Sound {
    SoundEffect id;
    float gain, delay;
    int repeats;
  };
  std::vector<Sound> sounds;
  std::vector<std::string> popups;
  void playSound(SoundEffect id, float gain, float delay, int repeats) override {
    sounds.push_back({id, gain, delay, repeats});
  }
  void announce(const std::string& text, Vec3f, float, float) override { popups.push_back(text); }
  void pointerText(const std::string& text, int, int) override { popups.push_back(text); }
  int count(SoundEffect id) const {
    int n = 0;
    for (const auto& s : sounds) n += s.id == id;
    return n;
  }
};

// An arena wired to its own options and recorders, filled from ASCII rows (top row first):
//   '.'        empty
//   '1'..'9'   a one-block piece of that colour (so colour runs are made of separate pieces)
//   'A'..'Z'   all cells of one letter form one piece, colour (letter - 'A') % 7 + 1
//   'a'..'z'   likewise, but the piece is not settled (landed clear)
// Pieces are appended in order of first appearance, scanning from the top row down and left to right; a piece's
// position is its lowest-leftmost cell, its blocks carry both clearing flags.
struct ArenaFixture {
  Options options = defaultOptions();
  RecordingEvents events;
  BillboardList billboards;
  TrailEntries trail;
  ArenaContext context;
  Arena arena;

  ArenaFixture() {
    physics_dt = 0.02f;
    buildShapeTables();
    context.options = &options;
    context.events = &events;
    context.billboards = &billboards;
    context.trail = &trail;
    arena.context = &context;
  }

  void setSize(int rows, int columns) {
    arena.rows = rows;
    arena.columns = columns;
    arena.grid.resize(rows, columns);
    clearGrid(arena);
  }

  // Adds the pieces drawn in `rows` (top first) and rebuilds the grid. Returns the indices of the new pieces by
  // their character.
  std::map<char, int> load(const std::vector<std::string>& rows, int flags = colorClearable | lineClearable) {
    if (arena.rows == 0) setSize(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    const int h = static_cast<int>(rows.size());
    std::map<char, std::vector<std::pair<int, int>>> cells;
    std::vector<char> order;
    std::map<char, int> index;
    int singles = 0;
    for (int i = 0; i < h; ++i) {
      for (int c = 0; c < static_cast<int>(rows[i].size()); ++c) {
        char ch = rows[i][c];
        if (ch == '.') continue;
        int row = h - 1 - i;
        if (ch >= '1' && ch <= '9') {
          Piece p = makePiece({{c, row}}, ch - '0', flags, true);
          arena.pieces.push_back(p);
          ++singles;
          continue;
        }
        if (!cells.count(ch)) order.push_back(ch);
        cells[ch].push_back({c, row});
      }
    }
    for (char ch : order) {
      bool settled = ch >= 'A' && ch <= 'Z';
      int color = (std::toupper(ch) - 'A') % 7 + 1;
      index[ch] = static_cast<int>(arena.pieces.size());
      arena.pieces.push_back(makePiece(cells[ch], color, flags, settled));
    }
    rebuildGrid(arena);
    return index;
  }

  static Piece makePiece(const std::vector<std::pair<int, int>>& cells, int color, int flags, bool settled) {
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
      b.flags = flags;
      b.offset = Vec3i{c - minC, r - minR, 0};
      p.blocks.push_back(b);
    }
    computeExtent(p);
    return p;
  }

  // The grid as text rows, top first: '.' empty, '#' a dying block, else the colour index in base 36.
  std::vector<std::string> render() {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> out;
    for (int r = arena.rows - 1; r >= 0; --r) {
      std::string line;
      for (int c = 0; c < arena.columns; ++c) {
        Block* b = arena.blockAt(arena.cell(c, r));
        line += !b ? '.' : b->dying ? '#' : kDigits[std::clamp(b->color, 0, 35)];
      }
      out.push_back(line);
    }
    return out;
  }
};
