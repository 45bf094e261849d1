// The bones' and models' transforms on the current GL matrix, which every pass draws through.

#include "render/BoneTransform.h"

#include <GL/gl.h>

#include "model/Bone.h"
#include "model/Model.h"

void applyBoneTransform(const Bone& bone, bool atJoint) {
  if (bone.parent != nullptr) {
    // A bone with a joint offset of its own sits at that place in its parent's frame.
    applyBoneTransform(*bone.parent, bone.jointOffset.has_value());
    if (bone.jointOffset) glTranslated(bone.jointOffset->x, bone.jointOffset->y, bone.jointOffset->z);
  }
  glMultMatrixd(bone.orientation.toMatrix().m);
  if (!atJoint) glTranslated(0.0, 0.0, bone.length);
}

void translateToModelPosition(const Model& model) {
  glTranslated(model.position.x, model.position.y, model.position.z);
}
