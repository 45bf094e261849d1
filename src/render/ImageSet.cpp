// A view rendered into pictures: the program's own frame without its overlays, then the
// normal, depth and pick passes of the same view, the window's own view kept as it was.

#include "render/ImageSet.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/InteractionState.h"
#include "state/ShellState.h"
#include "model/Model.h"
#include "render/BoneFrames.h"
#include "render/Perspective.h"
#include "render/PickPass.h"
#include "render/SceneView.h"

namespace {

// The smallest box holding every mesh vertex of model as posed, in scene coordinates.
struct SceneBounds {
  Vector3 min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
              std::numeric_limits<double>::max()};
  Vector3 max{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
              std::numeric_limits<double>::lowest()};
  bool empty = true;
};

SceneBounds drawnBounds(const Model& model) {
  SceneBounds bounds;
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& meshFrame) {
    for (const MeshVertex& v : bone.vertices) {
      const Vector4 p = transformPoint(meshFrame, v.x, v.y, v.z);
      bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
      bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
      bounds.empty = false;
    }
  });
  if (bounds.empty) bounds.min = bounds.max = model.position;
  return bounds;
}

// The eye's distance from the centre at which the box fills 80 % of the view's height (or
// of its width, where that is the tighter), its front half in front of the centre.
double framingDistance(const SceneBounds& bounds, double fieldOfView, double aspect) {
  const Vector3 size = bounds.max - bounds.min;
  const double halfHeight = 0.5 * std::max(size.y, size.x / aspect);
  const double tangent = std::tan(fieldOfView * 0.5 * 3.14159265358979323846 / 180.0);
  return halfHeight / (0.8 * tangent) + 0.5 * std::max(size.x, size.z);
}

void loadViewCamera(const ImageCamera& camera, int width, int height) {
  interaction.cameraYaw = camera.yaw;
  interaction.cameraPitch = camera.pitch;
  if (!camera.orbitCharacter) {
    interaction.cameraDistance = camera.distance;
    applyCameraTransform();
    return;
  }
  const SceneBounds bounds = drawnBounds(*interaction.currentModel);
  const Vector3 centre = (bounds.min + bounds.max) * 0.5;
  const double aspect = static_cast<double>(width) / static_cast<double>(height);
  loadOrbitCamera(centre, camera.distanceGiven ? camera.distance : framingDistance(bounds, camera.fieldOfView, aspect),
                  camera.yaw, camera.pitch);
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
    const Matrix4 depthProjection = drawNormalPass(models);
    readColorRgb(width, height, images.normal);
    readEyeDepth(width, height, depthProjection, images.eyeDepth);
  }
  if (passes.segmentation) {
    readPickImage(models, *interaction.currentModel, width, height, pickPixels);
    bottomUpRgbaToRgb(pickPixels, width, height, images.segmentation);
  }
  interaction = kept;
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glViewport(0, 0, keptWidth, keptHeight);
  loadPerspective(keptWidth, keptHeight, interaction.fieldOfView);
}
