// Where a hand's palm faces and how each finger joint folds toward it, read from the rest pose.

#include "posing/FingerHinges.h"

#include <cmath>
#include <cstddef>

#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/Directions.h"
#include "posing/UnitQuaternion.h"

namespace {

constexpr Vector3 along{0.0, 0.0, 1.0};

// Where the bone's joint lies at rest, in the model's frame.
Vector3 restJoint(const Bone& bone) {
  if (bone.parent == nullptr) return {};
  return restJoint(*bone.parent) +
         unitWorldTurn(*bone.parent, &Bone::restOrientation).rotate(bone.jointInParent() * bone.parent->scale);
}

// v without its part along the unit vector axis, at unit length; fallback when nothing is left.
Vector3 across(const Vector3& v, const Vector3& axis, const Vector3& fallback) {
  return unitOr(v - axis * v.dot(axis), fallback);
}

// The hinge of one joint that folds toward towardPalm (in the model's frame); a joint that
// keeps its rest as straight (the thumb's knuckle, which leaves the hand at its own angle)
// folds from there.
FingerHinge hingeOf(const Model& model, int index, const Vector3& towardPalm, bool restIsStraight) {
  const Bone& bone = model.bone(index);
  FingerHinge hinge;
  hinge.bone = index;
  const Quaternion parentRest = bone.parent != nullptr ? unitWorldTurn(*bone.parent, &Bone::restOrientation) : identity;
  const Quaternion rest = unitOrIdentity(bone.restOrientation);
  const Vector3 restDirection = rest.rotate(along);
  hinge.straight = restIsStraight ? rest : unitOrIdentity(turnBetween(restDirection, along) * rest);
  const Vector3 direction = hinge.straight.rotate(along);
  const Vector3 palm = across(parentRest.conjugate().rotate(towardPalm), direction, anyPerpendicular(direction));
  // A turn about d x n takes d toward n; one about n swings it across the hand.
  hinge.foldAxis = direction.cross(palm);
  hinge.spreadAxis = palm;
  const Vector3 flat = restDirection - palm * restDirection.dot(palm);
  hinge.restSpread = std::atan2(flat.dot(palm.cross(direction)), flat.dot(direction));
  hinge.restFold = std::atan2(restDirection.dot(palm), flat.length());
  return hinge;
}

}  // namespace

HandHinges handHinges(const Model& model, BodySide side) {
  const auto knuckle = [&](Finger finger) -> const Bone& { return model.bone(fingerBone(model, side, finger, 0)); };
  // The way a straight finger leaves the hand, and across the hand from the little finger to the index.
  Vector3 out;
  for (const Finger finger : {Finger::Index, Finger::Middle, Finger::Ring, Finger::Pinky}) {
    const Bone* parent = knuckle(finger).parent;
    if (parent != nullptr) out = out + unitWorldTurn(*parent, &Bone::restOrientation).rotate(along);
  }
  out = unitOr(out, along);
  const Vector3 thumbSide =
      across(restJoint(knuckle(Finger::Index)) - restJoint(knuckle(Finger::Pinky)), out, anyPerpendicular(out));
  // A left hand's palm faces d x t, a right hand's t x d.
  const Vector3 palm = side == BodySide::Left ? out.cross(thumbSide) : thumbSide.cross(out);
  // The thumb folds across the palm, toward the little finger.
  const Vector3 thumbFold = unitOr(palm - thumbSide, palm);
  HandHinges hinges;
  for (int finger = 0; finger < fingerCount; ++finger) {
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      const int bone = fingerBone(model, side, static_cast<Finger>(finger), joint);
      FingerHinge& hinge = hinges[static_cast<size_t>(finger)][static_cast<size_t>(joint)];
      hinge = hingeOf(model, bone, finger == 0 ? thumbFold : palm, finger == 0 && joint == 0);
      if (joint > 0) hinge.restSpread = 0.0;
    }
  }
  return hinges;
}

Quaternion foldedOrientation(const FingerHinge& hinge, double fold, double spread) {
  return unitOrIdentity(Quaternion::axisAngle(hinge.spreadAxis, spread) * Quaternion::axisAngle(hinge.foldAxis, fold) *
                        hinge.straight);
}

double foldOf(const FingerHinge& hinge, const Quaternion& orientation) {
  const Vector3 direction = unitOrIdentity(orientation).rotate(along);
  const double up = direction.dot(hinge.spreadAxis);
  return std::atan2(up, (direction - hinge.spreadAxis * up).length());
}
