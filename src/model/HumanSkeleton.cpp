/*
 * Compares parent pointers with the table of bone roles: bone 0 must have no parent, and names,
 * role texts and lengths play no part.
 */
#include "model/HumanSkeleton.h"

#include <cstddef>

#include "model/BoneRoles.h"
#include "model/Model.h"

bool hasHumanSkeleton(const Model& model) {
  if (model.boneCount() < humanBoneCount) return false;
  for (int i = 0; i < humanBoneCount; ++i) {
    const Bone* parent = model.bone(i).parent;
    const int expected = boneRoles[static_cast<size_t>(i)].parent;
    if (expected < 0 ? parent != nullptr : parent != &model.bone(expected)) return false;
  }
  return true;
}
