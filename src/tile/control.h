#pragma once

#include "stored/game_action.h"
#include "tile/arena.h"
#include "tile/shapes.h"

// Piece control: setting up the playfield, spawning and locking, and what each game action does to a player's
// piece. Frontends reach it through actionPress/actionRelease (usually via the session's wrappers).

// The rules of new pieces under the arena's current parameters (block flags, colours, player 0's lock delay).
PieceRules pieceRulesFor(const Arena& arena);

void setUpPlayfield(Arena& arena, int rows, int columns);
bool spawnNext(Arena& arena, int player);
void updatePlayer(Arena& arena, PlayerPiece& pp);
void setFallVelocity(Arena& arena, int player);
bool moveWithPush(Piece& piece, int dx, int dy, Arena& arena, bool really, int depth);
void stepLeft(Arena& arena, PlayerPiece& pp);
void stepRight(Arena& arena, PlayerPiece& pp);
void moveFar(Arena& arena, PlayerPiece& pp, int dx);
void turnBlocks(Piece& piece, int axis, float angle);
bool rotatePiece(Piece& piece, int axis, float angle, Arena& arena);
void hardDrop(Piece& piece, Arena& arena, bool trail);

// What a game action does for `player` on a press and on a release. MoveLeft/MoveRight step at once and arm the
// player's repeat timer (a press while it is armed does nothing); releasing disarms it. Does nothing for a player
// that does not exist or after game over.
void actionPress(Arena& arena, int player, GameAction action);
void actionRelease(Arena& arena, int player, GameAction action);
