/*
 * Supplies the texts shown for each player action from one constant table indexed by the action
 * number. The three lookups share a range check, so a number taken from outside can be passed
 * without testing it first.
 */
#include "stored/game_action.h"

namespace {

struct ActionText {
  const char* name;
  const char* label;
  const char* help;
};

// Rows must stay in the order of the GameAction values: index 12 has to be the sonic drop row and
// 13 the hard drop row. Inserting a row in the middle would shift the texts of the actions after
// it, and a missing last row would compile but leave null pointers.
constexpr ActionText kActions[kGameActionCount] = {
    {"move left", "left:", "move one step to the left"},
    {"move right", "right:", "move one step to the right"},
    {"move down", "down / soft drop:", "softly move the piece down."},
    {"gravity drop", "gravity drop:",
     "lets the piece fall as with normal\ngravity. If you double klick this key,\nthe piece hard drops and instantly "
     "locks."},
    {"gravity gun", "gravity gun:",
     "Holding down the Gravity-Gun key\nsucks the piece directly under the\ncurrent play-piece up. you can "
     "now\nrotate and move that grabbed piece."},
    {"hold", "hold:", "keeps the piece aside for later (no game style uses it yet)."},
    {"rotate  clockwise", "rotate cwise:", "rotate play piece clockwise"},
    {"rotate cclockwise", "rotate ccwise:", "rotate play piece counter - clockwise"},
    {"rotate y-axis  cw", "rotate y cw:", "rotate play piece around y-axis clockwise"},
    {"rotate y-axis ccw", "rotate y ccw:", "rotate play piece around y-axis counter - clockwise"},
    {"rotate x-axis  cw", "rotate x cw:", "rotate play piece around x-axis clockwise"},
    {"rotate x-axis ccw", "rotate x ccw:", "rotate play piece around x-axis counter - clockwise"},
    {"hard drop+delay", "sonic drop:",
     "lets the piece instantly drop to the bottom.\nYou can still move the piece for a small\namount of time. If you "
     "double click,\nthe piece is hard-dropped without\nany delay."},
    {"hard drop", "hard drop:", "lets the piece instantly drop to the bottom without any delays."},
    {"move far left", "far left:", "move to the left Border of the Arena."},
    {"move far right", "far right:", "move to the right Border of the Arena."},
};

// Accepts 0 to 15; -1 and 16 are both refused.
bool valid(int action) { return action >= 0 && action < kGameActionCount; }

}  // namespace

// The results point to string literals, which live as long as the program and must not be freed.
const char* gameActionName(int action) { return valid(action) ? kActions[action].name : ""; }
const char* gameActionLabel(int action) { return valid(action) ? kActions[action].label : ""; }
const char* gameActionHelp(int action) { return valid(action) ? kActions[action].help : ""; }
