/*
 * Turns key state and pointer motion into a view matrix, and works out the same view as plain
 * numbers where no GL read-back is wanted. Key events only set flags, which tick turns into
 * velocity and position along the axes held in the orientation matrix. Pointer events change yaw
 * and pitch and must then rebuild that matrix, because tick, apply and cameraView read the matrix
 * and not the angles.
 */
#include "render/camera.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/gl.h"

namespace {
// The letters equal their ASCII codes, but SDL 2 numbers the modifiers differently, so its key
// codes need translating before on_key.
constexpr int kKeyA = 97, kKeyD = 100, kKeyW = 119, kKeyS = 115, kKeyLShift = 304, kKeyLCtrl = 306;
constexpr float kPi = 3.14159265358979f;

void grabInput(bool on) {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  if (w != nullptr) SDL_SetWindowGrab(w, on ? SDL_TRUE : SDL_FALSE);
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}
}  // namespace

// The dimension that exceeds the normal arena most decides: 24 rows by 10 columns gives max(1.2,
// 1.0) = 1.2, a default distance of 25.2.
float arenaScale(int rows, int columns) {
  return std::max(static_cast<float>(rows) / 20.0f, static_cast<float>(columns) / 10.0f);
}

LayoutBox arenaScreenBox(int rows, int columns, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // The arena lies centred on the origin, its blocks reaching one unit towards the viewer.
  const float distance = defaultViewDistance(rows, columns) - 1.0f;
  // Half the visible height at the blocks' front: 20 x 10 gives distance 20 and 11.55 units, so a
  // 600 pixel high window has about 26 pixels per unit.
  const float halfView = distance * static_cast<float>(std::tan(kFieldOfViewDegrees * 0.5 * 3.14159265358979 / 180.0));
  const float pixelsPerUnit = 0.5f * static_cast<float>(height) / halfView;
  const float w = (static_cast<float>(columns) + 1) * pixelsPerUnit, h = (static_cast<float>(rows) + 1) * pixelsPerUnit;
  return LayoutBox{(static_cast<float>(width) - w) / 2, (static_cast<float>(height) - h) / 2, w, h};
}

Camera_base::Camera_base() {
  rebuild_orientation();
  place(0, 0, 22, 8, 12, 3);
}

void Camera_base::place(float x, float y, float z, float maxSpd, float accel, float damp) {
  position[0] = x;
  position[1] = y;
  position[2] = z;
  maxSpeed = maxSpd;
  acceleration = accel;
  damping = damp;
  yaw = pitch = 0;
  velocity[0] = velocity[1] = velocity[2] = 0;
  rebuild_orientation();
  moveLeft = moveRight = moveForward = moveBack = false;
}

// The matrix takes world directions to view directions; a positive yaw turns the view left and a
// positive pitch turns it up.
void Camera_base::rebuild_orientation() {
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float sp = std::sin(pitch), cp = std::cos(pitch);
  // Ry columns: (c,0,s,0), (0,1,0,0), (-s,0,c,0); Rx columns: (1,0,0,0), (0,c,-s,0), (0,s,c,0).
  // M = Rx * Ry; element (r, c) at [c * 4 + r].
  float ry[16] = {cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1};
  float rx[16] = {1, 0, 0, 0, 0, cp, -sp, 0, 0, sp, cp, 0, 0, 0, 0, 1};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += rx[k * 4 + r] * ry[c * 4 + k];
      orientation[c * 4 + r] = s;
    }
}

void Camera_base::tick(float dt) {
  const float e = acceleration * dt;
  // Row i of the upper 3 x 3 block: right (0), up (1), backward (2).
  auto row = [this](int r, int k) { return orientation[k * 4 + r]; };
  // The matrix is a pure rotation, so its rows are the view's axes in world coordinates, and
  // forward is minus row 2.
  for (int k = 0; k < 3; ++k) {
    if (moveForward) velocity[k] -= e * row(2, k);
    if (moveBack) velocity[k] += e * row(2, k);
    if (moveLeft) velocity[k] -= e * row(0, k);
    if (moveRight) velocity[k] += e * row(0, k);
    if (moveUp) velocity[k] += e * row(1, k);
    if (moveDown) velocity[k] -= e * row(1, k);
  }
  // Vertical keys do not suspend damping: rising alone settles near acceleration / damping = 12 /
  // 3 = 4, while a held horizontal key lets the speed reach maxSpeed.
  if (!moveForward && !moveBack && !moveLeft && !moveRight)
    for (float& v : velocity) v -= v * (damping * dt);
  const float len = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
  if (len > maxSpeed)
    for (float& v : velocity) v *= maxSpeed / len;
  for (int k = 0; k < 3; ++k) position[k] += velocity[k] * dt;
}

// GL applies the last call to a vertex first, so points are shifted before they are turned.
// cameraView repeats this product and must change with it.
void Camera_base::apply() const {
  glMultMatrixf(orientation);
  glTranslatef(-position[0], -position[1], -position[2]);
}

void Camera_base::on_key(int key, bool down) {
  switch (key) {
    case kKeyA: moveLeft = down; break;
    case kKeyD: moveRight = down; break;
    case kKeyW: moveForward = down; break;
    case kKeyS: moveBack = down; break;
    case kKeyLShift: moveUp = down; break;
    case kKeyLCtrl: moveDown = down; break;
    default: break;
  }
}

void Camera_base::on_motion(int, int, int, int, int, int) {}

void Camera_base::draw_overlay(int, int) const {}

