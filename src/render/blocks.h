#pragma once

struct Arena;
struct BillboardList;
struct Block;
struct Piece;
struct Options;

// What the block drawing needs of the game besides the arena.
struct ArenaView {
  const Options* options = nullptr;
  int players = 1;
  int gameStyle = 0;
  bool paused = false;
  bool skyDrawn = false;  // the background shades a sky behind it; without one it shows its own picture
  // The sky is drawn at the far plane between draw_arena_opaque and draw_arena, so that it shades no pixel the
  // opaque pieces cover; draw_arena then leaves out what draw_arena_opaque drew.
  bool skyAfterOpaque = false;
  const BillboardList* billboards = nullptr;  // drawn last, with `specialEffects` on
};

// One block in `mode` (0 outline, 1 front square, 2 plain cube, 3 bevelled alone, 4/5 sphere, 7 point) at (x, y, z).
void draw_block(const Options& options, const Block& block, int mode, float x, float y, float z);
// One bevelled cube inside the caller's glBegin(GL_TRIANGLES).
void draw_bevelled_block(const Options& options, int color, float x, float y, float z, bool left, bool right, bool top,
                         bool bottom, int rightColor, int topColor, float alpha, int gameStyle);
// One piece at its display position and rotation.
void draw_tile(const Options& options, const Piece& piece, int mode, int gameStyle);
// The arena with background, pieces, coming pieces, the turning preview, block effects, guide lines, markers, walls
// and billboards.
void draw_arena(const Arena& arena, const ArenaView& view);
// With `skyAfterOpaque`: the opaque pieces draw_arena would draw first (the arena's, then the players'), up to the
// first one that is see-through, turned out of the arena's plane or behind the background; drawn before the sky,
// they keep it from shading what they cover. The rest, the background, the see-through and blended passes, the
// markers and the walls stay with draw_arena after the sky, in their order, so the picture is the same.
void draw_arena_opaque(const Arena& arena, const ArenaView& view);
// For tools that are also built against older trees without that part.
#define CUBELUNE_HAS_ARENA_OPAQUE_PART 1
// Deletes the kept geometry of pieces and walls; before the GL context goes (the lists belong to it).
void release_block_geometry();
