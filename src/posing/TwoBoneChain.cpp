#include "posing/TwoBoneChain.h"

#include <algorithm>
#include <cmath>

#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/Directions.h"

namespace {

// Below this sine of the bend the chain counts as straight: its bend plane is rounding.
constexpr double straightSine = 1e-6;

// The unit direction a bone extends in from its placement; its turned +z when it has no length.
Vector3 boneDirection(const BonePlacement& placement) {
  return unitOr(placement.tip - placement.joint, placement.world.rotate({0.0, 0.0, 1.0}));
}

// The angle at a corner of a triangle with sides next1 and next2 beside it and opposite
// across from it; 0 when a side beside it has no length.
double cornerAngle(double next1, double next2, double opposite) {
  const double denominator = 2.0 * next1 * next2;
  if (!(denominator > 0.0)) return 0.0;
  return std::acos(std::clamp((next1 * next1 + next2 * next2 - opposite * opposite) / denominator, -1.0, 1.0));
}

}  // namespace

void bendChainTo(const Model& model, Bone& upper, Bone& lower, const Vector3& target, const Vector3& straightAxis,
                 bool forceAxis) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return;
  const BonePlacement upperPlace = placeBone(model, upper);
  const BonePlacement lowerPlace = placeBone(model, lower);
  // The upper stretch runs to lower's joint: upper's tip, or lower's joint offset on it.
  const Segment upperSegment = segmentToChild(upperPlace, upper, lower);
  const Vector3 upperDirection = upperSegment.direction;
  const Vector3 lowerDirection = boneDirection(lowerPlace);
  const double upperLength = upperSegment.length;
  const double lowerLength = std::fabs(lower.length * lower.scale);

  // Where the target lies from the upper joint, its distance held within what the chain spans;
  // a target on the joint keeps the direction the chain's end has now.
  const Vector3 toTarget = target - upperPlace.joint;
  const Vector3 toEnd = unitOr(lowerPlace.tip - upperPlace.joint, upperDirection);
  const Vector3 aim = unitOr(toTarget, toEnd);
  double distance = aim.dot(toTarget);
  if (!std::isfinite(distance)) distance = upperLength + lowerLength;
  const double reach = std::clamp(distance, std::fabs(upperLength - lowerLength), upperLength + lowerLength);

  // The bend axis: the present one unless the chain is straight or the caller fixes it, kept
  // perpendicular to the upper bone and then to the aim.
  Vector3 axis = upperDirection.cross(lowerDirection);
  if (forceAxis || axis.length() < straightSine) axis = straightAxis;
  axis = unitOr(axis - upperDirection * axis.dot(upperDirection), anyPerpendicular(upperDirection));
  const Vector3 newAxis = unitOr(axis - aim * axis.dot(aim), unitOr(upperDirection.cross(aim), anyPerpendicular(aim)));

  // By the law of cosines: the upper bone leaves the aim by the angle at the upper joint, and
  // the lower one bends from the upper by the outer angle at the middle joint.
  const double upperAngle = cornerAngle(upperLength, reach, lowerLength);
  const double bend = upperLength > 0.0 && lowerLength > 0.0 ? M_PI - cornerAngle(upperLength, lowerLength, reach)
                                                             : 0.0;
  const Vector3 newUpper = Quaternion::axisAngle(newAxis, -upperAngle).rotate(aim);
  const Vector3 newLower = Quaternion::axisAngle(newAxis, bend - upperAngle).rotate(aim);

  setWorldTurn(upper, frameTurn(upperDirection, axis, newUpper, newAxis) * upperPlace.world);
  // The lower bone's normal is the same axis: it is perpendicular to both bones of the chain.
  const Vector3 lowerAxis = unitOr(axis - lowerDirection * axis.dot(lowerDirection), axis);
  setWorldTurn(lower, frameTurn(lowerDirection, lowerAxis, newLower, newAxis) * lowerPlace.world);
}
