#include "posing/TwoBoneIk.h"

#include <algorithm>
#include <cmath>

#include "model/Model.h"
#include "posing/JointLimits.h"
#include "posing/UnitQuaternion.h"

namespace {

// A unit vector part shorter than this is rounding left over from a turn back to no turn,
// not a turn whose axis means anything.
constexpr double noTurnLength = 1e-9;

// The wanted root-to-end distance is held one model unit away from fully folded and fully
// straight; when the bounds cross (a bone shorter than 1) max wins.
struct DistanceRange {
  double min = 0.0;
  double max = 0.0;
};

DistanceRange distanceRange(double rootLength, double middleLength) {
  return {std::fabs(rootLength - middleLength) + 1.0, rootLength + middleLength - 1.0};
}

double clampDistance(double d, const DistanceRange& range) {
  if (!(d >= range.min)) d = range.min;  // also catches a distance that is not a number
  if (d > range.max) d = range.max;
  return d;
}

// The distance between the root bone's joint and the end bone's joint as the chain stands,
// seen from the root bone's frame: the middle joint where it sits on the root bone, and the end
// joint where it sits on the middle bone (each a tip, or a joint offset off it).
double jointDistance(const Bone& middle, const Bone& end) {
  return (middle.jointInParent() + unitOrIdentity(middle.orientation).rotate(end.jointInParent())).length();
}

// A chain whose middle or end joint sits off its parent's tip: the two stretches of the chain
// are the vectors to those joints, which the middle bone's turn about the hinge need not keep
// across the hinge.
bool hasJointOffset(const IkChain& chain) { return chain.middleBone->jointOffset || chain.endBone->jointOffset; }

// The root-to-end distance of a chain with joint offsets as a function of the middle bone's
// turn t about the unit hinge u, with a the middle joint in the root bone's frame and b the end
// joint in the middle bone's: |a + turn(u, t) b|^2 = base + swing * cos(t - phase).
struct OffsetChain {
  double base = 0.0;
  double swing = 0.0;
  double phase = 0.0;
};

OffsetChain offsetChain(const IkChain& chain) {
  const Vector3 a = chain.middleBone->jointInParent();
  const Vector3 b = chain.endBone->jointInParent();
  const Vector3& u = chain.axis;
  const Vector3 aAcross = a - u * a.dot(u);
  const Vector3 bAcross = b - u * b.dot(u);
  return {a.dot(a) + b.dot(b) + 2.0 * a.dot(u) * b.dot(u), 2.0 * aAcross.length() * bAcross.length(),
          std::atan2(aAcross.dot(u.cross(bAcross)), aAcross.dot(bAcross))};
}

DistanceRange offsetDistanceRange(const OffsetChain& offsets) {
  return {std::sqrt(std::max(0.0, offsets.base - offsets.swing)) + 1.0,
          std::sqrt(std::max(0.0, offsets.base + offsets.swing)) - 1.0};
}

DistanceRange chainDistanceRange(const IkChain& chain) {
  if (hasJointOffset(chain)) return offsetDistanceRange(offsetChain(chain));
  return distanceRange(std::fabs(chain.rootBone->length), std::fabs(chain.middleBone->length));
}

// The signed angle the middle bone turns by about the hinge u: the part of q's turn about u.
double turnAbout(const Quaternion& q, const Vector3& u) { return 2.0 * std::atan2(q.v().dot(u), q.w); }

// The middle bone's turn about the hinge for a root-to-end distance d on a chain with joint
// offsets: of the two turns that give d, the one on the side of the saved turn. With no swing
// the distance does not depend on the turn, so the middle bone keeps its saved turn.
Quaternion offsetMiddleTurn(double d, const OffsetChain& offsets, const Quaternion& savedMiddle, const Vector3& axis) {
  if (!(offsets.swing > 0.0)) return savedMiddle;
  const double c = std::clamp((d * d - offsets.base) / offsets.swing, -1.0, 1.0);
  const double fromPhase = std::remainder(turnAbout(savedMiddle, axis) - offsets.phase, 2.0 * M_PI);
  const double turn = offsets.phase + (fromPhase < 0.0 ? -std::acos(c) : std::acos(c));
  return Quaternion::axisAngle(axis, turn);
}

// The middle bone's turn for a root-to-end distance d: the bend whose cosine the law of
// cosines gives, about the hinge axis. With a bone of length 0 the distance does not depend
// on the bend, so the middle bone keeps its saved turn.
Quaternion middleTurn(double d, double rootLength, double middleLength, const Quaternion& savedMiddle,
                      const Vector3& axis) {
  const double denominator = 2.0 * rootLength * middleLength;
  if (!(denominator > 0.0)) return savedMiddle;
  const double c = std::clamp((d * d - rootLength * rootLength - middleLength * middleLength) / denominator, -1.0, 1.0);
  const double s = std::sqrt(std::max(0.0, 0.5 - 0.5 * c));
  const double cw = std::sqrt(std::max(0.0, (c + 1.0) * 0.5));
  return {axis * s, cw};
}

// Half of the turn ed, the shorter way round: D with D * D the same rotation as ed.
// cosHalf receives D's scalar part.
Quaternion halfTurn(Quaternion ed, double& cosHalf) {
  // ed and -ed are the same rotation; the one with w >= 0 turns by at most 180 degrees, so
  // its half is the change the root and end bones share, not that change plus a half turn.
  if (ed.w < 0.0) ed = {-ed.x, -ed.y, -ed.z, -ed.w};
  cosHalf = std::sqrt((std::min(ed.w, 1.0) + 1.0) * 0.5);
  const double sinHalf = std::sqrt(std::max(0.0, 1.0 - cosHalf * cosHalf));
  // With no vector part ed is no turn at all, and neither is its half.
  const double vectorLength = ed.v().length();
  const Vector3 axis = vectorLength > 0.0 ? ed.v() * (1.0 / vectorLength) : Vector3();
  if (!(vectorLength > 0.0) || !std::isfinite(axis.x + axis.y + axis.z)) {
    cosHalf = 1.0;
    return identity;
  }
  return {axis * sinHalf, cosHalf};
}

}  // namespace

