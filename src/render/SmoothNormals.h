#pragma once

#include <vector>

#include "math/Vector3.h"

// One triangle to shade with smooth normals, in eye space (the eye at the origin).
struct ShadedTriangle {
  Vector3 corners[3];
  // The mesh's own normal at each corner; zero where the mesh gives none.
  Vector3 given[3];
  // Triangles of one group (0 or more) that meet at a corner's position share its normal there.
  int group = 0;
  // The group's winding may turn all its faces inward (a mesh part, whatever made it): its faces
  // are taken the other way round when their signed volume about the group's centre is negative.
  bool orientByVolume = false;
};

// Each corner's unit normal, three a triangle in the triangles' order: the mesh's own where
// given, else the mean of the area-weighted face normals of the group's triangles at that
// position (the triangle's own face normal where they cancel out), turned round for a triangle
// seen from its back, so that a surface shows the side of it the eye sees.
void smoothNormals(const std::vector<ShadedTriangle>& triangles, std::vector<Vector3>& normals);
