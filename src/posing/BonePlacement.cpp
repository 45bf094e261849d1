/*
 * Finds where bones stand by recursing up the parent links to the root and combining turns and
 * offsets on the way back. It also goes the other way, turning a wanted model-frame turn into a
 * bone's own orientation. Nothing is cached, so each call reflects the pose at that moment.
 */
#include "posing/BonePlacement.h"

#include <cmath>

#include "model/Model.h"
#include "posing/Directions.h"
#include "posing/UnitQuaternion.h"

Quaternion unitWorldTurn(const Bone& bone, Quaternion Bone::*which) {
  const Quaternion own = unitOrIdentity(bone.*which);
  return bone.parent != nullptr ? unitWorldTurn(*bone.parent, which) * own : own;
}

Quaternion unitParentTurn(const Bone& bone) { return bone.parent != nullptr ? unitWorldTurn(*bone.parent) : identity; }

BonePlacement placeBone(const Model& model, const Bone& bone) {
  BonePlacement placement;
  const Quaternion own = unitOrIdentity(bone.orientation);
  if (bone.parent != nullptr) {
    const BonePlacement parent = placeBone(model, *bone.parent);
    // The offset takes the parent's scale, not this bone's: (0, 0, 2) under scale 3 lies 6 along
    // the parent's z.
    placement.joint = bone.jointOffset ? parent.joint + parent.world.rotate(*bone.jointOffset * bone.parent->scale)
                                       : parent.tip;
    placement.world = parent.world * own;
  } else {
    placement.joint = model.position;
    placement.world = own;
  }
  placement.tip = placement.joint + placement.world.rotate({0.0, 0.0, bone.length * bone.scale});
  return placement;
}

Segment segmentToChild(const BonePlacement& placement, const Bone& bone, const Bone& child) {
  const Vector3 along = placement.world.rotate({0.0, 0.0, 1.0});
  // A scaled length of -4 gives length 4 with the direction reversed.
  if (!child.jointOffset) return {unitOr(placement.tip - placement.joint, along), std::fabs(bone.length * bone.scale)};
  const Vector3 toChild = placement.world.rotate(*child.jointOffset * bone.scale);
  return {unitOr(toChild, along), toChild.length()};
}

void setWorldTurn(Bone& bone, const Quaternion& world) {
  // Since world = parent * own, own = inverse(parent) * world, and a unit quaternion's conjugate
  // is its inverse. Turning an ancestor later moves this bone too, so set ancestors first.
  bone.orientation = unitOrIdentity(unitParentTurn(bone).conjugate() * world);
}
