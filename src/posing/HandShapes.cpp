#include "posing/HandShapes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "math/Quaternion.h"
#include "model/Model.h"
#include "posing/FingerFrames.h"
#include "posing/UnitQuaternion.h"

namespace {

// How near (degrees) each finger bone must be to a shape for the hand to hold it.
constexpr double heldTolerance = 0.5;

// Folds of a straight finger, a curled one and a thumb laid over curled fingers.
constexpr std::array<double, fingerJointCount> straight{0.0, 0.0, 0.0};
constexpr std::array<double, fingerJointCount> curled{90.0, 90.0, 70.0};
constexpr std::array<double, fingerJointCount> thumbOver{40.0, 50.0, 40.0};

// The shapes in the order of HandShape: thumb, index, middle, ring, little finger.
const std::array<HandShapeTurns, handShapeCount> shapes{{
    // relaxed: each finger a little more bent than the one before it
    {{{{10.0, 10.0, 10.0}, {15.0, 20.0, 10.0}, {20.0, 25.0, 12.0}, {25.0, 30.0, 15.0}, {30.0, 35.0, 18.0}}},
     {{3.0, 3.0, 0.0, -3.0, -6.0}}},
    // fist
    {{{thumbOver, curled, curled, curled, curled}}, {{0.0, 0.0, 0.0, 0.0, 0.0}}},
    // open: straight and fanned
    {{{straight, straight, straight, straight, straight}}, {{20.0, 10.0, 0.0, -10.0, -20.0}}},
    // point: the index out, the others in a fist
    {{{thumbOver, straight, curled, curled, curled}}, {{0.0, 0.0, 0.0, 0.0, 0.0}}},
    // pinch: the thumb's and the index's tips together
    {{{{35.0, 25.0, 20.0}, {45.0, 45.0, 30.0}, {25.0, 30.0, 15.0}, {30.0, 35.0, 18.0}, {35.0, 40.0, 20.0}}},
     {{0.0, 0.0, 0.0, -3.0, -6.0}}},
    // grip: round a handle
    {{{{35.0, 30.0, 20.0}, {55.0, 60.0, 45.0}, {55.0, 60.0, 45.0}, {55.0, 60.0, 45.0}, {55.0, 60.0, 45.0}}},
     {{0.0, 0.0, 0.0, 0.0, 0.0}}},
    // v: the index and middle straight and apart
    {{{thumbOver, straight, straight, curled, curled}}, {{0.0, 12.0, -8.0, 0.0, 0.0}}},
    // thumbs-up: a fist with the thumb straight
    {{{straight, curled, curled, curled, curled}}, {{0.0, 0.0, 0.0, 0.0, 0.0}}},
}};

// The orientation the shape gives one finger joint.
Quaternion shapeOrientation(const HandFrames& hand, HandShape shape, size_t finger, size_t joint) {
  const HandShapeTurns& turns = handShapeTurns(shape);
  const double spread = joint == 0 ? turns.spread[finger] : 0.0;
  return fingerOrientation(hand.joints[finger][joint],
                           {turns.fold[finger][joint] * degreesToRadians, spread * degreesToRadians});
}

// The angle (degrees) of the turn between two unit quaternions.
double degreesBetween(const Quaternion& a, const Quaternion& b) {
  const double cosine = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0 * std::acos(std::min(1.0, cosine)) / degreesToRadians;
}

}  // namespace

bool handShapeNamed(std::string_view name, HandShape& shape) {
  const auto found = std::find(handShapeNames.begin(), handShapeNames.end(), name);
  if (found == handShapeNames.end()) return false;
  shape = static_cast<HandShape>(found - handShapeNames.begin());
  return true;
}

const HandShapeTurns& handShapeTurns(HandShape shape) { return shapes[static_cast<size_t>(shape)]; }

bool handShapePose(const Model& model, BodySide side, HandShape shape, HandPose& pose) {
  if (!hasFingers(model, side)) return false;
  const HandFrames hand = handFrames(model, side);
  for (size_t finger = 0; finger < fingerCount; ++finger) {
    for (size_t joint = 0; joint < fingerJointCount; ++joint)
      pose[finger * fingerJointCount + joint] = {hand.bones[finger][joint],
                                                 shapeOrientation(hand, shape, finger, joint)};
  }
  return true;
}

bool heldHandShape(const Model& model, BodySide side, HandShape& shape) {
  if (!hasFingers(model, side)) return false;
  const HandFrames hand = handFrames(model, side);
  for (int candidate = 0; candidate < handShapeCount; ++candidate) {
    bool held = true;
    for (size_t finger = 0; finger < fingerCount && held; ++finger) {
      for (size_t joint = 0; joint < fingerJointCount && held; ++joint) {
        const Quaternion now = unitOrIdentity(model.bone(hand.bones[finger][joint]).orientation);
        held = degreesBetween(now, shapeOrientation(hand, static_cast<HandShape>(candidate), finger, joint)) <=
               heldTolerance;
      }
    }
    if (held) {
      shape = static_cast<HandShape>(candidate);
      return true;
    }
  }
  return false;
}

HandShape nextHandShape(const Model& model, BodySide side) {
  HandShape held = HandShape::Relaxed;
  if (!heldHandShape(model, side, held)) return HandShape::Relaxed;
  return static_cast<HandShape>((static_cast<int>(held) + 1) % handShapeCount);
}
