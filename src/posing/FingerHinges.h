#pragma once

#include <array>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/BoneRoles.h"
#include "model/FingerRoles.h"

struct Model;

// How one finger joint folds, in its parent's frame: the bone turned from straight by a spread
// about spreadAxis (across the hand) after a fold about foldAxis (toward the palm; a thumb
// across it, toward the little finger). Only a knuckle spreads.
struct FingerHinge {
  int bone = -1;
  Quaternion straight = identity;  // unit: the rest orientation unfolded (a thumb's knuckle: its rest)
  Vector3 foldAxis{1.0, 0.0, 0.0};
  Vector3 spreadAxis{0.0, 1.0, 0.0};
  double restFold = 0.0;  // radians: the rest orientation's fold and spread from straight
  double restSpread = 0.0;
};

// The fold from straight a finger joint takes at most, and the spread a knuckle takes either way
// of its rest's, radians.
inline constexpr double fingerFoldMost = 1.5707963267948966;
inline constexpr double knuckleSpreadMost = 0.3490658503988659;

// A hand's hinges, thumb first, from the knuckle out.
using HandHinges = std::array<std::array<FingerHinge, fingerJointCount>, fingerCount>;

// The hinges of the hand of side, placed on the model's rest pose: the palm faces the way a
// human hand of that side does, given where the hand points and where the index knuckle lies
// from the little finger's. A knuckle is straight along the hand with its rest's spread, a
// joint past it along its parent. The hand must have fingers (see hasFingers).
HandHinges handHinges(const Model& model, BodySide side);
// The orientation the joint takes folded by fold and spread by spread (radians) from straight.
Quaternion foldedOrientation(const FingerHinge& hinge, double fold, double spread);
// The fold of orientation from straight, radians: the angle toward the palm of the bone's
// direction, its spread taken out.
double foldOf(const FingerHinge& hinge, const Quaternion& orientation);