Vector3 hingeAxis(const Quaternion& middleOrientation) {
  const Vector3 v = unitOrIdentity(middleOrientation).v();
  const double length = v.length();
  if (!(length > noTurnLength)) return {1.0, 0.0, 0.0};
  // The sign of the scalar part decides which way the axis points: for a non-negative one
  // the turn about it lies in 0 to 180 degrees.
  const double sign = middleOrientation.w < 0.0 ? -1.0 : 1.0;
  return v * (sign / length);
}

bool twoBoneChainFrom(Bone& end, IkChain& chain, double& distance) {
  if (!end.parent || !end.parent->parent) return false;
  Bone* middle = end.parent;
  Bone* root = middle->parent;
  chain.rootBone = root;
  chain.middleBone = middle;
  chain.endBone = &end;
  chain.axis = hingeAxis(middle->orientation);
  chain.savedRootOrientation = root->orientation;
  chain.savedMiddleOrientation = middle->orientation;
  chain.savedEndOrientation = end.orientation;
  distance = clampDistance(jointDistance(*middle, end), chainDistanceRange(chain));
  return true;
}

void bendTheHumanWay(const Model& model, IkChain& chain) {
  int middle = 0;
  while (middle < model.boneCount() && &model.bone(middle) != chain.middleBone) ++middle;
  const JointLimit limit = jointLimit(model, middle);
  if (limit.range.kind != JointKind::Hinge || limit.restBend > 0.0) return;
  // Within 45 degrees of the human hinge the chain's own axis folds the human way.
  if (chain.axis.dot(limit.hingeAxis) < std::sqrt(0.5)) chain.axis = limit.hingeAxis;
}

bool twoBoneIkStep(const IkChain& chain, double distance, int dyUp, IkStep& step) {
  if (!chain.rootBone || !chain.middleBone || !chain.endBone) return false;
  step.distance = clampDistance(distance + dyUp, chainDistanceRange(chain));

  // Unit copies of the saved pose keep every square root below defined, whatever norms a
  // pose file gave the bones.
  const Quaternion savedMiddle = unitOrIdentity(chain.savedMiddleOrientation);
  step.middle = hasJointOffset(chain) ? offsetMiddleTurn(step.distance, offsetChain(chain), savedMiddle, chain.axis)
                                      : middleTurn(step.distance, std::fabs(chain.rootBone->length),
                                                   std::fabs(chain.middleBone->length), savedMiddle, chain.axis);
  double cosHalf = 1.0;
  const Quaternion share = halfTurn(savedMiddle * step.middle.conjugate(), cosHalf);
  step.angle = std::acos(cosHalf);
  step.end = unitOrIdentity(chain.savedEndOrientation) * share;
  step.root = unitOrIdentity(chain.savedRootOrientation) * share;
  return true;
}

Vector3 ikMarkerTurnAxis(const Vector3& hinge) {
  const Vector3 r = Vector3(0.0, 0.0, -1.0).cross(hinge);
  const double length = r.length();
  if (!(length > noTurnLength)) return {};
  return r * (1.0 / length);
}
