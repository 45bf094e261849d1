#include "posing/RotationDrag.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "model/Bone.h"
#include "model/Model.h"
#include "posing/EulerAngles.h"
#include "posing/UnitQuaternion.h"

namespace {

// The turn by dx degrees about the y axis of the camera frame C, carried into the frame of
// the bone's parent (whose world orientation is parentWorld) and applied on the left of q.
Quaternion screenAlignedTurn(const Quaternion& q, const Quaternion& parentWorld, double cameraYaw, double cameraPitch,
                             int dx) {
  const double a = cameraYaw * degreesToRadians * 0.5;
  const Quaternion yawTurn(0.0, 0.0, -std::sin(a), std::cos(a));
  const double b = cameraPitch * degreesToRadians * 0.5;
  const Quaternion pitchTurn(std::sin(b), 0.0, 0.0, std::cos(b));
  const Quaternion camera = pitchTurn * yawTurn;
  const double h = dx * degreesToRadians * 0.5;
  const Quaternion turn(0.0, std::sin(h), 0.0, std::cos(h));
  return parentWorld.conjugate() * camera.conjugate() * turn * camera * parentWorld * q;
}

// q turned by one step of the current rotation mode, not yet normalised.
Quaternion turnedByMode(const Bone& bone, Quaternion q, DragMode mode, double cameraYaw, double cameraPitch, int dx,
                        int dyUp) {
  switch (mode) {
    case Heading: q.rotateY(dx * degreesToRadians); break;
    case Pitch: q.rotateX(dyUp * degreesToRadians); break;
    case Roll: q.rotateZ(dx * degreesToRadians); break;
    case ScreenAligned:
      // A unit parent orientation keeps its conjugate the inverse turn, whatever norms
      // a pose file left on the ancestors.
      q = screenAlignedTurn(q, unitOrIdentity(bone.parentWorldOrientation()), cameraYaw, cameraPitch, dx);
      break;
    default: break;
  }
  return q;
}

}  // namespace

int pixelDelta(int a, int b) {
  const long long delta = static_cast<long long>(a) - static_cast<long long>(b);
  return static_cast<int>(std::clamp<long long>(delta, INT_MIN, INT_MAX));
}

Quaternion draggedOrientation(const Bone& bone, DragMode mode, double cameraYaw, double cameraPitch, int dx, int dyUp) {
  Quaternion q = bone.orientation;
  if (!hasOrdinaryScale(q)) q = unitOrIdentity(q);
  const Quaternion turned = turnedByMode(bone, q, mode, cameraYaw, cameraPitch, dx, dyUp);
  return turned.isFinite() ? unitOrIdentity(turned) : q;
}

Quaternion orientationFromAngles(const EulerAngles& angles, const Quaternion& old) {
  Quaternion q = quaternionFromAngles(angles);
  if (q.x * old.x + q.y * old.y + q.z * old.z + q.w * old.w < 0.0) q = {-q.x, -q.y, -q.z, -q.w};
  return q;
}
