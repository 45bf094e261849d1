/*
 * Measures axis-aligned boxes around posed models. drawnBounds grows a box point by point through
 * include, first over the bones' primitive corners, each moved by its bone's mesh frame, then over
 * the skinned corners. sceneBounds merges the boxes of several models, with the empty flag marking
 * a box that holds no point yet.
 */
#include "render/ModelBounds.h"

#include <algorithm>
#include <vector>

#include "model/Model.h"
#include "model/BoneFrames.h"
#include "render/SkinnedDrawing.h"

namespace {

void include(ModelBounds& bounds, const Vector4& p) {
  // The first point becomes both corners, so the default min and max never stretch the box.
  if (bounds.empty) {
    bounds = {false, {p.x, p.y, p.z}, {p.x, p.y, p.z}};
    return;
  }
  bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
  bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
}

}  // namespace

ModelBounds drawnBounds(const Model& model) {
  ModelBounds bounds;
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& meshFrame) {
    for (const Primitive& primitive : bone.primitives) {
      const int corners = primitive.code == opaqueQuadCode ? 4 : 3;
      for (int corner = 0; corner < corners; ++corner) {
        // Eight offset units make one vertex, so offset 16 gives index 2.
        const size_t index = static_cast<size_t>(primitive.vertexOffsets[corner] >> 3);
        if (index >= bone.vertices.size()) continue;
        const MeshVertex& vertex = bone.vertices[index];
        include(bounds, transformPoint(meshFrame, vertex.x, vertex.y, vertex.z));
      }
    }
  });
  std::vector<Vector3> skinBox;
  addSkinnedCorners(model, skinBox);
  for (const Vector3& corner : skinBox) include(bounds, {corner.x, corner.y, corner.z, 1.0});
  if (bounds.empty) bounds.min = bounds.max = model.position;
  return bounds;
}

ModelBounds sceneBounds(const std::vector<Model>& models) {
  ModelBounds all;
  for (const Model& model : models) {
    const ModelBounds bounds = drawnBounds(model);
    // An empty box still carries its model's position in min and max, which would wrongly widen
    // the merged box.
    if (bounds.empty) continue;
    if (all.empty) {
      all = bounds;
      continue;
    }
    all.min = {std::min(all.min.x, bounds.min.x), std::min(all.min.y, bounds.min.y), std::min(all.min.z, bounds.min.z)};
    all.max = {std::max(all.max.x, bounds.max.x), std::max(all.max.y, bounds.max.y), std::max(all.max.z, bounds.max.z)};
  }
  return all;
}

Vector3 boundsCentre(const ModelBounds& bounds) { return (bounds.min + bounds.max) * 0.5; }
