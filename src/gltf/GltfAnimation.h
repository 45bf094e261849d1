#pragma once

#include <vector>

#include <tiny_gltf.h>

// A motion as the glTF export writes it: at each time every bone's rotation and the root
// bone's translation (the model position), in the model's own axes and units.
struct GltfAnimation {
  int boneCount = 0;
  std::vector<float> times;             // seconds, ascending, from 0
  std::vector<float> rotations;         // x, y, z, w of every bone at each time, times major
  std::vector<float> rootTranslations;  // x, y, z at each time
};

// Adds the motion to a document buildGltfDocument made (bone b is node 1 + b) as its one
// animation: a LINEAR rotation channel per bone, each rotation's sign taken so that it lies
// within a quarter turn of the one before (glTF viewers then slerp the short way, as the
// program does), and a LINEAR translation channel for the root bone.
void addGltfAnimation(tinygltf::Model& document, const GltfAnimation& animation);
