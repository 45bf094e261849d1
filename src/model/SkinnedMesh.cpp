#include "model/SkinnedMesh.h"

#include <utility>

#include "model/Model.h"

void attachSkin(Model& model, std::shared_ptr<SkinnedMesh> skin) {
  for (Bone& bone : model.bones) {
    bone.vertices.clear();
    bone.primitives.clear();
  }
  model.skin = std::move(skin);
}
