#include "posing/Reach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/BoneRoles.h"
#include "model/HumanSkeleton.h"
#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/Directions.h"
#include "posing/JointLimits.h"
#include "posing/TwoBoneChain.h"

namespace {

// Targets farther than this many chain lengths from the chain are brought in along their
// direction, so that no distance or square overflows.
constexpr double farthestReach = 1e6;
// The most solves a reach with joint limits takes, and how near (scene units) the tip must come
// for it to stop sooner.
constexpr int limitedPasses = 4;
constexpr double closeEnough = 0.01;
// Up in the scene: its y axis points down.
constexpr Vector3 sceneUp{0.0, -1.0, 0.0};
// How a reaching arm's elbow leans, as parts of the body's side, its down and its front.
constexpr double elbowOut = 1.0;
constexpr double elbowDown = 1.0;
constexpr double elbowForward = 0.5;

int indexOf(const Model& model, const Bone* bone) { return static_cast<int>(bone - model.bones.data()); }

// Turns the bone about its joint so that its tip points at target.
void pointAt(const Model& model, Bone& bone, const Vector3& target) {
  const BonePlacement placement = placeBone(model, bone);
  const Vector3 along = placement.world.rotate({0.0, 0.0, bone.length < 0.0 ? -1.0 : 1.0});
  const Vector3 now = unitOr(placement.tip - placement.joint, along);
  setWorldTurn(bone, turnBetween(now, unitOr(target - placement.joint, now)) * placement.world);
}

// Where the chain's middle bone should put its tip (the end bone's joint): wrist, the point from
// which the end bone keeps its turn, when the two bones span that far from their root joint;
// else the point as near it from which the end bone of that length still reaches the target;
// else the nearest the two bones can span toward the target.
Vector3 endJointGoal(const Vector3& root, double shortest, double longest, const Vector3& wrist, const Vector3& target,
                     double endLength) {
  const Vector3 fromRoot = wrist - root;
  const double span = fromRoot.length();
  if (span >= shortest && span <= longest) return wrist;
  const double radius = std::clamp(span, shortest, longest);
  const Vector3 toTarget = target - root;
  const double distance = toTarget.length();
  const Vector3 aim = unitOr(toTarget, unitOr(fromRoot, {0.0, 0.0, 1.0}));
  if (distance > radius + endLength) return root + aim * radius;
  if (distance < std::fabs(radius - endLength) || !(distance > 0.0)) return root + unitOr(fromRoot, aim) * radius;
  // The circle where the sphere the two bones span meets the sphere the end bone reaches from,
  // and on it the point nearest the wrist.
  const double along = (distance * distance + radius * radius - endLength * endLength) / (2.0 * distance);
  const double across = std::sqrt(std::max(0.0, radius * radius - along * along));
  const Vector3 side = unitOr(fromRoot - aim * fromRoot.dot(aim), anyPerpendicular(aim));
  return root + aim * along + side * across;
}

// Brings the end bone's tip to target, or as near as the limb reaches, with the end bone held
// on the middle one: the middle joint bends about its axis (the chain's present bend axis, or
// straightAxis when the chain is straight or forceAxis) until the end's tip lies as far from
// the root joint as the target, folding the way the axis turns, by the bend nearest the
// present one, then the root bone turns
// the whole limb about its joint, as little as it can, to point it at the target.
void bendLimbCarryingItsEnd(const Model& model, Bone& root, Bone& middle, const Bone& end, const Vector3& target,
                            const Vector3& straightAxis, bool forceAxis) {
  const BonePlacement rootPlace = placeBone(model, root);
  const BonePlacement middlePlace = placeBone(model, middle);
  const Vector3 tip = placeBone(model, end).tip;
  // The stretches from joint to joint: a bone's tip, or the next bone's joint offset on it.
  const Segment upperSegment = segmentToChild(rootPlace, root, middle);
  const double rootLength = upperSegment.length;
  const Vector3 upper = upperSegment.direction;
  const Vector3 lower = segmentToChild(middlePlace, middle, end).direction;
  Vector3 axis = upper.cross(lower);
  if (forceAxis || axis.length() < 1e-6) axis = straightAxis;
  axis = unitOr(axis - upper * axis.dot(upper), anyPerpendicular(upper));

  // The middle joint to the tip, split along the axis and across it; a turn by theta about the
  // axis puts it at along + across cos theta + sideways sin theta, and the tip's distance from
  // the root joint follows from its part along the upper bone.
  const Vector3 toTip = tip - middlePlace.joint;
  const Vector3 along = axis * axis.dot(toTip);
  const Vector3 across = toTip - along;
  const Vector3 sideways = axis.cross(across);
  const double span = toTip.length();
  const double a = upper.dot(across);
  const double b = upper.dot(sideways);
  const double distance =
      std::clamp((target - rootPlace.joint).length(), std::fabs(rootLength - span), rootLength + span);
  const double wanted =
      rootLength > 0.0 ? (distance * distance - rootLength * rootLength - span * span) / (2.0 * rootLength) : 0.0;
  const double amplitude = std::hypot(a, b);
  double theta = 0.0;
  if (amplitude > 0.0 && std::isfinite(wanted)) {
    const double phase = std::atan2(b, a);
    const double spread = std::acos(std::clamp((wanted - upper.dot(along)) / amplitude, -1.0, 1.0));
    // Of the two bends that give the distance, the one that bends the joint the way the axis
    // says (a straight limb folds as a human one does), and of two such the nearer.
    const double bend = std::atan2(axis.dot(upper.cross(lower)), upper.dot(lower));
    const double more = wrapAngle(phase + spread);
    const double less = wrapAngle(phase - spread);
    const bool moreFolds = wrapAngle(bend + more) >= 0.0;
    const bool lessFolds = wrapAngle(bend + less) >= 0.0;
    theta = moreFolds != lessFolds ? (lessFolds ? less : more) : std::fabs(less) < std::fabs(more) ? less : more;
  }
  setWorldTurn(middle, Quaternion::axisAngle(axis, theta) * middlePlace.world);
  const Vector3 bentTip = placeBone(model, end).tip;
  const Vector3 now = unitOr(bentTip - rootPlace.joint, upper);
  setWorldTurn(root, turnBetween(now, unitOr(target - rootPlace.joint, now)) * rootPlace.world);
}

// Where a reaching arm's elbow goes: out to the arm's side of the body, down and a little to the
// front, in the body as the torso now carries it, so that a hand brought to the head or across
// the chest keeps the elbow out of the torso and in front of the back.
Vector3 elbowPole(const Model& model, const Bone& upperArm) {
  const Bone& torso = model.bone(boneWithRole(BoneRole::Torso));
  const Quaternion carried = unitWorldTurn(torso) * unitWorldTurn(torso, &Bone::restOrientation).conjugate();
  const Vector3 front = carried.rotate(restFront(model));
  const Vector3 up = carried.rotate(sceneUp);
  const Vector3 left = up.cross(front);
  const bool right = boneRoles[static_cast<size_t>(indexOf(model, &upperArm))].side == BodySide::Right;
  return (right ? left * -1.0 : left) * elbowOut - up * elbowDown + front * elbowForward;
}

// Turns upper, and the bones below it with it, about the line from its joint to through (every
// point of which stays where it is) so that lower's joint leans off that line toward pole.
void swingElbowToward(const Model& model, Bone& upper, const Bone& lower, const Vector3& through, const Vector3& pole) {
  const BonePlacement upperPlace = placeBone(model, upper);
  const Vector3 axis = unitOr(through - upperPlace.joint, {});
  const Vector3 elbow = placeBone(model, lower).joint - upperPlace.joint;
  const Vector3 off = elbow - axis * axis.dot(elbow);
  const Vector3 wanted = pole - axis * axis.dot(pole);
  if (!(off.length() > 1e-9 * elbow.length()) || !(wanted.length() > 1e-9)) return;
  const double angle = std::atan2(off.cross(wanted).dot(axis), off.dot(wanted));
  setWorldTurn(upper, Quaternion::axisAngle(axis, angle) * upperPlace.world);
}

// Which bones a reach of a bone turns.
enum class ReachChain {
  Alone,       // the bone alone turns to point its tip at the target
  TwoBones,    // the bone and its parent bend to bring the bone's tip to the target
  ThreeBones,  // the parent and grandparent bend and the bone turns as little as it must
};

// The chain a reach of the bone with that index turns (see reachTip).
ReachChain reachChain(const Model& model, int boneIndex) {
  const Bone& bone = model.bone(boneIndex);
  const bool grandparent = bone.parent != nullptr && bone.parent->parent != nullptr;
  // A bone the role table does not name (a finger, a twist bone) reaches as in any skeleton.
  if (boneIndex >= humanBoneCount || !hasHumanSkeleton(model)) {
    return grandparent ? ReachChain::ThreeBones : ReachChain::Alone;
  }
  switch (boneRoles[static_cast<size_t>(boneIndex)].role) {
    case BoneRole::Hand:
    case BoneRole::Ankle: return ReachChain::ThreeBones;
    case BoneRole::LowerArm:
    case BoneRole::LowerLeg: return ReachChain::TwoBones;
    default: return ReachChain::Alone;
  }
}

// A reach of a limb's end bone: the chain of three bones and how it is held.
struct LimbReach {
  Bone* root;
  Bone* middle;
  Bone* end;
  JointLimit rootLimit;
  JointLimit middleLimit;
  JointLimit endLimit;
  bool limits;
  bool keepSceneTurn;
};

// Brings the limb's end to goal as reachTip says, an arm's elbow swung out from the body when
// swingElbow; returns how far the end's tip is left from goal.
double reachWithLimb(Model& model, const LimbReach& reach, const Vector3& goal, bool swingElbow) {
  Bone& root = *reach.root;
  Bone& middle = *reach.middle;
  Bone& end = *reach.end;
  const BonePlacement rootPlace = placeBone(model, root);
  const Vector3 rootJoint = rootPlace.joint;
  const double rootLength = segmentToChild(rootPlace, root, middle).length;
  const double middleLength = segmentToChild(placeBone(model, middle), middle, end).length;
  const double endLength = std::fabs(end.length * end.scale);
  const bool hinge = reach.limits && reach.middleLimit.range.kind == JointKind::Hinge;
  const auto keepInRange = [&](Bone& bone, const JointLimit& limit) {
    if (reach.limits) bone.orientation = limitedOrientation(limit, bone.orientation);
  };
  double miss = 0.0;
  // Held in their ranges the bones may miss; each further pass starts from where the last one
  // left the bones, which mostly makes up the difference.
  for (int pass = 0; pass < (reach.limits ? limitedPasses : 1); ++pass) {
    if (reach.keepSceneTurn) {
      const BonePlacement endNow = placeBone(model, end);
      const Vector3 endDirection = unitOr(endNow.tip - endNow.joint, endNow.world.rotate({0.0, 0.0, 1.0}));
      const Vector3 wrist = goal - endDirection * endLength;
      const Vector3 jointGoal = endJointGoal(rootJoint, std::fabs(rootLength - middleLength), rootLength + middleLength,
                                             wrist, goal, endLength);
      bendChainTo(model, root, middle, jointGoal, straightBendAxis(middle, reach.middleLimit), hinge);
      if (swingElbow) swingElbowToward(model, root, middle, placeBone(model, end).joint, elbowPole(model, root));
      // The end bone keeps its turn in the scene, then turns as little as it must to point at the goal.
      setWorldTurn(end, endNow.world);
      pointAt(model, end, goal);
    } else {
      bendLimbCarryingItsEnd(model, root, middle, end, goal, straightBendAxis(middle, reach.middleLimit), hinge);
      if (swingElbow) swingElbowToward(model, root, middle, placeBone(model, end).tip, elbowPole(model, root));
    }
    keepInRange(root, reach.rootLimit);
    keepInRange(middle, reach.middleLimit);
    keepInRange(end, reach.endLimit);
    miss = (placeBone(model, end).tip - goal).length();
    if (miss < closeEnough) break;
  }
  return miss;
}

}  // namespace

