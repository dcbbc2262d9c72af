#pragma once

#include "tile/arena.h"

// The gravity gun: while its key is held, it looks for a resting piece below the player's piece, pulls it up and
// holds it one row lower than it could reach. The held piece follows the player's fall and side steps and takes
// the player's rotations (piece control does that through PlayerPiece::grabbed); letting go of the key or locking
// the player's piece drops it.

// The first piece below `piece` in `column`, from the row of its position down to row 0; none when the column is
// outside the grid or nothing lies there. The piece itself is skipped.
PieceRef pieceBelow(Arena& arena, int column, const Piece& piece);

// One step while the key is held (called from the player update before the piece moves).
void gunStep(Arena& arena, PlayerPiece& pp);
// The key was let go: the held piece falls again.
void gunRelease(Arena& arena, PlayerPiece& pp);

// The held piece, or null. A reference that no longer names a piece with blocks (all its blocks were cleared, or
// the piece list was reorganised) is dropped here: the gun lets go.
Piece* heldPiece(Arena& arena, PlayerPiece& pp);
