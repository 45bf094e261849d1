#pragma once

#include <array>
#include <string_view>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/FingerRoles.h"

struct Model;

// How a finger joint turns from straight, in its parent's frame: a fold about foldAxis brings
// the bone toward the palm (the thumb across it, toward the little finger), a spread about
// spreadAxis toward the thumb's side of the hand.
struct FingerJointFrame {
  Quaternion rest = identity;            // straight: the rest orientation, unfolded (unit norm)
  Vector3 restDirection{0.0, 0.0, 1.0};  // where the bone points straight
  Vector3 foldAxis{1.0, 0.0, 0.0};
  Vector3 spreadAxis{0.0, 1.0, 0.0};
};

// A finger joint's turn from rest, radians: its fold toward the palm and its spread toward the
// thumb's side.
struct FingerTurn {
  double fold = 0.0;
  double spread = 0.0;
};

// The finger bones of one hand and their frames, thumb first, from the knuckle out.
struct HandFrames {
  std::array<std::array<int, fingerJointCount>, fingerCount> bones{};
  std::array<std::array<FingerJointFrame, fingerJointCount>, fingerCount> joints{};
};

// The frames of the hand's fingers, placed on the model's rest pose: the palm faces the way a
// human hand's of that side does, given where the fingers point and the index knuckle lies
// from the little finger's. A finger bone is straight when it goes on along its parent (for a
// knuckle, the hand), with its rest's spread and twist; the thumb's knuckle is straight at rest.
// The hand must have fingers (see hasFingers).
HandFrames handFrames(const Model& model, BodySide side);
// The orientation the joint takes for that turn from straight; a finite unit quaternion.
Quaternion fingerOrientation(const FingerJointFrame& frame, const FingerTurn& turn);
// The spread and fold that the orientation's turn from straight holds, the spread read from where
// the turn takes the fold axis; a twist about the bone or a swing off the palm's plane is left
// out.
FingerTurn fingerTurnOf(const FingerJointFrame& frame, const Quaternion& orientation);

// Where a finger bone sits in its hand, read from its role.
struct FingerJoint {
  BodySide side = BodySide::Middle;  // Middle: the role is no finger's
  Finger finger = Finger::Thumb;
  int joint = 0;
};
// The finger joint a role names ("l_thumb1" .. "r_pinky3"); side Middle for any other role.
FingerJoint fingerJointOf(std::string_view role);
