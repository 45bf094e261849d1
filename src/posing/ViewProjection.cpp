// The program's camera and perspective as matrices on the processor, and a point's place in
// the picture they draw.

#include "posing/ViewProjection.h"

#include <cmath>

#include "math/Quaternion.h"

namespace {

// The scene's units in eye units, and the eye's offset from the pivot in eye units.
constexpr double sceneToEye = 0.0078125;
constexpr double pivotDepth = 10.0;
constexpr double nearPlane = 0.5;
constexpr double farPlane = 200.0;

// The matrix of glRotated(degrees, 1, 0, 0) or (0, 1, 0).
Matrix4 rotationX(double degrees) {
  const double c = std::cos(degrees * degreesToRadians);
  const double s = std::sin(degrees * degreesToRadians);
  Matrix4 r = identityMatrix;
  r.m[5] = c;
  r.m[6] = s;
  r.m[9] = -s;
  r.m[10] = c;
  return r;
}

Matrix4 rotationY(double degrees) {
  const double c = std::cos(degrees * degreesToRadians);
  const double s = std::sin(degrees * degreesToRadians);
  Matrix4 r = identityMatrix;
  r.m[0] = c;
  r.m[2] = -s;
  r.m[8] = s;
  r.m[10] = c;
  return r;
}

}  // namespace

Matrix4 viewMatrix(const ViewCamera& camera) {
  Matrix4 flip = identityMatrix;
  flip.m[5] = -1.0;
  flip.m[10] = -1.0;
  return translationMatrix(0.0, 0.0, -pivotDepth) * uniformScaleMatrix(sceneToEye) * rotationX(camera.pitch) *
         rotationY(camera.yaw) * flip * translationMatrix(0.0, 0.0, camera.distance);
}

Matrix4 projectionMatrix(const ViewImage& image) {
  const double f = 1.0 / std::tan(image.fieldOfView * 0.5 * degreesToRadians);
  const double aspect = static_cast<double>(image.width) / static_cast<double>(image.height);
  Matrix4 p;
  p.m[0] = f / aspect;
  p.m[5] = f;
  p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
  p.m[11] = -1.0;
  p.m[14] = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);
  return p;
}

bool projectPoint(const Matrix4& modelview, const Matrix4& projection, const ViewImage& image,
                  const Vector3& scenePoint, double& x, double& y) {
  const Vector4 eye = transformPoint(modelview, scenePoint.x, scenePoint.y, scenePoint.z);
  const Vector4 clip = transformPoint(projection, eye.x, eye.y, eye.z);
  if (!(clip.w > nearPlane)) return false;
  x = (clip.x / clip.w + 1.0) * 0.5 * image.width - 0.5;
  y = image.height - (clip.y / clip.w + 1.0) * 0.5 * image.height - 0.5;
  return std::isfinite(x) && std::isfinite(y);
}

SceneRay imageRay(const Matrix4& modelview, const Matrix4& projection, const ViewImage& image, double x, double y) {
  // The eye's direction to the image point at unit depth, then both back through the modelview.
  const double eyeX = ((x + 0.5) * 2.0 / image.width - 1.0) / projection.m[0];
  const double eyeY = (1.0 - (y + 0.5) * 2.0 / image.height) / projection.m[5];
  const Matrix4 toScene = affineInverse(modelview);
  const Vector4 origin = transformPoint(toScene, 0.0, 0.0, 0.0);
  const Vector4 ahead = transformPoint(toScene, eyeX, eyeY, -1.0);
  const Vector3 from{origin.x, origin.y, origin.z};
  return {from, (Vector3(ahead.x, ahead.y, ahead.z) - from).normalized()};
}