Vector3 straightBendAxis(const Bone& bone, const JointLimit& limit) {
  return unitParentTurn(bone).rotate(limit.range.kind == JointKind::Hinge ? limit.hingeAxis : Vector3(1.0, 0.0, 0.0));
}

int reachedBone(const Model& model, int picked) {
  if (picked < 0 || picked >= humanBoneCount || !hasHumanSkeleton(model)) return picked;
  return boneRoles[static_cast<size_t>(picked)].role == BoneRole::Toe ? boneRoles[static_cast<size_t>(picked)].parent
                                                                      : picked;
}

void reachTip(Model& model, int boneIndex, const Vector3& target, bool limits, bool keepSceneTurn) {
  if (boneIndex < 0 || boneIndex >= model.boneCount()) return;
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return;
  const ReachChain chain = reachChain(model, boneIndex);
  Bone& end = model.bone(boneIndex);
  Bone* middle = chain != ReachChain::Alone ? end.parent : nullptr;
  Bone* root = chain == ReachChain::ThreeBones ? middle->parent : nullptr;
  const Vector3 rootJoint = placeBone(model, root != nullptr ? *root : middle != nullptr ? *middle : end).joint;

  const double endLength = std::fabs(end.length * end.scale);
  const double middleLength = middle != nullptr ? std::fabs(middle->length * middle->scale) : 0.0;
  const double rootLength = root != nullptr ? std::fabs(root->length * root->scale) : 0.0;
  Vector3 goal = target;
  const Vector3 fromRoot = target - rootJoint;
  const double farthest = farthestReach * (endLength + middleLength + rootLength + 1.0);
  if (!(fromRoot.length() <= farthest)) goal = rootJoint + unitOr(fromRoot, {0.0, 0.0, 1.0}) * farthest;

  if (chain == ReachChain::Alone) {
    pointAt(model, end, goal);
    if (limits) end.orientation = limitedOrientation(jointLimit(model, boneIndex), end.orientation);
    return;
  }
  // The limits depend on the rest pose alone: they are placed once for the whole reach.
  const JointLimit endLimit = jointLimit(model, boneIndex);
  const JointLimit middleLimit = jointLimit(model, indexOf(model, middle));
  const auto keepInRange = [&](Bone& bone, const JointLimit& limit) {
    if (limits) bone.orientation = limitedOrientation(limit, bone.orientation);
  };
  const int armBone = indexOf(model, chain == ReachChain::TwoBones ? middle : root);
  const bool arm = armBone < humanBoneCount && boneRoles[static_cast<size_t>(armBone)].role == BoneRole::UpperArm;
  // Brings the tip to the goal, an arm's elbow swung out from the body when swingElbow, and
  // returns how far the tip is left from the goal.
  const auto solve = [&](bool swingElbow) {
    if (chain == ReachChain::ThreeBones) {
      const LimbReach reach{root,        middle,   &end,   jointLimit(model, indexOf(model, root)),
                            middleLimit, endLimit, limits, keepSceneTurn};
      return reachWithLimb(model, reach, goal, swingElbow);
    }
    const bool hinge = limits && endLimit.range.kind == JointKind::Hinge;
    bendChainTo(model, *middle, end, goal, straightBendAxis(end, endLimit), hinge);
    if (swingElbow) swingElbowToward(model, *middle, end, placeBone(model, end).tip, elbowPole(model, *middle));
    keepInRange(*middle, middleLimit);
    keepInRange(end, endLimit);
    return (placeBone(model, end).tip - goal).length();
  };
  if (!arm) {
    solve(false);
    return;
  }
  // An arm's elbow bends out from the body, whatever the plane it bent in before; held in their
  // ranges the bones may not take that plane, and then the arm bends in its own plane unless
  // that misses the goal by more.
  Bone* const bones[] = {root != nullptr ? root : middle, middle, &end};
  Quaternion before[3];
  Quaternion out[3];
  for (size_t i = 0; i < 3; ++i) before[i] = bones[i]->orientation;
  const double outMiss = solve(true);
  if (!limits || outMiss < closeEnough) return;
  for (size_t i = 0; i < 3; ++i) {
    out[i] = bones[i]->orientation;
    bones[i]->orientation = before[i];
  }
  if (solve(false) < outMiss) return;
  for (size_t i = 0; i < 3; ++i) bones[i]->orientation = out[i];
}
