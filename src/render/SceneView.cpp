// The scene as every frame draws it, before its markers and overlay: the camera, the state the
// passes share, the background and the passes.

#include "render/SceneView.h"

#include <GL/gl.h>

#include "render/ImagePasses.h"
#include "render/ScenePasses.h"
#include "state/InteractionState.h"

const float sceneAxisFlip[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

void applyCameraTransform() {
  // Orbiting the character, the eye stands cameraDistance scene units from the orbit centre,
  // which every turn keeps in the middle of the view.
  if (interaction.orbitCharacter) {
    loadOrbitCamera(interaction.orbitCentre, interaction.cameraDistance, interaction.cameraYaw, interaction.cameraPitch);
    return;
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -10.0f);
  glScalef(0.0078125f, 0.0078125f, 0.0078125f);
  glRotatef(static_cast<float>(interaction.cameraPitch), 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>(interaction.cameraYaw), 0.0f, 1.0f, 0.0f);
  glMultMatrixf(sceneAxisFlip);
  glTranslated(0.0, 0.0, interaction.cameraDistance);
}

void setSharedPassState() {
  glColor3f(1.0f, 1.0f, 1.0f);
  glAlphaFunc(GL_GREATER, 0.0f);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void clearBackground() {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void drawSceneUnderCamera() {
  clearBackground();
  glShadeModel(GL_SMOOTH);
  setSharedPassState();
  drawShadowPass();
  drawModelPass();
}
