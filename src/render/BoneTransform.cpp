// The bones' and models' transforms on the current GL matrix, which every pass draws through.

#include <GL/gl.h>

#include "model/Bone.h"
#include "model/Model.h"

void Bone::applyTransform(bool atJoint) const {
  if (parent != nullptr) parent->applyTransform(false);
  glMultMatrixd(orientation.toMatrix().m);
  if (!atJoint) glTranslated(0.0, 0.0, length);
}

void Bone::applyJointTransform() const { applyTransform(true); }

void Model::translateToPosition() const { glTranslated(position.x, position.y, position.z); }
