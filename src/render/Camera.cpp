// The one camera of the scene: its view matrix, its projection, the unprojection of a window
// position and the orbit about a centre.

#include "render/Camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "render/SceneView.h"
#include "state/InteractionState.h"

namespace {

// The program's camera scales the scene by 1/128 into eye units.
constexpr double sceneToEye = 0.0078125;

// Orbiting, the eye stands `distance` scene units from the centre, which every turn keeps in
// the middle of the view.
void loadOrbitView(const Camera& camera) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0.0, 0.0, -camera.distance * sceneToEye);
  glScaled(sceneToEye, sceneToEye, sceneToEye);
  glRotatef(static_cast<float>(camera.pitch), 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>(camera.yaw), 0.0f, 1.0f, 0.0f);
  glScaled(1.0, -1.0, -1.0);
  glTranslated(-camera.orbitCentre.x, -camera.orbitCentre.y, -camera.orbitCentre.z);
}

}  // namespace

CameraMatrices currentCameraMatrices() {
  CameraMatrices camera;
  glGetDoublev(GL_MODELVIEW_MATRIX, camera.modelview.m);
  glGetDoublev(GL_PROJECTION_MATRIX, camera.projection.m);
  glGetIntegerv(GL_VIEWPORT, camera.viewport);
  return camera;
}

Camera interactionCamera(const InteractionState& interaction) {
  Camera camera;
  camera.yaw = interaction.cameraYaw;
  camera.pitch = interaction.cameraPitch;
  camera.distance = interaction.cameraDistance;
  camera.orbit = interaction.orbitCharacter;
  camera.orbitCentre = interaction.orbitCentre;
  camera.fieldOfView = interaction.fieldOfView;
  return camera;
}

void loadViewMatrix(const Camera& camera) {
  if (camera.orbit) {
    loadOrbitView(camera);
    return;
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -10.0f);
  glScalef(0.0078125f, 0.0078125f, 0.0078125f);
  multiplyViewTurn(camera.yaw, camera.pitch);
  glTranslated(0.0, 0.0, camera.distance);
}

void multiplyViewTurn(double yaw, double pitch) {
  glRotatef(static_cast<float>(pitch), 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>(yaw), 0.0f, 1.0f, 0.0f);
  glMultMatrixf(sceneAxisFlip);
}

void loadProjection(int width, int height, double fieldOfView) {
  if (width <= 0 || height <= 0) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, static_cast<double>(width) / static_cast<double>(height), 0.5, 200.0);
  glMatrixMode(GL_MODELVIEW);
}

bool unprojectOntoPlane(const CameraMatrices& matrices, double windowX, double windowY, const Vector3& planePoint,
                        Vector3& point) {
  const double* modelview = matrices.modelview.m;
  const double* projection = matrices.projection.m;
  const GLint* viewport = matrices.viewport;
  // The ray through the position from the near to the far plane, met with the plane through
  // planePoint that faces the eye.
  Vector3 nearPoint;
  Vector3 farPoint;
  if (gluUnProject(windowX, windowY, 0.0, modelview, projection, viewport, &nearPoint.x, &nearPoint.y, &nearPoint.z) !=
          GL_TRUE ||
      gluUnProject(windowX, windowY, 1.0, modelview, projection, viewport, &farPoint.x, &farPoint.y, &farPoint.z) !=
          GL_TRUE) {
    return false;
  }
  // The eye's forward direction in scene coordinates is the modelview's third row, negated.
  const Vector3 forward{-modelview[2], -modelview[6], -modelview[10]};
  const Vector3 ray = farPoint - nearPoint;
  const double along = ray.dot(forward);
  if (!(std::fabs(along) > 0.0)) return false;
  const double t = (planePoint - nearPoint).dot(forward) / along;
  point = nearPoint + ray * t;
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
