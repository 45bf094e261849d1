#include "model/SkinnedMesh.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "math/Quaternion.h"
#include "model/BoneFrames.h"
#include "model/Model.h"

void attachSkin(Model& model, std::shared_ptr<SkinnedMesh> skin) {
  assert(std::all_of(skin->bones.begin(), skin->bones.end(), [&](const std::array<uint8_t, skinInfluences>& bones) {
    return std::all_of(bones.begin(), bones.end(), [&](uint8_t bone) { return bone < model.bones.size(); });
  }));
  // The bones' frames in the rest pose, the pose the skin's positions are in; the present pose
  // is put back after.
  std::vector<Quaternion> present;
  for (Bone& bone : model.bones) {
    bone.vertices.clear();
    bone.primitives.clear();
    present.push_back(bone.orientation);
    bone.orientation = bone.restOrientation;
  }
  skin->restInverse.assign(model.bones.size(), identityMatrix);
  const Matrix4 unplaced = translationMatrix(-model.position.x, -model.position.y, -model.position.z);
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& meshFrame) {
    skin->restInverse[static_cast<size_t>(&bone - model.bones.data())] = affineInverse(unplaced * meshFrame);
  });
  for (size_t b = 0; b < model.bones.size(); ++b) model.bones[b].orientation = present[b];
  model.skin = std::move(skin);
}
