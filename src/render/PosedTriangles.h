#pragma once

#include <cstdint>

#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "model/Bone.h"
#include "model/BoneFrames.h"
#include "model/MeshPart.h"
#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "render/SkinnedDrawing.h"

// One triangle of a model as posed: its corners in scene coordinates, the bone that carries it
// and how it is drawn.
struct PosedTriangle {
  Vector3 corners[3];
  const Bone* bone = nullptr;  // for a skinned mesh: the bone its corners are weighted to most
  bool cutOut = false;         // a textured cut-out; else coloured
  bool translucent = false;    // coloured at alpha 0.5
  // Cut-outs: the index of their texture among the model's palettes (a mesh part's) or its
  // skin's textures (a skinned mesh's); -1 for none.
  int texture = -1;
  bool skinned = false;           // from the skinned mesh; else from a bone's mesh part
  uint32_t skinVertices[3] = {};  // skinned: the corners' vertices in the skinned mesh
  double texCoords[3][2] = {};    // cut-outs: s, t per corner, 0 .. 1 across the texture
  uint8_t colors[3][3] = {};      // coloured: red, green, blue per corner, as shown
};

namespace posedTriangleDetail {

// Calls visit for every triangle of the bones' mesh parts: a quad's strip as its two triangles
// (corners 0-1-2 and 2-1-3).
template <typename Visit>
void visitPartTriangles(const Model& model, const Visit& visit) {
  static constexpr int triangleCorners[2][3] = {{0, 1, 2}, {2, 1, 3}};
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& meshFrame) {
    for (const Primitive& primitive : bone.primitives) {
      const bool quad = primitive.code == opaqueQuadCode;
      if (!quad && primitive.code != opaqueTriangleCode && primitive.code != translucentTriangleCode &&
          primitive.code != texturedTriangleCode) {
        continue;
      }
      for (int half = 0; half < (quad ? 2 : 1); ++half) {
        PosedTriangle triangle;
        triangle.bone = &bone;
        triangle.cutOut = primitive.code == texturedTriangleCode;
        triangle.translucent = primitive.code == translucentTriangleCode;
        if (triangle.cutOut) triangle.texture = pageTexture(primitive.texturePage);
        for (int i = 0; i < 3; ++i) {
          const int corner = triangleCorners[half][i];
          const MeshVertex& v = bone.vertices[static_cast<size_t>(primitive.vertexOffsets[corner] >> 3)];
          const Vector4 p = transformPoint(meshFrame, v.x, v.y, v.z);
          triangle.corners[i] = Vector3(p.x, p.y, p.z);
          // A cut-out is a triangle with texel corners; the others carry colours (a quad four).
          if (triangle.cutOut) {
            triangle.texCoords[i][0] = primitive.texCoords[corner][0] * model.uScale;
            triangle.texCoords[i][1] = primitive.texCoords[corner][1] * model.vScale;
          } else {
            for (int c = 0; c < 3; ++c) triangle.colors[i][c] = primitive.colors[corner][c];
          }
        }
        visit(triangle);
      }
    }
  });
}

// Calls visit for every triangle of the model's skinned mesh, posed as the drawing poses it.
template <typename Visit>
void visitSkinnedTriangles(const Model& model, const Visit& visit) {
  const SkinnedMesh* skin = model.skin.get();
  if (skin == nullptr) return;
  poseSkinnedMesh(model);
  const std::vector<float>& p = skin->posed.positions;
  for (const SkinnedRange& range : skin->ranges) {
    PosedTriangle triangle;
    triangle.bone = range.bone < model.boneCount() ? &model.bone(range.bone) : nullptr;
    triangle.cutOut = range.kind == SkinnedKind::Textured;
    triangle.translucent = range.kind == SkinnedKind::Translucent;
    triangle.skinned = true;
    if (triangle.cutOut) triangle.texture = range.texture;
    for (uint32_t first = range.first; first + 3 <= range.first + range.count; first += 3) {
      for (int i = 0; i < 3; ++i) {
        const uint32_t v = skin->indices[first + static_cast<uint32_t>(i)];
        triangle.skinVertices[i] = v;
        triangle.corners[i] =
            Vector3(p[3 * v] + model.position.x, p[3 * v + 1] + model.position.y, p[3 * v + 2] + model.position.z);
        triangle.texCoords[i][0] = skin->texCoords[2 * v];
        triangle.texCoords[i][1] = skin->texCoords[2 * v + 1];
        for (int c = 0; c < 3; ++c) {
          triangle.colors[i][c] = static_cast<uint8_t>(skin->colors[4 * v + static_cast<uint32_t>(c)] * 255.0f + 0.5f);
        }
      }
      visit(triangle);
    }
  }
}

}  // namespace posedTriangleDetail

// Calls visit(triangle) for every triangle model draws as it is posed now: the bones' mesh
// parts in the drawing walk's order and their primitives in their own, then the skinned mesh's
// triangles run by run, in double precision on the processor.
template <typename Visit>
void visitPosedTriangles(const Model& model, const Visit& visit) {
  posedTriangleDetail::visitPartTriangles(model, visit);
  posedTriangleDetail::visitSkinnedTriangles(model, visit);
}
