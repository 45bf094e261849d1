#include "posing/FingerReach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/Directions.h"
#include "posing/FingerCurl.h"
#include "posing/FingerFrames.h"
#include "posing/JointLimits.h"

namespace {

constexpr double rightAngle = 90.0 * degreesToRadians;
constexpr double knuckleSpreadLimit = 20.0 * degreesToRadians;
// The folds past the knuckle a reach tries before it refines the best of them.
constexpr int foldSamples = 90;
constexpr int refineSteps = 30;

// One finger in a reach: its bones from the knuckle to the reaching one, their frames, and how
// the joints past the knuckle fold together.
struct FingerChain {
  int bones[fingerJointCount] = {-1, -1, -1};
  FingerJointFrame frames[fingerJointCount];
  double ratio[fingerJointCount] = {1.0, 1.0, 1.0};  // each joint's share of the common fold
  int count = 0;
};

FingerChain fingerChain(const Model& model, const FingerJoint& at) {
  FingerChain chain;
  const HandFrames hand = handFrames(model, at.side);
  const size_t finger = static_cast<size_t>(at.finger);
  const auto& full = at.finger == Finger::Thumb ? fullThumbCurl : fullFingerCurl;
  chain.count = at.joint + 1;
  for (size_t joint = 0; joint < static_cast<size_t>(chain.count); ++joint) {
    chain.bones[joint] = hand.bones[finger][joint];
    chain.frames[joint] = hand.joints[finger][joint];
    chain.ratio[joint] = full[joint] / full[1];
  }
  return chain;
}

// Sets the chain's turns: the knuckle's fold and spread, the joints past it folding together.
void setChain(Model& model, const FingerChain& chain, double knuckleFold, double spread, double fold) {
  for (size_t joint = 0; joint < static_cast<size_t>(chain.count); ++joint) {
    const FingerTurn turn = joint == 0 ? FingerTurn{knuckleFold, spread} : FingerTurn{fold * chain.ratio[joint], 0.0};
    model.bone(chain.bones[joint]).orientation = fingerOrientation(chain.frames[joint], turn);
  }
}

// How far v lies from the line along the unit axis.
Vector3 offAxis(const Vector3& v, const Vector3& axis) { return v - axis * v.dot(axis); }

}  // namespace

int reachedFingerTip(const Model& model, int picked) {
  if (picked < 0 || picked >= model.boneCount()) return -1;
  const FingerJoint at = fingerJointOf(model.bone(picked).role);
  if (at.side == BodySide::Middle || !hasFingers(model, at.side)) return -1;
  return fingerBone(model, at.side, at.finger, fingerJointCount - 1);
}

bool reachFingerTip(Model& model, int boneIndex, const Vector3& target, bool limits) {
  if (boneIndex < 0 || boneIndex >= model.boneCount()) return false;
  const FingerJoint at = fingerJointOf(model.bone(boneIndex).role);
  if (at.side == BodySide::Middle || !hasFingers(model, at.side)) return false;
  // A target that is not finite leaves the finger as it is.
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return true;
  const FingerChain chain = fingerChain(model, at);
  const Bone& knuckle = model.bone(chain.bones[0]);
  const FingerJointFrame& base = chain.frames[0];
  const Quaternion parent = unitParentTurn(knuckle);
  const Vector3 joint = placeBone(model, knuckle).joint;
  const Vector3 goal = parent.conjugate().rotate(target - joint);

  // The spread that turns the finger's plane (through its rest direction d and the palm) to
  // hold the goal: the fold axis, along the thumb's side t, turned to d's side of the goal.
  const Vector3 thumb = base.spreadAxis.cross(base.restDirection);
  double spread = std::atan2(goal.dot(thumb), goal.dot(base.restDirection));
  if (std::fabs(spread) > rightAngle) spread = wrapAngle(spread + 2.0 * rightAngle);
  const double most = limits ? knuckleSpreadLimit : rightAngle;
  spread = std::clamp(spread, -most, most);
  const Vector3 axis = parent.rotate(Quaternion::axisAngle(base.spreadAxis, spread).rotate(base.foldAxis));

  // The common fold that puts the tip as far from the knuckle, in the plane, as the target.
  const Vector3 wanted = offAxis(target - joint, axis);
  const double mostFold = rightAngle / *std::max_element(chain.ratio + 1, chain.ratio + std::max(chain.count, 2));
  const auto reachAt = [&](double fold) {
    setChain(model, chain, 0.0, spread, fold);
    return offAxis(placeBone(model, model.bone(boneIndex)).tip - joint, axis);
  };
  const auto miss = [&](double fold) { return std::fabs(reachAt(fold).length() - wanted.length()); };
  double fold = 0.0;
  if (chain.count > 1) {
    for (int sample = 1; sample <= foldSamples; ++sample) {
      const double tried = mostFold * sample / foldSamples;
      if (miss(tried) < miss(fold)) fold = tried;
    }
    double low = std::max(0.0, fold - mostFold / foldSamples);
    double high = std::min(mostFold, fold + mostFold / foldSamples);
    for (int step = 0; step < refineSteps; ++step) {
      const double a = low + (high - low) / 3.0;
      const double b = high - (high - low) / 3.0;
      if (miss(a) < miss(b)) {
        high = b;
      } else {
        low = a;
      }
    }
    fold = (low + high) / 2.0;
  }
  // The knuckle swings the bent finger about the fold axis onto the target.
  const Vector3 tip = reachAt(fold);
  double knuckleFold = std::atan2(axis.dot(tip.cross(wanted)), tip.dot(wanted));
  if (!std::isfinite(knuckleFold)) knuckleFold = 0.0;
  setChain(model, chain, knuckleFold, spread, fold);
  if (limits) keepBoneInRange(model, chain.bones[0]);
  return true;
}
