#pragma once

#include "tile/arena.h"

// Block gravity and settling: the physics step of one piece, gravity, the split pass, the landing sound and the
// game-over clearing.

void pieceStep(Piece& piece, Arena& arena);
void applyGravity(Arena& arena);
bool splitPiece(Piece& piece, Piece& part);
bool splitPass(Arena& arena);
void removeEmptyPieces(Arena& arena);
void landingSound(Arena& arena);
// The sparks a gravity-dropping piece sheds each step (when billboards are on and it has not landed).
void gravityDropSparks(Arena& arena, const Piece& piece);
// One step after game over; false once the arena is empty.
bool gameOverStep(Arena& arena);
