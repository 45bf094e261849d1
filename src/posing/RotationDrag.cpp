#include "posing/RotationDrag.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "state/InteractionState.h"
#include "model/Bone.h"
#include "model/Model.h"
#include "posing/EulerAngles.h"
#include "posing/TwoBoneIk.h"
#include "posing/UnitQuaternion.h"

namespace {

// a - b in pixels, held within int's range whatever coordinates arrive.
int pixelDelta(int a, int b) {
  const long long delta = static_cast<long long>(a) - static_cast<long long>(b);
  return static_cast<int>(std::clamp<long long>(delta, INT_MIN, INT_MAX));
}

// The turn by dx degrees about the y axis of the camera frame C, carried into the frame of
// the bone's parent (whose world orientation is parentWorld) and applied on the left of q.
Quaternion screenAlignedTurn(const Quaternion& q, const Quaternion& parentWorld, int dx) {
  const double a = interaction.cameraYaw * degreesToRadians * 0.5;
  const Quaternion yawTurn(0.0, 0.0, -std::sin(a), std::cos(a));
  const double b = interaction.cameraPitch * degreesToRadians * 0.5;
  const Quaternion pitchTurn(std::sin(b), 0.0, 0.0, std::cos(b));
  const Quaternion camera = pitchTurn * yawTurn;
  const double h = dx * degreesToRadians * 0.5;
  const Quaternion turn(0.0, std::sin(h), 0.0, std::cos(h));
  return parentWorld.conjugate() * camera.conjugate() * turn * camera * parentWorld * q;
}

// q turned by one step of the current rotation mode, not yet normalised.
Quaternion turnedByMode(const Bone& bone, Quaternion q, int dx, int dyUp) {
  switch (interaction.dragMode) {
    case Heading:
      q.rotateY(dx * degreesToRadians);
      break;
    case Pitch:
      q.rotateX(dyUp * degreesToRadians);
      break;
    case Roll:
      q.rotateZ(dx * degreesToRadians);
      break;
    case ScreenAligned:
      // A unit parent orientation keeps its conjugate the inverse turn, whatever norms
      // a pose file left on the ancestors.
      q = screenAlignedTurn(q, unitOrIdentity(bone.parentWorldOrientation()), dx);
      break;
    default:
      break;
  }
  return q;
}

// Turns the bone by one step of a rotation mode and renormalises its orientation. An
// orientation of extreme scale is brought to unit norm first so the turn cannot overflow;
// one with no direction (zero, or not finite) counts as no rotation.
void turnBone(Bone& bone, int dx, int dyUp) {
  Quaternion q = bone.orientation;
  if (!hasOrdinaryScale(q)) q = unitOrIdentity(q);
  const Quaternion turned = turnedByMode(bone, q, dx, dyUp);
  bone.orientation = turned.isFinite() ? unitOrIdentity(turned) : q;
}

}  // namespace

void dragRotateBone(int x, int y) {
  const int dx = pixelDelta(x, interaction.lastMouseX);
  const int dyUp = pixelDelta(interaction.lastMouseY, y);
  if (Bone* bone = interaction.selectedBone) {
    if (interaction.dragMode == TwoBoneIK) {
      solveTwoBoneIk(dyUp);
    } else {
      turnBone(*bone, dx, dyUp);
    }
  }
  interaction.lastMouseX = x;
  interaction.lastMouseY = y;
}

void resetBoneOrientation() {
  Bone* bone = interaction.selectedBone;
  if (!bone) return;
  bone->orientation = identity;
}

void setSelectedBoneAngles(const EulerAngles& angles) {
  Bone* bone = interaction.selectedBone;
  if (!bone) return;
  Quaternion q = quaternionFromAngles(angles);
  const Quaternion& old = bone->orientation;
  if (q.x * old.x + q.y * old.y + q.z * old.z + q.w * old.w < 0.0) q = {-q.x, -q.y, -q.z, -q.w};
  bone->orientation = q;
}
