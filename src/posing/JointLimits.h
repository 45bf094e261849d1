#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"

struct Model;

// How a human joint may turn.
enum class JointKind {
  Free,   // any way
  Hinge,  // about one axis, one way, from straight
  Swing,  // the bone's direction within a cone about its rest direction, and a twist about it
};

// A joint's range in degrees: a swing measured from the bone's rest direction, a hinge's bend
// from straight.
struct JointRange {
  JointKind kind = JointKind::Free;
  double forward = 0.0;   // Swing: toward the body's front
  double backward = 0.0;  // Swing: toward its back
  double outward = 0.0;   // Swing: away from the body's middle
  double inward = 0.0;    // Swing: toward it
  double twist = 0.0;     // Swing: about the bone's own axis, either way
  double maxBend = 0.0;   // Hinge: the bend from 0 up to this
  double spread = 0.0;    // Hinge: a finger's knuckle also spreads this far either way
};

// The range of the bone with that index among the 32 bones of a human character, by its role;
// Free for a role without a human limit and for an index outside the table.
JointRange jointRangeOf(int boneIndex);

// A bone's range placed on the model's rest pose, in the frame of the bone's parent. An upper
// arm's is placed on the arm hanging down along the side as at the sample's rest, whatever the
// model's own rest, so a rig resting in a T-pose reaches the same arm poses.
struct JointLimit {
  JointRange range;
  Quaternion rest = identity;            // the orientation the range is measured from, at unit norm
  Vector3 restDirection{0.0, 0.0, 1.0};  // where the bone points there
  Vector3 forward{1.0, 0.0, 0.0};        // the body's front, perpendicular to restDirection
  Vector3 outward{0.0, 1.0, 0.0};        // away from the body's middle, perpendicular to both
  Vector3 hingeAxis{1.0, 0.0, 0.0};      // Hinge: a positive turn about it bends the joint
  Vector3 spreadAxis{0.0, 1.0, 0.0};     // Hinge with a spread: a positive turn spreads it thumbward
  double restBend = 0.0;                 // Hinge: the bend at rest, radians
};

// The body's front in the scene at rest on a model with a human skeleton: where the toes point,
// level; the sample's front (-z) when they give none.
Vector3 restFront(const Model& model);

// The bone's limit on this model: its range by role when the model has a human skeleton (see
// hasHumanSkeleton; Free otherwise), with the body's front taken from where the toes point at rest and
// a hinge bending as a human one does (a forearm folds to the front, a lower leg to the back). A
// finger bone of a hand with fingers is a hinge folding from straight toward the palm up to a
// right angle, its knuckle also spreading 20 degrees either way of its rest.
JointLimit jointLimit(const Model& model, int boneIndex);
// The orientation within the limit nearest to orientation: a hinge keeps its turn about its axis
// and its rest twist, a swing its direction held in the cone and its twist in range. Always a
// finite unit quaternion, except that Free gives orientation back as it is.
Quaternion limitedOrientation(const JointLimit& limit, const Quaternion& orientation);
// A hinge's bend in degrees, 0 straight, positive the human way, -180 to 180.
double hingeBendDegrees(const JointLimit& limit, const Quaternion& orientation);
// Turns the bone with that index into its range.
void keepBoneInRange(Model& model, int boneIndex);
