/*
 * Puts the fixed-function GL pipeline into the state the scene is drawn with, and clears frames.
 * Unless the height is 0, apply_scene_defaults ends with an identity model-view matrix selected,
 * ready for the camera's transforms.
 */
#include "render/scene.h"

#include "render/camera.h"
#include "render/gl.h"
#include "stored/options.h"

void clear_frame(bool skyDrawn) { glClear(skyDrawn ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void set_light_position() {
  // The last component 0 makes this a direction. GL transforms it by the model-view matrix current
  // at the call, which is why apply_scene_defaults loads the identity first.
  const GLfloat pos[4] = {50, 50, 150, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, pos);
}

void apply_scene_defaults(const Options& o, int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, width, height);
  // A height of 0 would divide by zero in the aspect ratio; the lights, materials and switches
  // below then stay as they were.
  if (height == 0) {
    glMatrixMode(GL_MODELVIEW);
    return;
  }
  gluPerspective(kFieldOfViewDegrees, static_cast<double>(width) / static_cast<double>(height), 0.1, 300.0);
  glMatrixMode(GL_MODELVIEW);

  glLightfv(GL_LIGHT0, GL_AMBIENT, o.lightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, o.lightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, o.lightSpecular);
  glEnable(GL_LIGHT0);
  const GLfloat noAmbient[4] = {0, 0, 0, 0};
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, o.materialAmbient);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, o.materialShininess);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, o.materialSpecular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, o.materialDiffuse);
  // Chosen before the enable, which copies the current colour into the material at once; GL's
  // default choice would overwrite the ambient part too.
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glLoadIdentity();
  set_light_position();

  if (o.backfaceCulling) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_NORMALIZE);
  // With a black environment colour this scales the fragment colour by one minus the texel: black
  // texels keep it, white ones turn it black.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
  glClearColor(0.58f, 0.62f, 0.75f, 0);
  glLoadIdentity();
}
