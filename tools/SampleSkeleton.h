#pragma once

#include <cstdint>
#include <vector>

#include "archive/ArchiveDescription.h"
#include "math/Quaternion.h"
#include "tools/SampleMesh.h"

// What the sample characters' skeletons are built with.

// A turn in degrees as a 12-bit angle, negative turns counted back from a full turn.
uint16_t angleUnits(double degrees);
// Every bone's bind-pose orientation in the model's frame.
std::vector<Quaternion> modelOrientations(const std::vector<BoneDescription>& bones);
// Stores a built mesh part in its bone: the coloured primitives in one group, the textured
// ones in a second.
void storeMesh(BoneDescription& bone, const SampleMesh& mesh);
