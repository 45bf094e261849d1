#include "posing/BonePlacement.h"

#include "model/Model.h"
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

void setWorldTurn(Bone& bone, const Quaternion& world) {
  bone.orientation = unitOrIdentity(unitParentTurn(bone).conjugate() * world);
}
