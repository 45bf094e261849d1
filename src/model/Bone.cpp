/*
 * Links bones into a tree and answers world turns by recursing up the parent pointers, so the cost
 * grows with depth and a cycle of parents would never end.
 */
#include "model/Bone.h"

#include <algorithm>
#include <functional>

#include "model/BindPose.h"

void Bone::setParent(Bone& newParent, double newLength) {
  // Children stay in storage order whatever order the links are made in.
  const auto at = std::lower_bound(newParent.children.begin(), newParent.children.end(), this, std::less<Bone*>());
  // lower_bound searches by address, so linking the same child twice finds it and inserts nothing.
  if (at == newParent.children.end() || *at != this) newParent.children.insert(at, this);
  parent = &newParent;
  length = newLength;
}

void Bone::rotateLocalZ(double angleUnits) {
  orientation.rotateZ(angleUnits * angleUnit);
  orientation.normalize();
}

Quaternion Bone::worldOrientation() const {
  if (parent == nullptr) return orientation;
  return parent->worldOrientation() * orientation;
}

Vector3 Bone::jointInParent() const {
  if (parent == nullptr) return Vector3{};
  if (jointOffset) return *jointOffset;
  return Vector3{0.0, 0.0, parent->length};
}

Quaternion Bone::parentWorldOrientation() const { return parent != nullptr ? parent->worldOrientation() : identity; }
