#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tile/arena.h"

// The game side of mouse play. The renderer owns the pick ray (it needs the GL matrices) and hands in, for every
// mouse event and once more per frame, the grid cell under the pointer: column and row on the arena's front plane,
// which may lie outside the grid, or none when the pointer does not meet the plane. Everything else (what a click,
// a drag, the right button or the wheel does to the pieces) is decided here, on the game's data only.
//
// Two ways of play:
// - Mouse-O-Mania: left click on a resting cluster of one colour deletes it (delColors on, at least colorLineLength
//   blocks); left drag moves a resting piece sideways, shoving up to three pieces; the right button turns the piece
//   under the pointer.
// - Every other style: a left click on the first player's falling piece takes hold of it; it then jumps to the
//   pointer's column wherever it fits; a left click drops it (first gravity drop, then hard drop and lock); the
//   right button and the wheel turn it. Any key press lets go (mouseKeyPressed).

struct GridPoint {
  std::int32_t column = 0;
  std::int32_t row = 0;
  bool operator==(const GridPoint&) const = default;
};

// Where the pointer is: the cell under it (none: not over the arena's plane) and its window position in pixels,
// y counted from the top (only the "click" hint uses it).
struct MousePointer {
  std::optional<GridPoint> cell;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

enum class MouseEventType : std::uint8_t { Motion, ButtonDown, ButtonUp };
enum class MouseButton : std::uint8_t { None, Left, Middle, Right, WheelUp, WheelDown };

struct MouseEvent {
  MouseEventType type = MouseEventType::Motion;
  MouseButton button = MouseButton::None;  // of a button event; wheel steps are WheelUp/WheelDown button downs
  bool leftHeld = false;                   // of a motion event: the left button is down
  MousePointer pointer;                    // where the pointer was when the event happened
};

struct MouseState {
  MousePointer pointer;       // as of the last update
  std::uint8_t dragging = 0;  // left button held and the pointer moved (Mouse-O-Mania)
  float pressX = 0.0f;        // pointer at the last left press
  float pressY = 0.0f;
  std::int32_t pressColumn = 0;  // cell of the last left press; the column follows the dragged piece
  std::int32_t pressRow = 0;
  PieceRef pressedPiece;  // piece under the last left press, until the release
  // What the pressed piece looked like when last seen. Pieces are numbered by their place in the arena's list,
  // which the physics steps between two frames may renumber; the drag recognises its piece by these instead.
  std::uint32_t pressedBlocks = 0;
  std::int32_t pressedColor = 0;
  float pressedX = 0.0f;
  float pressedY = 0.0f;
  std::uint8_t mouseSteering = 0;  // the mouse controls the first player's piece (other styles)
  std::uint8_t hovering = 0;       // the pointer is over that piece while steering
  std::uint8_t acted = 0;          // a button was pressed in this game (Mouse-O-Mania's hint then goes)
};

// One drawn frame: the mouse events since the last frame, in the order they came, and the pointer now. Each event
// is handled on its own (a press and release within one frame are both seen), then the frame's own pass runs with
// the current pointer (the steered piece follows it; the "click" hint over the player's piece). The caller skips
// this while paused, in a demo or after game over. The "click" hint goes to the arena's events (pointerText).
struct MouseFrame {
  std::span<const MouseEvent> events;
  MousePointer pointer;
};
void updateMousePlay(MouseState& mouse, Arena& arena, const MouseFrame& frame);

// Any key press: the keyboard takes over the player's piece.
void mouseKeyPressed(MouseState& mouse);

// The outline over the cell under the pointer, drawn when that cell holds a block: wide while the mouse steers the
// player's piece, red when it is over that piece. White, or black over the sky, is the renderer's choice.
struct MouseOutline {
  bool show = false;
  GridPoint cell;
  bool wide = false;
  bool red = false;
};
MouseOutline mouseOutline(const MouseState& mouse, const Arena& arena);

// Mouse-O-Mania's feedback before the player acts, from where the pointer is: the cells of the cluster a left click
// there would delete (none when it would delete nothing), and the cells of the resting piece a left drag would move.
// Nothing while a drag goes on.
struct MouseHighlight {
  std::vector<GridPoint> cluster;
  std::vector<GridPoint> piece;
};
MouseHighlight mouseHighlight(const MouseState& mouse, const Arena& arena);
// The one-line hint at the bottom of a Mouse-O-Mania game until the player's first button press; empty after it and
// in the other styles.
std::string mouseHint(const MouseState& mouse, const Arena& arena);

// Deletes the cluster of resting, live, same-coloured blocks (four-way connected) that holds the cell when it has
// at least `minimum` blocks: they die with the clear time and the arena counts one pending clear. False otherwise.
bool clickDeleteCluster(Arena& arena, int column, int row, int minimum);

// Drops up to `count` random pieces from the first player's supply into the arena, anywhere within the side walls
// below row `maxRow`, where they fit; `dropDown` puts each to rest at once, otherwise they fall and glide in.
// Gives up after 4 x count tries.
void seedPieces(Arena& arena, int count, int maxRow, bool dropDown);
