// The frame's camera: the scene's viewport and perspective while the panel shares the window,
// and the pick pass and the matrices under them.

#include "render/FrameCamera.h"

#include <GL/gl.h>

#include "render/FrameView.h"
#include "render/PickPass.h"
#include "state/InteractionState.h"

bool beginSceneView(const FrameView& view) {
  const SceneViewport& scene = view.scene;
  if (scene.width == view.width || scene.width <= 0 || scene.height <= 0) return false;
  glViewport(scene.x, scene.y, scene.width, scene.height);
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  loadProjection(scene.width, scene.height, view.interaction.fieldOfView);
  glMatrixMode(static_cast<GLenum>(matrixMode));
  return true;
}

void endSceneView(const FrameView& view, bool begun) {
  if (!begun) return;
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
  glViewport(0, 0, view.width, view.height);
}

namespace {

// Runs use() with the scene's viewport, projection and camera as the frame draws them, and
// puts the matrices, the matrix mode and the viewport back afterwards.
template <class Use>
void underSceneCamera(const FrameView& view, Use&& use) {
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const bool split = beginSceneView(view);
  loadViewMatrix(interactionCamera(view.interaction));
  use();
  endSceneView(view, split);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
}

}  // namespace

int frameBoneAt(const FrameView& view, int x, int y) {
  if (view.interaction.currentModel == nullptr) return -1;
  int bone = -1;
  underSceneCamera(view, [&] { bone = pickBone(view.models, view.sceneGl, *view.interaction.currentModel, x, y); });
  return bone;
}

CameraMatrices frameSceneMatrices(const FrameView& view) {
  CameraMatrices matrices;
  underSceneCamera(view, [&] { matrices = currentCameraMatrices(); });
  return matrices;
}
