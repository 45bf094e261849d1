#include "model/Bone.h"

#include <GL/gl.h>

#include <algorithm>
#include <functional>

#include "model/BindPose.h"

void Bone::setParent(Bone& newParent, double newLength) {
  // Children stay in storage order whatever order the links are made in.
  const auto at = std::lower_bound(newParent.children.begin(), newParent.children.end(), this, std::less<Bone*>());
  if (at == newParent.children.end() || *at != this) newParent.children.insert(at, this);
  parent = &newParent;
  length = newLength;
}

void Bone::rotateLocalZ(double angleUnits) {
  orientation.rotateZ(angleUnits * angleUnit);
  orientation.normalize();
}

void Bone::applyTransform(bool atJoint) const {
  if (parent != nullptr) parent->applyTransform(false);
  glMultMatrixd(orientation.toMatrix().m);
  if (!atJoint) glTranslated(0.0, 0.0, length);
}

void Bone::applyJointTransform() const { applyTransform(true); }

Quaternion Bone::worldOrientation() const {
  if (parent == nullptr) return orientation;
  return parent->worldOrientation() * orientation;
}

Quaternion Bone::parentWorldOrientation() const { return parent != nullptr ? parent->worldOrientation() : identity; }
