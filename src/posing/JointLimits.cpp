#include "posing/JointLimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/BoneRoles.h"
#include "model/HumanSkeleton.h"
#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/Directions.h"
#include "posing/FingerFrames.h"
#include "posing/PoseTransfer.h"
#include "posing/SampleRest.h"
#include "posing/UnitQuaternion.h"

namespace {

// Up in the scene: its y axis points down.
constexpr Vector3 sceneUp{0.0, -1.0, 0.0};
// The front of a character whose toes give none: the sample's, toward the camera at start-up.
constexpr Vector3 defaultFront{0.0, 0.0, -1.0};
// Two unit toe directions whose level part is shorter than this point mostly down: they give no
// front. A foot's reach from ankle to toes' end whose level part is under this share of it
// gives none either.
constexpr double levelToesLeast = 0.5;
constexpr double levelFoot = 0.2;
// A finger joint folds toward the palm up to this, a knuckle spreads either way up to that.
constexpr double fingerFold = 90.0;
constexpr double knuckleSpread = 20.0;

constexpr JointRange swing(double forward, double backward, double outward, double inward, double twist) {
  return {JointKind::Swing, forward, backward, outward, inward, twist, 0.0, 0.0};
}
constexpr JointRange hinge(double maxBend) { return {JointKind::Hinge, 0.0, 0.0, 0.0, 0.0, 0.0, maxBend, 0.0}; }

JointRange rangeOfRole(BoneRole role) {
  switch (role) {
    case BoneRole::Head: return swing(60.0, 50.0, 45.0, 45.0, 80.0);
    case BoneRole::UpperArm: return swing(170.0, 60.0, 170.0, 30.0, 90.0);
    case BoneRole::LowerArm: return hinge(150.0);
    case BoneRole::Hand: return swing(70.0, 70.0, 35.0, 35.0, 80.0);
    case BoneRole::UpperLeg: return swing(120.0, 30.0, 45.0, 30.0, 45.0);
    case BoneRole::LowerLeg: return hinge(150.0);
    case BoneRole::Ankle: return swing(45.0, 50.0, 25.0, 35.0, 30.0);
    default: return {};
  }
}


// v without its part along the unit vector along, at unit length; fallback when nothing is left.
Vector3 perpendicularPart(const Vector3& v, const Vector3& along, const Vector3& fallback) {
  return unitOr(v - along * v.dot(along), fallback);
}

// A hinge's bend in radians: its rest bend plus its turn from rest about the hinge axis.
double hingeBend(const JointLimit& limit, const Quaternion& unitOrientation) {
  return wrapAngle(limit.restBend + twistAngle(unitOrientation * limit.rest.conjugate(), limit.hingeAxis));
}

// The bend in 0 .. maxBend (radians) nearest to bend: outside the range the nearer end wins,
// measured round the circle.
double keptBend(double bend, double maxBend) {
  if (bend >= 0.0 && bend <= maxBend) return bend;
  return std::fabs(bend) <= std::fabs(wrapAngle(bend - maxBend)) ? 0.0 : maxBend;
}

// A knuckle keeps its fold in the hinge's range and its spread in its own; its twist goes back
// to rest.
Quaternion limitedKnuckle(const JointLimit& limit, const Quaternion& unitOrientation) {
  const FingerJointFrame frame{limit.rest, limit.restDirection, limit.hingeAxis, limit.spreadAxis};
  FingerTurn turn = fingerTurnOf(frame, unitOrientation);
  const double spread = limit.range.spread * degreesToRadians;
  turn.fold = keptBend(turn.fold, limit.range.maxBend * degreesToRadians);
  turn.spread = std::clamp(turn.spread, -spread, spread);
  return fingerOrientation(frame, turn);
}

Quaternion limitedHinge(const JointLimit& limit, const Quaternion& unitOrientation) {
  if (limit.range.spread > 0.0) return limitedKnuckle(limit, unitOrientation);
  const double kept = keptBend(hingeBend(limit, unitOrientation), limit.range.maxBend * degreesToRadians);
  return unitOrIdentity(Quaternion::axisAngle(limit.hingeAxis, kept - limit.restBend) * limit.rest);
}

// A finger bone's limit: a hinge from its rest toward the palm, a knuckle spreading too.
JointLimit fingerLimit(const Model& model, int boneIndex) {
  JointLimit limit;
  const FingerJoint at = fingerJointOf(model.bone(boneIndex).role);
  if (at.side == BodySide::Middle || !hasFingers(model, at.side)) return limit;
  const FingerJointFrame frame =
      handFrames(model, at.side).joints[static_cast<size_t>(at.finger)][static_cast<size_t>(at.joint)];
  limit.range = hinge(fingerFold);
  if (at.joint == 0) limit.range.spread = knuckleSpread;
  limit.rest = frame.rest;
  limit.restDirection = frame.restDirection;
  limit.hingeAxis = frame.foldAxis;
  limit.spreadAxis = frame.spreadAxis;
  limit.forward = frame.foldAxis.cross(frame.restDirection);
  limit.outward = limit.forward.cross(frame.restDirection);
  return limit;
}

// The largest swing toward the azimuth whose front and outward parts are front and out: an
// ellipse through the four limits of the quarter it lies in.
double swingLimit(const JointRange& range, double front, double out) {
  const double a = std::max(front >= 0.0 ? range.forward : range.backward, 1.0) * degreesToRadians;
  const double b = std::max(out >= 0.0 ? range.outward : range.inward, 1.0) * degreesToRadians;
  const double length = std::hypot(front, out);
  if (!(length > 0.0)) return std::min(a, b);
  const double c = front / length;
  const double s = out / length;
  return 1.0 / std::sqrt(c * c / (a * a) + s * s / (b * b));
}

Quaternion limitedSwing(const JointLimit& limit, const Quaternion& unitOrientation) {
  const Vector3 direction = unitOr(unitOrientation.rotate({0.0, 0.0, 1.0}), limit.restDirection);
  const Quaternion swingTurn = turnBetween(limit.restDirection, direction);
  const double twist = twistAngle(limit.rest.conjugate() * swingTurn.conjugate() * unitOrientation, {0.0, 0.0, 1.0});
  const Vector3 off = direction - limit.restDirection * direction.dot(limit.restDirection);
  const double angle = std::acos(std::clamp(direction.dot(limit.restDirection), -1.0, 1.0));
  const double most = swingLimit(limit.range, off.dot(limit.forward), off.dot(limit.outward));
  Quaternion keptSwing = swingTurn;
  if (angle > most) {
    const Vector3 toward = unitOr(off, limit.forward);
    keptSwing = turnBetween(limit.restDirection, unitOr(limit.restDirection * std::cos(most) + toward * std::sin(most),
                                                        limit.restDirection));
  }
  const double maxTwist = limit.range.twist * degreesToRadians;
  const double keptTwist = std::clamp(twist, -maxTwist, maxTwist);
  return unitOrIdentity(keptSwing * limit.rest * Quaternion::axisAngle({0.0, 0.0, 1.0}, keptTwist));
}

// Where an upper arm's range is measured from, in the frame of its parent at rest: the arm as
// it hangs at the sample's rest, down along the side, whatever the model's own rest (a T-pose
// rig's arm held out level). The model's rest laid onto the sample's (each limb swung as
// little as puts it along the sample's) gives the arm's turn in the body there, its own twist
// kept.
Quaternion armReference(const Model& model, int boneIndex) {
  HumanTurns rest;
  for (size_t b = 0; b < humanBoneCount; ++b) rest[b] = model.bones[b].restOrientation;
  const HumanTurns laid = transferPose(sampleRest, sampleRest, rest);
  Quaternion laidWorld = identity;
  for (int b = boneIndex; b >= 0; b = boneRoles[static_cast<size_t>(b)].parent) {
    laidWorld = laid[static_cast<size_t>(b)] * laidWorld;
  }
  const Bone& bone = model.bone(boneIndex);
  const Quaternion parentRest = bone.parent != nullptr ? unitWorldTurn(*bone.parent, &Bone::restOrientation) : identity;
  return unitOrIdentity(parentRest.conjugate() * laidWorld);
}

}  // namespace

