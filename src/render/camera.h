#pragma once

#include "render/layout_report.h"

// Free cameras (F1 to F3). The fixed default view needs no camera object.
class Camera_base {
 public:
  Camera_base();
  virtual ~Camera_base() = default;

  virtual void place(float x, float y, float z, float maxSpeed, float acceleration, float damping);
  // One physics step of dt seconds: acceleration from the held keys, damping, speed limit, motion.
  virtual void tick(float dt);
  // glMultMatrixf of the orientation, then the translation by minus the position.
  virtual void apply() const;
  // Movement keys (SDL 1.2 key numbers): a, d, w, s, left Shift (up), left Ctrl (down).
  virtual void on_key(int key, bool down);
  // Pointer motion at window position (x, y) (y from the top) with the relative motion (dx, dy).
  virtual void on_motion(int x, int y, int dx, int dy, int width, int height);
  virtual void draw_overlay(int width, int height) const;

  // Orientation = Rx(pitch) * Ry(yaw), column-major.
  void rebuild_orientation();

  float position[3] = {0, 0, 0};
  float quaternion[4] = {0, 0, 0, 1};
  bool moveLeft = false, moveRight = false, moveForward = false, moveBack = false, moveUp = false, moveDown = false;
  float orientation[16];
  float velocity[3] = {0, 0, 0};
  float yaw = 0, pitch = 0;
  float maxSpeed = 8, acceleration = 12, damping = 3;
};

// Mouse-look camera with a cross-hair; grabs the input while it exists.
class Camera_FPS : public Camera_base {
 public:
  Camera_FPS();
  ~Camera_FPS() override;
  void on_motion(int x, int y, int dx, int dy, int width, int height) override;
  void draw_overlay(int width, int height) const override;
};

// The view direction follows the absolute pointer position; grabs the input while it exists.
class Camera_BorderPush : public Camera_base {
 public:
  Camera_BorderPush();
  ~Camera_BorderPush() override;
  void on_motion(int x, int y, int dx, int dy, int width, int height) override;
};

// Arena scale: the larger of rows / 20 and columns / 10 (the normal arena is 10 x 20).
float arenaScale(int rows, int columns);
// Distance of the fixed default view from the arena.
inline float defaultViewDistance(int rows, int columns) { return 21.0f * arenaScale(rows, columns); }
// The projection's vertical field of view.
constexpr double kFieldOfViewDegrees = 60.0;
// How far (degrees) the view may turn about the vertical axis before a point of a `width` x `height` window moves by
// a pixel: at the window's corners, where such a turn moves points fastest. 1 for an empty window.
float skyDegreesPerPixel(int width, int height);
// The view the frame draws the scene with, as GL keeps it (column-major matrices, the viewport): for picking cells
// and placing pop-up texts, which need no GL to read it back.
struct CameraView {
  double modelview[16] = {};
  double projection[16] = {};
  int viewport[4] = {};
};
// The view of a `width` x `height` window through `camera`, or from the fixed default view when there is none: the
// perspective of the scene's defaults, then the camera's orientation and position.
CameraView cameraView(const Camera_base* camera, int rows, int columns, int width, int height);

// Where the arena (with half a block of frame around it) appears in the window from the fixed view.
LayoutBox arenaScreenBox(int rows, int columns, int width, int height);
