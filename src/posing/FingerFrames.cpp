#include "posing/FingerFrames.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/Directions.h"
#include "posing/UnitQuaternion.h"

namespace {

constexpr Vector3 along{0.0, 0.0, 1.0};
// A joint bent off its parent's line by more than this (the sine of a degree) at rest folds in
// the plane of that bend.
constexpr double bentLeast = 0.0175;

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

// How a joint's rest is straightened: not at all (the thumb's knuckle, which leaves the hand at
// its own angle), by taking out its fold toward the palm or away from it (a knuckle, which keeps
// its spread), or onto its parent's line (the joints past the knuckle).
enum class Straighten { No, Fold, Fully };

// The frame of one joint from the hand's palm normal and thumb side in the scene, its rest
// straightened as straighten says.
FingerJointFrame jointFrame(const Bone& bone, const Vector3& towardPalm, const Vector3& towardThumb,
                            Straighten straighten) {
  FingerJointFrame frame;
  const Quaternion parentRest = bone.parent != nullptr ? unitWorldTurn(*bone.parent, &Bone::restOrientation) : identity;
  Quaternion rest = unitOrIdentity(bone.restOrientation);
  Vector3 palmHere = parentRest.conjugate().rotate(towardPalm);
  if (straighten == Straighten::Fully) {
    // A joint that rests bent folds in the plane of its bend, so that its rest is one of its folds.
    const Vector3 bent = rest.rotate(along) - along * rest.rotate(along).dot(along);
    if (bent.length() > bentLeast) palmHere = bent.dot(palmHere) >= 0.0 ? bent : bent * -1.0;
    rest = unitOrIdentity(turnBetween(rest.rotate(along), along) * rest);
  }
  const Vector3 direction = rest.rotate(along);
  const Vector3 palm = across(palmHere, direction, anyPerpendicular(direction));
  // A turn about d x n takes d toward n; about d x t toward t, t across the hand, along d x n
  // one way or the other.
  frame.foldAxis = direction.cross(palm);
  const Vector3 thumb = frame.foldAxis.dot(parentRest.conjugate().rotate(towardThumb)) >= 0.0 ? frame.foldAxis
                                                                                              : frame.foldAxis * -1.0;
  const Vector3 parentLine = along - frame.foldAxis * along.dot(frame.foldAxis);
  const double restFold = straighten == Straighten::Fold
                              ? std::atan2(frame.foldAxis.dot(parentLine.cross(direction)), parentLine.dot(direction))
                              : 0.0;
  const Quaternion unfold = Quaternion::axisAngle(frame.foldAxis, -restFold);
  frame.rest = unitOrIdentity(unfold * rest);
  frame.restDirection = unfold.rotate(direction);
  frame.spreadAxis = unfold.rotate(direction.cross(thumb));
  return frame;
}

}  // namespace

HandFrames handFrames(const Model& model, BodySide side) {
  HandFrames hand;
  for (int finger = 0; finger < fingerCount; ++finger) {
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      hand.bones[static_cast<size_t>(finger)][static_cast<size_t>(joint)] =
          fingerBone(model, side, static_cast<Finger>(finger), joint);
    }
  }
  const auto knuckle = [&](Finger finger) -> const Bone& {
    return model.bone(hand.bones[static_cast<size_t>(finger)][0]);
  };
  // The way a straight finger leaves the hand (along the knuckles' parents), and across the hand
  // from the little finger to the index.
  Vector3 out;
  for (const Finger finger : {Finger::Index, Finger::Middle, Finger::Ring, Finger::Pinky}) {
    const Bone& parent = *knuckle(finger).parent;
    out = out + unitWorldTurn(parent, &Bone::restOrientation).rotate(along);
  }
  out = unitOr(out, along);
  const Vector3 thumbSide =
      across(restJoint(knuckle(Finger::Index)) - restJoint(knuckle(Finger::Pinky)), out, anyPerpendicular(out));
  // Which way the palm faces follows from the hand's side: a left hand's d x t, a right hand's
  // t x d.
  const Vector3 palm = side == BodySide::Left ? out.cross(thumbSide) : thumbSide.cross(out);
  // The thumb folds across the palm, toward the little finger.
  const Vector3 thumbFold = unitOr(palm - thumbSide, palm);
  for (int finger = 0; finger < fingerCount; ++finger) {
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      const Bone& bone = model.bone(hand.bones[static_cast<size_t>(finger)][static_cast<size_t>(joint)]);
      hand.joints[static_cast<size_t>(finger)][static_cast<size_t>(joint)] =
          jointFrame(bone, finger == 0 ? thumbFold : palm, thumbSide,
                     joint > 0    ? Straighten::Fully
                     : finger > 0 ? Straighten::Fold
                                  : Straighten::No);
    }
  }
  return hand;
}

Quaternion fingerOrientation(const FingerJointFrame& frame, const FingerTurn& turn) {
  return unitOrIdentity(Quaternion::axisAngle(frame.spreadAxis, turn.spread) *
                        Quaternion::axisAngle(frame.foldAxis, turn.fold) * frame.rest);
}

FingerTurn fingerTurnOf(const FingerJointFrame& frame, const Quaternion& orientation) {
  // The turn from rest is a spread after a fold: the fold leaves its own axis where it was, so
  // the spread is where the turn takes the fold axis, and the fold what is left about it.
  const Quaternion turn = unitOrIdentity(orientation) * frame.rest.conjugate();
  const Vector3 foldAxis = turn.rotate(frame.foldAxis);
  FingerTurn found;
  found.spread = std::atan2(foldAxis.dot(frame.spreadAxis.cross(frame.foldAxis)), foldAxis.dot(frame.foldAxis));
  const Vector3 folded =
      Quaternion::axisAngle(frame.spreadAxis, -found.spread).rotate(turn.rotate(frame.restDirection));
  const Vector3 palm = frame.foldAxis.cross(frame.restDirection);
  found.fold = std::atan2(folded.dot(palm), folded.dot(frame.restDirection));
  return found;
}

FingerJoint fingerJointOf(std::string_view role) {
  FingerJoint found;
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    for (int finger = 0; finger < fingerCount; ++finger) {
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        if (role == fingerRoleName(side, static_cast<Finger>(finger), joint))
          return {side, static_cast<Finger>(finger), joint};
      }
    }
  }
  return found;
}
