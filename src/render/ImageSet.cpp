// A view rendered into pictures: the program's own frame without its overlays, then the
// normal, depth and pick passes of the same view, the window's own view kept as it was.

#include "render/ImageSet.h"

#include <GL/gl.h>

#include "state/InteractionState.h"
#include "state/ShellState.h"
#include "model/Model.h"
#include "render/ModelBounds.h"
#include "render/ModelGl.h"
#include "render/OrbitFraming.h"
#include "render/Perspective.h"
#include "render/PickPass.h"
#include "render/SceneView.h"

namespace {

void loadViewCamera(const ImageCamera& camera, int width, int height) {
  interaction.cameraYaw = camera.yaw;
  interaction.cameraPitch = camera.pitch;
  if (!camera.orbitCharacter) {
    interaction.cameraDistance = camera.distance;
    applyCameraTransform();
    return;
  }
  const ModelBounds bounds = drawnBounds(*interaction.currentModel);
  const double aspect = static_cast<double>(width) / static_cast<double>(height);
  const double distance = camera.distanceGiven
                              ? camera.distance
                              : framingDistance(bounds, camera.yaw, camera.pitch, aspect, camera.fieldOfView);
  loadOrbitCamera(boundsCentre(bounds), distance, camera.yaw, camera.pitch);
}

std::vector<uint8_t> pickPixels;

}  // namespace

void renderImageSet(const ImageCamera& camera, int width, int height, const ImagePasses& passes,
                    RenderedImages& images) {
  const InteractionState kept = interaction;
  const int keptWidth = viewportWidth;
  const int keptHeight = viewportHeight;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glViewport(0, 0, width, height);
  loadPerspective(width, height, camera.fieldOfView);
  loadViewCamera(camera, width, height);
  images.width = width;
  images.height = height;
  images.camera = currentCameraMatrices();
  if (passes.color) {
    drawSceneUnderCamera();
    readColorRgb(width, height, images.color);
  }
  if (passes.normalAndDepth) {
    const Matrix4 depthProjection = drawNormalPass(models, sceneGl);
    readColorRgb(width, height, images.normal);
    readEyeDepth(width, height, depthProjection, images.eyeDepth);
  }
  if (passes.segmentation) {
    readPickImage(models, sceneGl, *interaction.currentModel, width, height, pickPixels);
    bottomUpRgbaToRgb(pickPixels, width, height, images.segmentation);
  }
  interaction = kept;
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glViewport(0, 0, keptWidth, keptHeight);
  loadPerspective(keptWidth, keptHeight, interaction.fieldOfView);
}
