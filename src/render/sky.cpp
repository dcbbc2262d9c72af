#include "render/sky.h"

#include <tinyxml2.h>

#include "render/texture.h"
#include "res/image.h"
#include "res/resource_pack.h"
#include "s/log.h"

void SkyBox::load_sky(ResourcePack& pack, const std::string& descriptor, bool cubeMap,
                      const std::function<void()>& showConsole) {
  logInfo("\nloading skybox:");
  if (showConsole) showConsole();
  if (_faces[0] == 0) glGenTextures(6, _faces);
  std::string text;
  tinyxml2::XMLDocument doc;
  if (!pack.readEntryText(descriptor, text) || doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("skybox");
  if (!root) return;
  if (cubeMap) {
    if (_cubeMap == 0) glGenTextures(1, &_cubeMap);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _cubeMap);
    // Without these the cube map would wait for mipmaps it never gets, and stay switched off.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  int i = 0;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement("image"); e && i < 6;
       e = e->NextSiblingElement("image"), ++i) {
    const char* file = e->Attribute("file");
    const std::string path = std::string("data/") + (file ? file : "");
    logInfo("\nloading texture ", path);
    if (showConsole) showConsole();
    glBindTexture(GL_TEXTURE_2D, _faces[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ImageData image;
    if (!loadTexturePicture(pack, path, image)) continue;
    uploadImage(image, GL_TEXTURE_2D, false);
    if (cubeMap) {
      glBindTexture(GL_TEXTURE_CUBE_MAP, _cubeMap);
      uploadImage(image, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), false);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  _loaded = true;
}

void SkyBox::draw_sky() const {
  if (!_loaded) return;
  glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
               GL_VIEWPORT_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_CUBE_MAP);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  // At the far plane, behind everything: it fills only what nothing drawn before it covers (a cleared depth buffer
  // lets it fill the whole window), and leaves the depth buffer as it was.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthRange(1.0, 1.0);
  glDepthMask(GL_FALSE);
  glDisable(GL_FOG);
  glEnable(GL_TEXTURE_2D);
  // The pictures as they are (the scene's default texture mode would blend them towards black).
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  glPushMatrix();
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  m[12] = m[13] = m[14] = 0.0f;
  glLoadMatrixf(m);
  glTranslatef(-5, -5, -5);
  glColor4f(1, 1, 1, 1);
  // Per face: texture, then four corners with their texture coordinates (0,0), (1,0), (1,1), (0,1).
  struct Face {
    int texture;
    float v[4][3];
  };
  static const Face kFaces[6] = {
      {4, {{10, 0, 10}, {0, 0, 10}, {0, 10, 10}, {10, 10, 10}}},  // +z
      {5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},      // -z
      {0, {{10, 0, 0}, {10, 0, 10}, {10, 10, 10}, {10, 10, 0}}},  // +x
      {1, {{0, 0, 10}, {0, 0, 0}, {0, 10, 0}, {0, 10, 10}}},      // -x
      {2, {{0, 10, 0}, {10, 10, 0}, {10, 10, 10}, {0, 10, 10}}},  // +y
      {3, {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}}},      // -y
  };
  static const float kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Face& f : kFaces) {
    glBindTexture(GL_TEXTURE_2D, _faces[f.texture]);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
      glTexCoord2fv(kTex[k]);
      glVertex3fv(f.v[k]);
    }
    glEnd();
  }
  glPopMatrix();
  glPopAttrib();
}

void SkyBox::release() {
  if (_faces[0] != 0) glDeleteTextures(6, _faces);
  if (_cubeMap != 0) glDeleteTextures(1, &_cubeMap);
  for (GLuint& f : _faces) f = 0;
  _cubeMap = 0;
  _loaded = false;
}
