#pragma once

#include <functional>
#include <string>

#include "render/gl.h"

class ResourcePack;

// The sky box: six pictures on the inside of a cube that always surrounds the viewer and turns slowly. The same
// pictures can also form a cube map for the reflective blob.
class SkyBox {
 public:
  // Reads the descriptor ("skybox" with six "image" elements, +x, -x, +y, -y, +z, -z, paths relative to "data/")
  // and uploads the faces; with `cubeMap` also into the faces of a cube-map texture. `showConsole` puts the log on
  // screen while it loads. An unreadable descriptor leaves the sky unloaded (nothing is drawn).
  void load_sky(ResourcePack& pack, const std::string& descriptor, bool cubeMap,
                const std::function<void()>& showConsole);
  // Centred on the viewer: only the rotation of the current model-view matrix is kept. Drawn at the far plane with
  // the depth test, so it fills only pixels nothing drawn before it covers. Draws nothing unloaded.
  void draw_sky() const;
  // Per physics step: the sky turns 0.3 degrees per simulated second.
  void tick(float dt) { angle += 0.3f * dt; }
  // Deletes the textures (while the GL context still exists).
  void release();

  bool loaded() const { return _loaded; }
  GLuint face(int i) const { return _faces[i]; }
  GLuint cubeMap() const { return _cubeMap; }

  float angle = 110.0f;  // degrees about the y axis

 private:
  GLuint _faces[6] = {};
  GLuint _cubeMap = 0;
  bool _loaded = false;
};
