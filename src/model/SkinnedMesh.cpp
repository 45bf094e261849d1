#include "model/SkinnedMesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include "math/Quaternion.h"
#include "model/BoneFrames.h"
#include "model/Model.h"

namespace {

// Whether the skin is laid out as SkinnedMesh.h says: bones and weights for every vertex, the
// bones the model's and the weights summing to 1, three indices a triangle, each a vertex's.
[[maybe_unused]] bool isLaidOut(const SkinnedMesh& skin, size_t boneCount) {
  const size_t vertices = skin.vertexCount();
  if (skin.bones.size() != vertices || skin.weights.size() != vertices || skin.indices.size() % 3 != 0) return false;
  for (size_t v = 0; v < vertices; ++v) {
    if (std::any_of(skin.bones[v].begin(), skin.bones[v].end(), [&](uint8_t bone) { return bone >= boneCount; })) {
      return false;
    }
    float sum = 0.0f;
    for (const float weight : skin.weights[v]) sum += weight;
    if (std::fabs(sum - 1.0f) > 1e-3f) return false;
  }
  return std::all_of(skin.indices.begin(), skin.indices.end(), [&](uint32_t index) { return index < vertices; });
}

}  // namespace

void attachSkin(Model& model, std::shared_ptr<SkinnedMesh> skin) {
  assert(isLaidOut(*skin, model.bones.size()));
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
  skin->followers.assign(model.bones.size(), {});
  for (size_t v = 0; v < skin->vertexCount(); ++v) {
    for (size_t k = 0; k < skinInfluences; ++k) {
      const size_t bone = skin->bones[v][k];
      if (bone >= skin->followers.size()) continue;
      const bool listed = !skin->followers[bone].empty() && skin->followers[bone].back() == v;
      if (skin->weights[v][k] != 0.0f && !listed) skin->followers[bone].push_back(static_cast<uint32_t>(v));
    }
  }
  model.skin = std::move(skin);
}