Camera_FPS::Camera_FPS() {
  place(0, 0, 20, 8, 12, 3);
  grabInput(true);
}

// The input state is shared by all cameras, so destroy this one before constructing its successor,
// or this call releases what the new one grabbed.
Camera_FPS::~Camera_FPS() { grabInput(false); }

void Camera_FPS::on_motion(int, int, int dx, int dy, int, int) {
  // The clamp stops the view at straight up and straight down; 100 pixels of motion turn it by 0.5
  // radians.
  pitch = std::clamp(pitch - static_cast<float>(dy) * 0.005f, -kPi / 2, kPi / 2);
  yaw -= static_cast<float>(dx) * 0.005f;
  if (std::fabs(yaw) > 10000.0f) yaw = 0;
  rebuild_orientation();
}

void Camera_FPS::draw_overlay(int width, int height) const {
  const float cx = static_cast<float>(width) / 2, cy = static_cast<float>(height) / 2;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(5, 0x5555);
  glLineWidth(1);
  // The stipple draws 5 pixels and skips 5, starting afresh at each arm's outer end. Moving the
  // black pass out by 5 puts its dashes into the white gaps, so the cross shows on light and dark
  // scenes. This needs a projection of one unit per pixel.
  auto cross = [&](float out) {
    glBegin(GL_LINES);
    glVertex2f(cx - 0.05f * w - out, cy); glVertex2f(cx - 0.01f * w - out, cy);
    glVertex2f(cx + 0.05f * w + out, cy); glVertex2f(cx + 0.01f * w + out, cy);
    glVertex2f(cx, cy - 0.05f * h - out); glVertex2f(cx, cy - 0.01f * h - out);
    glVertex2f(cx, cy + 0.05f * h + out); glVertex2f(cx, cy + 0.01f * h + out);
    glEnd();
  };
  glColor4f(1, 1, 1, 1);
  cross(0);
  glColor4f(0, 0, 0, 1);
  cross(5);
  glDisable(GL_LINE_STIPPLE);
}

Camera_BorderPush::Camera_BorderPush() {
  place(0, 0, 22, 8, 12, 3);
  // The view follows the absolute pointer, so the pointer stays free inside the window.
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  if (w != nullptr) SDL_SetWindowGrab(w, SDL_TRUE);
  SDL_ShowCursor(SDL_DISABLE);
}

Camera_BorderPush::~Camera_BorderPush() { grabInput(false); }

void Camera_BorderPush::on_motion(int x, int y, int, int dy, int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The window's width spans a full turn: at 800 pixels, x = 400 looks straight ahead and x = 200
  // gives 1.571, a quarter turn left.
  yaw = (static_cast<float>(width) / 2 - static_cast<float>(x)) * 6.283f / static_cast<float>(width);
  pitch = (static_cast<float>(height) / 2 - static_cast<float>(y)) * 3.1415f / static_cast<float>(height) -
          static_cast<float>(dy) * 0.005f;
  rebuild_orientation();
}

float skyDegreesPerPixel(int width, int height) {
  if (width <= 0 || height <= 0) return 1.0f;
  const double pi = std::acos(-1.0);
  const double focal = 0.5 * height / std::tan(kFieldOfViewDegrees * pi / 360.0);  // pixels
  const double x = 0.5 * width, y = 0.5 * height;
  // A point at (x, y) from the centre moves by (f^2 + x^2) / f pixels across and x y / f up per radian of turn.
  const double pixelsPerRadian = std::hypot((focal * focal + x * x) / focal, x * y / focal);
  // For 800 x 600 the focal length is 519.6 and a corner moves 859 pixels per radian, giving about
  // 0.067 degrees.
  return static_cast<float>(180.0 / pi / pixelsPerRadian);
}

CameraView cameraView(const Camera_base* camera, int rows, int columns, int width, int height) {
  CameraView v;
  // As the GL computes them: in single precision, the perspective from its double-precision terms.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (camera != nullptr) {
    const float* o = camera->orientation;
    const float t[3] = {-camera->position[0], -camera->position[1], -camera->position[2]};
    for (int k = 0; k < 12; ++k) m[k] = o[k];
    for (int r = 0; r < 4; ++r) m[12 + r] = o[r] * t[0] + o[4 + r] * t[1] + o[8 + r] * t[2] + o[12 + r];
  } else {
    m[14] = -defaultViewDistance(rows, columns);
  }
  for (int k = 0; k < 16; ++k) v.modelview[k] = m[k];
  // These planes must equal those of the projection the scene is drawn with, or picked cells and
  // placed texts shift in depth.
  constexpr double kNear = 0.1, kFar = 300.0;
  const double aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
  const double half = kFieldOfViewDegrees / 2 * std::numbers::pi / 180;
  const double cotangent = std::cos(half) / std::sin(half);
  double p[16] = {};  // gluPerspective's matrix
  p[0] = cotangent / aspect;
  p[5] = cotangent;
  p[10] = -(kFar + kNear) / (kFar - kNear);
  p[11] = -1;
  p[14] = -2 * kNear * kFar / (kFar - kNear);
  // Without a height the projection becomes the identity: indices 0, 5, 10 and 15 are the
  // diagonal.
  for (int k = 0; k < 16; ++k) v.projection[k] = height > 0 ? static_cast<float>(p[k]) : (k % 5 == 0 ? 1 : 0);
  v.viewport[2] = width;
  v.viewport[3] = height;
  return v;
}