Vector3 restFront(const Model& model) {
  // Where the toe bones point, level; a rig whose toe bones hang straight down gives where the
  // feet reach from the ankles to the toes' ends instead.
  Vector3 toes;
  Vector3 feet;
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const Bone& ankle = model.bone(boneWithRole(BoneRole::Ankle, side));
    const Bone& toe = model.bone(boneWithRole(BoneRole::Toe, side));
    const Vector3 toeDirection = unitWorldTurn(toe, &Bone::restOrientation).rotate({0.0, 0.0, 1.0});
    toes = toes + toeDirection;
    feet = feet + unitWorldTurn(ankle, &Bone::restOrientation).rotate({0.0, 0.0, ankle.length * ankle.scale}) +
           toeDirection * (toe.length * toe.scale);
  }
  const Vector3 levelToes = toes - sceneUp * toes.dot(sceneUp);
  if (levelToes.length() >= levelToesLeast) return unitOr(levelToes, defaultFront);
  const Vector3 levelFeet = feet - sceneUp * feet.dot(sceneUp);
  return levelFeet.length() > levelFoot * feet.length() ? unitOr(levelFeet, defaultFront) : defaultFront;
}

JointRange jointRangeOf(int boneIndex) {
  if (boneIndex < 0 || boneIndex >= humanBoneCount) return {};
  return rangeOfRole(boneRoles[static_cast<size_t>(boneIndex)].role);
}

