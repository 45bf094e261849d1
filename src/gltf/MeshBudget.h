#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveDescription.h"
#include "gltf/JointMapping.h"
#include "math/Vector3.h"

// One triangle of a bone's mesh part before it is stored, its corners in the bone's frame.
struct PartTriangle {
  int code = '0';  // '0', '2' or 'x'
  int page = 0;    // 'x': the page byte
  std::array<Vector3, 3> corners;
  std::array<std::array<uint8_t, 3>, 3> colors{};  // '0', '2': red, green, blue per corner
  std::array<std::array<int, 2>, 3> texels{};      // 'x': u, v per corner
};

// Per bone, by index: the triangles its mesh part holds.
using BoneParts = std::vector<std::vector<PartTriangle>>;

// Most vertices one mesh part can address with its 16-bit vertex offsets.
inline constexpr size_t maxPartVertices = 4096;
// Bytes before the first mesh part in the skeleton section of an archive of boneCount bones.
constexpr size_t meshPartsStart(size_t boneCount) { return 12 + 8 * (boneCount - 1); }

// The bytes a part takes in the skeleton section once stored.
size_t partBytes(const std::vector<PartTriangle>& part);
// Simplifies parts until each addresses at most 4096 vertices and every part of the 32 bones
// before the last starts within the 64 KB a mesh offset reaches, cutting the largest down to
// one size first (the parts of bones from 32 on lie in the extra-bone section, past any offset).
// Returns the triangles kept.
size_t fitMeshBudget(BoneParts& parts);
// Stores a part in bone: one vertex a position, rounded; coloured triangles in one group,
// with two opaque triangles that make a quad (a-b-c then c-b-d, same colours on the shared
// edge) stored as one quad, textured ones in another; triangles that rounding flattens to a
// line are left out. Raises largestError to the largest distance a corner moved in rounding.
void storePart(const std::vector<PartTriangle>& part, BoneDescription& bone, double& largestError);
