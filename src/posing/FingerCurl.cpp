/*
 * Sets and measures how far a hand's fingers are folded and fanned, as shares of the full angles
 * in the header. Both setters split a joint's orientation into a FingerTurn, replace one part and
 * rebuild the orientation, which leaves the other part in place. The two measuring functions make
 * the same split and average the shares without changing the model.
 */
#include "posing/FingerCurl.h"

#include <algorithm>
#include <cstddef>

#include "math/Quaternion.h"
#include "model/Model.h"
#include "posing/FingerFrames.h"

namespace {

const std::array<double, fingerJointCount>& fullCurl(size_t finger) {
  return finger == static_cast<size_t>(Finger::Thumb) ? fullThumbCurl : fullFingerCurl;
}

}  // namespace

bool curlFinger(Model& model, BodySide side, Finger finger, double curl) {
  if (!hasFingers(model, side)) return false;
  const HandFrames hand = handFrames(model, side);
  const size_t f = static_cast<size_t>(finger);
  const double share = std::clamp(curl, 0.0, 1.0);
  for (size_t joint = 0; joint < fingerJointCount; ++joint) {
    Bone& bone = model.bone(hand.bones[f][joint]);
    FingerTurn turn = fingerTurnOf(hand.joints[f][joint], bone.orientation);
    // Half curl folds a finger other than the thumb by 45, 45 and 35 degrees.
    turn.fold = share * fullCurl(f)[joint] * degreesToRadians;
    bone.orientation = fingerOrientation(hand.joints[f][joint], turn);
  }
  return true;
}

// The average is not clamped, so a pose set by other means can give a value outside 0 to 1. Folds
// of 90, 45 and 0 degrees on a finger other than the thumb give (1 + 0.5 + 0) / 3 = 0.5.
double fingerCurl(const Model& model, BodySide side, Finger finger) {
  if (!hasFingers(model, side)) return 0.0;
  const HandFrames hand = handFrames(model, side);
  const size_t f = static_cast<size_t>(finger);
  double sum = 0.0;
  for (size_t joint = 0; joint < fingerJointCount; ++joint) {
    const FingerTurn turn = fingerTurnOf(hand.joints[f][joint], model.bone(hand.bones[f][joint]).orientation);
    sum += turn.fold / (fullCurl(f)[joint] * degreesToRadians);
  }
  return sum / fingerJointCount;
}

bool spreadHand(Model& model, BodySide side, double spread) {
  if (!hasFingers(model, side)) return false;
  const HandFrames hand = handFrames(model, side);
  const double share = std::clamp(spread, 0.0, 1.0);
  for (size_t finger = 0; finger < fingerCount; ++finger) {
    Bone& knuckle = model.bone(hand.bones[finger][0]);
    FingerTurn turn = fingerTurnOf(hand.joints[finger][0], knuckle.orientation);
    // A spread of 0.5 gives 10, 5, 0, -5 and -10 degrees, so the third finger's spread is reset to
    // zero.
    turn.spread = share * fullSpread[finger] * degreesToRadians;
    knuckle.orientation = fingerOrientation(hand.joints[finger][0], turn);
  }
  return true;
}

double handSpread(const Model& model, BodySide side) {
  if (!hasFingers(model, side)) return 0.0;
  const HandFrames hand = handFrames(model, side);
  double sum = 0.0;
  int spreading = 0;
  for (size_t finger = 0; finger < fingerCount; ++finger) {
    // A full spread of zero has no share to measure and would divide by zero.
    if (fullSpread[finger] == 0.0) continue;
    const FingerTurn turn = fingerTurnOf(hand.joints[finger][0], model.bone(hand.bones[finger][0]).orientation);
    // Dividing by the signed full spread makes both directions count alike: -10 of -20 degrees is
    // 0.5.
    sum += turn.spread / (fullSpread[finger] * degreesToRadians);
    ++spreading;
  }
  return sum / spreading;
}
