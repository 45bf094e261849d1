// The scene as every frame draws it, before its markers and overlay: the state the passes
// share, the background and the passes.

#include "render/SceneView.h"

#include <GL/gl.h>

#include "render/ScenePasses.h"
#include "state/InteractionState.h"

const float sceneAxisFlip[16] = {1.0f, 0.0f, 0.0f,  0.0f, 0.0f, -1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f,  0.0f, 1.0f};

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

void drawSceneUnderCamera(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                          const InteractionState& interaction) {
  clearBackground();
  glShadeModel(GL_SMOOTH);
  setSharedPassState();
  drawShadowPass(models, sceneGl, interaction);
  drawModelPass(models, sceneGl, interaction);
}
