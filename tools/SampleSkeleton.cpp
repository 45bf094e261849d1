/*
 * Turns degrees into 12-bit angles, chains bind-pose turns from the root bone down, and splits a
 * finished mesh into primitive groups.
 */
#include "tools/SampleSkeleton.h"

#include <cmath>

#include "model/BindPose.h"

uint16_t angleUnits(double degrees) {
  const long units = std::lround(degrees / 360.0 * 4096.0);
  // C++ remainders keep the sign, so 4096 is added: -90 degrees gives -1024, then 3072; 360 gives
  // 0.
  return static_cast<uint16_t>(((units % 4096) + 4096) % 4096);
}

std::vector<Quaternion> modelOrientations(const std::vector<BoneDescription>& bones) {
  std::vector<Quaternion> world(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const Quaternion own = bindPoseOrientation(bones[i].bindAngles);
    // A parent must precede its children in the list, as its finished orientation is read here.
    world[i] = i == 0 ? own : world[static_cast<size_t>(bones[i].parent)] * own;
  }
  return world;
}

void storeMesh(BoneDescription& bone, const SampleMesh& mesh) {
  bone.hasMesh = true;
  bone.vertices = mesh.vertices;
  std::vector<Primitive> coloured;
  std::vector<Primitive> textured;
  for (const Primitive& primitive : mesh.primitives) {
    (primitive.code == texturedTriangleCode ? textured : coloured).push_back(primitive);
  }
  bone.groups.clear();
  for (std::vector<Primitive>* group : {&coloured, &textured}) {
    if (!group->empty()) {
      bone.groups.push_back(std::move(*group));
    }
  }
}