JointLimit jointLimit(const Model& model, int boneIndex) {
  if (boneIndex >= humanBoneCount && boneIndex < model.boneCount()) return fingerLimit(model, boneIndex);
  JointLimit limit;
  if (boneIndex < 0 || boneIndex >= humanBoneCount || !hasHumanSkeleton(model)) return limit;
  limit.range = jointRangeOf(boneIndex);
  if (limit.range.kind == JointKind::Free) return limit;
  const Bone& bone = model.bone(boneIndex);
  const bool measuredFromTheSide = boneRoles[static_cast<size_t>(boneIndex)].role == BoneRole::UpperArm &&
                                   !restsAsTheSample(model);
  limit.rest = measuredFromTheSide ? armReference(model, boneIndex) : unitOrIdentity(bone.restOrientation);
  limit.restDirection = limit.rest.rotate({0.0, 0.0, 1.0});
  const Quaternion parentRest = bone.parent != nullptr ? unitWorldTurn(*bone.parent, &Bone::restOrientation) : identity;
  const Vector3 front = restFront(model);
  const Vector3 left = sceneUp.cross(front);
  const bool right = boneRoles[static_cast<size_t>(boneIndex)].side == BodySide::Right;
  const Vector3 frontHere = parentRest.conjugate().rotate(front);
  const Vector3 outHere = parentRest.conjugate().rotate(right ? left * -1.0 : left);
  if (limit.range.kind == JointKind::Hinge) {
    // A straight joint continues its parent along the parent's +z; a forearm folds toward the
    // front, a lower leg toward the back.
    const Vector3 straight{0.0, 0.0, 1.0};
    const bool foldsForward = boneRoles[static_cast<size_t>(boneIndex)].role == BoneRole::LowerArm;
    const Vector3 fold = perpendicularPart(foldsForward ? frontHere : frontHere * -1.0, straight, {0.0, 1.0, 0.0});
    limit.hingeAxis = straight.cross(fold);
    limit.forward = perpendicularPart(frontHere, straight, fold);
    limit.outward = limit.forward.cross(straight);
    limit.restBend =
        std::atan2(straight.cross(limit.restDirection).dot(limit.hingeAxis), straight.dot(limit.restDirection));
    return limit;
  }
  limit.forward = perpendicularPart(frontHere, limit.restDirection, anyPerpendicular(limit.restDirection));
  const Vector3 across = limit.restDirection.cross(limit.forward);
  limit.outward = across.dot(outHere) >= 0.0 ? across : across * -1.0;
  return limit;
}

Quaternion limitedOrientation(const JointLimit& limit, const Quaternion& orientation) {
  switch (limit.range.kind) {
    case JointKind::Hinge: return limitedHinge(limit, unitOrIdentity(orientation));
    case JointKind::Swing: return limitedSwing(limit, unitOrIdentity(orientation));
    case JointKind::Free: break;
  }
  return orientation;
}

double hingeBendDegrees(const JointLimit& limit, const Quaternion& orientation) {
  return hingeBend(limit, unitOrIdentity(orientation)) / degreesToRadians;
}

void keepBoneInRange(Model& model, int boneIndex) {
  if (boneIndex < 0 || boneIndex >= model.boneCount()) return;
  Bone& bone = model.bone(boneIndex);
  bone.orientation = limitedOrientation(jointLimit(model, boneIndex), bone.orientation);
}
