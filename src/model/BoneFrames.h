#pragma once

#include "math/Matrix4.h"
#include "model/Bone.h"
#include "model/Model.h"

// Calls visit(bone, meshFrame) for every bone the drawing walk reaches, parents first, with the
// matrix from the bone's mesh coordinates (its scale applied) to scene coordinates: the model's
// position, then each bone turned by its orientation at its joint place in the parent (the
// parent's scaled tip, or its scaled jointOffset), as the walk of the renderer sets up the GL
// matrix, here in double precision on the processor.
template <typename Visit>
void visitBoneFrames(const Model& model, const Visit& visit);

namespace boneFrames {

template <typename Visit>
void visitFrom(const Bone& bone, const Matrix4& parentTip, const Visit& visit) {
  const Matrix4 joint = parentTip * bone.orientation.toMatrix();
  visit(bone, joint * uniformScaleMatrix(bone.scale));
  const Matrix4 tip = joint * translationMatrix(0.0, 0.0, bone.length * bone.scale);
  for (const Bone* child : bone.children) {
    if (!child->jointOffset) {
      visitFrom(*child, tip, visit);
      continue;
    }
    const Vector3 at = *child->jointOffset * bone.scale;
    visitFrom(*child, joint * translationMatrix(at.x, at.y, at.z), visit);
  }
}

}  // namespace boneFrames

template <typename Visit>
void visitBoneFrames(const Model& model, const Visit& visit) {
  if (model.bones.empty()) return;
  boneFrames::visitFrom(model.bones[0], translationMatrix(model.position.x, model.position.y, model.position.z), visit);
}
