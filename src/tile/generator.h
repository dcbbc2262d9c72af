#pragma once

#include <vector>

#include "tile/arena.h"
#include "tile/shapes.h"

// One player's supply of pieces: the queue of upcoming pieces the preview shows (the next one is the last element,
// new ones enter at the front) and the double bag they are dealt from.
struct PieceGenerator {
  PieceGenerator() = default;
  PieceGenerator(const PieceGenerator&) = default;
  PieceGenerator(PieceGenerator&&) = default;
  PieceGenerator& operator=(const PieceGenerator&) = default;
  PieceGenerator& operator=(PieceGenerator&&) = default;
  ~PieceGenerator();

  std::vector<PlayerPiece> queue;
  float scrollOffset = 0.0f;  // cells; negative after a piece was taken, eased back to 0 by the arena step
  float previewWidth = 0.0f;
  float previewHeight = 0.0f;
  float previewSpin = 0.0f;
  std::vector<int> bag;  // shape numbers (or sizes when growing) still to deal, dealt from the back

  // What deals need to know of the game: tile style and the rules of new pieces.
  int tileStyle = 0;
  PieceRules rules;
  // Every deal is reported here (shape number, or size when growing), for replays and the simulator.
  std::vector<int>* dealLog = nullptr;
};

constexpr int kQueueLength = 7;

void refillBag(PieceGenerator& gen, int level);
void deal(PieceGenerator& gen, int level);
void initGenerator(PieceGenerator& gen);
PlayerPiece dealNext(PieceGenerator& gen, int level);
