// A view rendered into pictures: the program's own frame without its overlays, then the
// normal, depth and pick passes of the same view, the window's own view kept as it was.

#include "render/ImageSet.h"

#include <GL/gl.h>

#include "model/Model.h"
#include "render/Camera.h"
#include "render/ModelBounds.h"
#include "state/ModelGl.h"
#include "render/OrbitFraming.h"
#include "render/PickPass.h"
#include "render/SceneView.h"
#include "state/InteractionState.h"

namespace {

// The camera of a view: about the pivot as the window's camera turns (orbiting its centre
// while the window orbits), or about the model's bounding-box centre, framing the model unless
// a distance is given.
Camera viewCamera(const ImageCamera& image, const std::vector<Model>& models, const InteractionState& interaction,
                  bool everyModel, int width, int height) {
  Camera camera = interactionCamera(interaction);
  camera.yaw = image.yaw;
  camera.pitch = image.pitch;
  camera.fieldOfView = image.fieldOfView;
  if (!image.orbitCharacter) {
    camera.distance = image.distance;
    return camera;
  }
  const ModelBounds bounds = everyModel ? sceneBounds(models) : drawnBounds(*interaction.currentModel);
  const double aspect = static_cast<double>(width) / static_cast<double>(height);
  camera.orbit = true;
  camera.orbitCentre = boundsCentre(bounds);
  camera.distance = image.distanceGiven ? image.distance
                                        : framingDistance(bounds, image.yaw, image.pitch, aspect, image.fieldOfView);
  return camera;
}

// The segmentation's read-back, kept between views so that a job allocates it once.
std::vector<uint8_t> pickPixels;

}  // namespace

void renderImageSet(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                    const InteractionState& interaction, const ImageCamera& camera, int width, int height,
                    const ImagePasses& passes, RenderedImages& images) {
  const Camera view = viewCamera(camera, models, interaction, passes.everyModel, width, height);
  glPushAttrib(GL_VIEWPORT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glViewport(0, 0, width, height);
  loadProjection(width, height, view.fieldOfView);
  loadViewMatrix(view);
  images.width = width;
  images.height = height;
  images.camera = currentCameraMatrices();
  if (passes.color) {
    drawSceneUnderCamera(models, sceneGl, interaction);
    readColorRgb(width, height, images.color);
  }
  if (passes.normalAndDepth) {
    const Matrix4 depthProjection = drawNormalPass(models, sceneGl);
    readColorRgb(width, height, images.normal);
    readEyeDepth(width, height, depthProjection, images.eyeDepth);
  }
  if (passes.segmentation) {
    readPickImage(models, sceneGl, passes.everyModel ? nullptr : interaction.currentModel, width, height, pickPixels);
    bottomUpRgbaToRgb(pickPixels, width, height, images.segmentation);
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
