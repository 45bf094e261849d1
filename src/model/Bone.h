#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/MeshPart.h"

// One node of a character's skeleton: a joint turned relative to its parent, a length
// along its own +z axis at whose end its children sit, and an optional mesh part.
struct Bone {
  std::vector<MeshVertex> vertices;
  std::vector<Primitive> primitives;
  std::vector<Bone*> children;  // in storage order, no duplicates; not owned
  std::string name;
  Bone* parent = nullptr;  // not owned; null for the root
  double length = 0.0;
  double scale = 1.0;
  Quaternion orientation = identity;
  Quaternion restOrientation = identity;  // what the archive or imported model gives it at start-up
  // Where the joint sits in the parent's frame, before the parent's scale, when that is not the
  // parent's tip (0, 0, parent's length): a bone beyond the 32 of a human character, such as a
  // finger, whose place the archive gives.
  std::optional<Vector3> jointOffset;
  // What the bone stands for in a human body: the names table's name for the 32 bones of a
  // human character, a finger role such as "l_index1" for a finger joint, empty otherwise.
  std::string role;

  // Adds this bone to parent's children (once) and sets its parent and length.
  void setParent(Bone& newParent, double newLength);
  // Turns the bone about its own z axis by angleUnits 4096ths of a turn, then renormalises.
  void rotateLocalZ(double angleUnits);
  // The product of the orientations from the root down to this bone, not normalised.
  Quaternion worldOrientation() const;
  // Where the joint sits in the parent's frame, before the parent's scale: jointOffset, else
  // the parent's tip; the origin for the root.
  Vector3 jointInParent() const;
  // The parent's world orientation, or identity for the root.
  Quaternion parentWorldOrientation() const;

  // Replaces vertices and primitives with the mesh part of size bytes at data.
  // The bytes must have passed the archive check.
  void loadMesh(const uint8_t* data, size_t size);
  // Writes the bone's pose line "x y z w name\n" with '.' as the decimal separator.
  // Returns false when the write failed.
  bool writePoseLine(std::FILE* file) const;
};
