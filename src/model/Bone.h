#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "math/Quaternion.h"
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

  // Adds this bone to parent's children (once) and sets its parent and length.
  void setParent(Bone& newParent, double newLength);
  // Turns the bone about its own z axis by angleUnits 4096ths of a turn, then renormalises.
  void rotateLocalZ(double angleUnits);
  // The product of the orientations from the root down to this bone, not normalised.
  Quaternion worldOrientation() const;
  // The parent's world orientation, or identity for the root.
  Quaternion parentWorldOrientation() const;

  // Replaces vertices and primitives with the mesh part of size bytes at data.
  // The bytes must have passed the archive check.
  void loadMesh(const uint8_t* data, size_t size);
  // Writes the bone's pose line "x y z w name\n" with '.' as the decimal separator.
  // Returns false when the write failed.
  bool writePoseLine(std::FILE* file) const;
};
