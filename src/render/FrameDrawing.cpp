// One frame's scene: background, camera, shadow and model passes, the selection marker, the
// world axes and the overlay; the frame's camera for picking and unprojection, and the
// read-back of a drawn frame.

#include "render/FrameDrawing.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Model.h"
#include "render/BoneMarkers.h"
#include "render/BoneTransform.h"
#include "render/FloorGrid.h"
#include "render/FrameView.h"
#include "render/PickPass.h"
#include "render/ScenePasses.h"
#include "render/SceneView.h"
#include "render/StatusOverlay.h"
#include "state/InteractionState.h"

namespace {

// The selected bone's marker at the current model's position; in the two-bone IK mode the
// markers of the chain's joints instead.
void drawSelectionMarker(const Model& model, const FrameView& view) {
  if (view.interaction.selectedBone == nullptr) return;
  glPushMatrix();
  translateToModelPosition(model);
  if (view.interaction.dragMode == TwoBoneIK) {
    drawIkChainMarkers(view.ikChain);
  } else {
    drawBoneMarker(*view.interaction.selectedBone, view.interaction);
  }
  glPopMatrix();
}

// While the panel is shown the scene has the area left of it, with its own viewport and a
// perspective of its own aspect; returns whether it was set up (endSceneView puts the whole
// client area back).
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

bool drawFrameScene(const FrameView& view, StatusOverlay& overlay, GiveWayCheck giveWay,
                    std::optional<std::string>& timingTitle) {
  clearStatusLines(overlay);
  clearBackground();
  const InteractionState& interaction = view.interaction;
  const Model* model = interaction.currentModel;
  if (model == nullptr) {
    glMatrixMode(GL_MODELVIEW);
    return true;
  }
  glShadeModel(GL_SMOOTH);
  loadViewMatrix(interactionCamera(interaction));
  setSharedPassState();
  if (interaction.supersampling) {
    const bool split = beginSceneView(view);
    timingTitle = renderSupersampled(view.models, view.sceneGl, interaction, view.scene, giveWay);
    endSceneView(view, split);
    if (!timingTitle) return false;
    glMatrixMode(GL_MODELVIEW);
    return true;
  }
  const bool split = beginSceneView(view);
  drawShadowPass(view.models, view.sceneGl, interaction);
  drawModelPass(view.models, view.sceneGl, interaction);
  if (interaction.floorGrid) drawFloorGrid();
  drawSelectionMarker(*model, view);
  drawAxes();
  endSceneView(view, split);
  drawOverlay(*model, interaction, view.width, view.height, overlay);
  return true;
}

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

// A window's front buffer cannot be read back reliably once presented (some drivers give
// black), so a double-buffered frame is read from the back buffer; the offscreen surface has
// one buffer, drawn into and shown at once, and is read as it is.
bool drawsIntoBackBuffer() {
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  return doubleBuffered == GL_TRUE;
}

void readDrawnFrame(int width, int height, PresentedFrame& frame) {
  frame.width = width;
  frame.height = height;
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  std::vector<uint8_t> bottomUp(stride * static_cast<size_t>(frame.height));
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(drawsIntoBackBuffer() ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glReadBuffer(static_cast<GLenum>(readBuffer));
  frame.rgba.resize(bottomUp.size());
  for (int row = 0; row < frame.height; ++row) {
    const uint8_t* source = bottomUp.data() + stride * static_cast<size_t>(frame.height - 1 - row);
    uint8_t* target = frame.rgba.data() + stride * static_cast<size_t>(row);
    for (size_t i = 0; i < stride; i += 4) {
      target[i] = source[i];
      target[i + 1] = source[i + 1];
      target[i + 2] = source[i + 2];
      target[i + 3] = 255;
    }
  }
}
