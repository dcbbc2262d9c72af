/*
 * Deals pieces from a shuffled bag that holds two of each shape or size, and keeps a queue of them
 * for the preview. A deal draws from the bag and enters the piece at the front; dealNext takes one
 * from the back and deals a replacement, so the queue keeps the length initGenerator gave it.
 */
#include "tile/generator.h"

#include <algorithm>
#include <utility>

#include "s/log.h"
#include "s/random.h"

PieceGenerator::~PieceGenerator() {
  // Moved-from and never-used generators say nothing; a generator that dealt pieces reports its end.
  if (!queue.empty()) logInfo("\npreviewtiles free'd.");
}

void refillBag(PieceGenerator& gen, int level) {
  gen.bag.clear();
  if (gen.tileStyle == kGrowingTileStyle) {
    // Level 1 gives sizes 1 to 5, twice each, so a bag of 10. The level matters only at a refill;
    // sizes already in the bag stay.
    int m = std::clamp(level + 4, 1, 16);
    for (int k = 1; k <= m; ++k) {
      gen.bag.push_back(k);
      gen.bag.push_back(k);
    }
  } else {
    int style = std::clamp(gen.tileStyle, 0, 5);
    for (int k = 0; k < shapeTables().tileStyleEnd[style]; ++k) {
      gen.bag.push_back(k);
      gen.bag.push_back(k);
    }
  }
  int n = static_cast<int>(gen.bag.size());
  for (int i = 0; i < n; ++i) {
    int j = truncToInt(game_random::uniform() * (n - 1));
    std::swap(gen.bag[static_cast<std::size_t>(i)], gen.bag[static_cast<std::size_t>(j)]);
  }
}

void deal(PieceGenerator& gen, int level) {
  if (shapeTables().shapeRows.empty()) buildShapeTables();
  if (gen.bag.empty()) refillBag(gen, level);
  if (gen.bag.empty()) return;  // a tile style without shapes deals nothing
  int k = gen.bag.back();
  gen.bag.pop_back();
  PlayerPiece p = gen.tileStyle == kGrowingTileStyle ? makeGrownPiece(k, 0, 0, 0, gen.rules)
                                                     : makeShapePiece(k, 0, 0, 0, gen.rules);
  if (gen.dealLog) gen.dealLog->push_back(k);
  gen.queue.insert(gen.queue.begin(), p);
  float h = 0.0f, w = 0.0f;
  for (const PlayerPiece& q : gen.queue) {
    // Two queued pieces with a y extent of 1 each give 3 + 3 = 6.
    h += q.extentMax.y - q.extentMin.y + 2.0f;
    w = std::max(w, q.extentMax.x - q.extentMin.x);
  }
  gen.previewHeight = h;
  gen.previewWidth = w + 1.0f;
}

void initGenerator(PieceGenerator& gen) {
  gen.queue.clear();
  gen.bag.clear();
  for (int i = 0; i < kQueueLength; ++i) deal(gen, 1);
  gen.scrollOffset = 0.0f;
  gen.previewSpin = 0.0f;
}

PlayerPiece dealNext(PieceGenerator& gen, int level) {
  if (gen.queue.empty()) deal(gen, level);
  PlayerPiece next = gen.queue.back();
  // Computed from the piece just taken: a y extent of 1 gives -2.
  gen.scrollOffset = -(next.extentMax.y - next.extentMin.y) - 1.0f;
  gen.queue.pop_back();
  deal(gen, level);
  return next;
}
