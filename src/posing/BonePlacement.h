#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"

#include "model/Bone.h"

struct Model;

// Where a bone stands in the scene, as the drawing walk puts it.
struct BonePlacement {
  Quaternion world = identity;  // unit: the unit orientations from the root down multiplied
  Vector3 joint;                // scene coordinates, the model position included
  Vector3 tip;                  // the joint plus the bone's scaled length along its turned +z
};

// The turn from the bone's frame to the model's: each orientation (or, with which, each rest
// orientation) from the root down taken at unit norm (the identity for one with no direction),
// so it is always a finite unit turn.
Quaternion unitWorldTurn(const Bone& bone, Quaternion Bone::*which = &Bone::orientation);
// The turn from the frame of the bone's parent to the model's; the identity for the root.
Quaternion unitParentTurn(const Bone& bone);
// The bone's placement in model's scene: its joint at its parent's tip, or at its scaled joint
// offset in the parent's frame (the model position for the root), its tip at its length times
// its scale along its own +z.
BonePlacement placeBone(const Model& model, const Bone& bone);
// The stretch of a chain from a bone's joint to its child's joint.
struct Segment {
  Vector3 direction;  // unit; the bone's turned +z when the stretch has no length
  double length = 0.0;
};
// From placement, the bone's, to child's joint: along the bone to its scaled tip (the length
// without its sign), or to child's scaled joint offset when child has one.
Segment segmentToChild(const BonePlacement& placement, const Bone& bone, const Bone& child);
// Sets the bone's orientation so that its frame turns to world in the model's frame (world a
// unit turn); the result has unit norm.
void setWorldTurn(Bone& bone, const Quaternion& world);
