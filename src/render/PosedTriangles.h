#pragma once

#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "model/Bone.h"
#include "model/MeshPart.h"
#include "model/Model.h"
#include "render/BoneFrames.h"

// One triangle of a model as posed: its corners in scene coordinates, the primitive it belongs
// to and which of that primitive's corners each one is.
struct PosedTriangle {
  Vector3 corners[3];
  int primitiveCorners[3] = {};
  const Primitive* primitive = nullptr;
  const Bone* bone = nullptr;
};

// Calls visit(triangle) for every triangle of every drawn primitive of model as it is posed
// now, bones in the drawing walk's order and primitives in their own: a quad's strip as its
// two triangles (corners 0-1-2 and 2-1-3), in double precision on the processor.
template <typename Visit>
void visitPosedTriangles(const Model& model, const Visit& visit) {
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
        triangle.primitive = &primitive;
        triangle.bone = &bone;
        for (int i = 0; i < 3; ++i) {
          const int corner = triangleCorners[half][i];
          const MeshVertex& v = bone.vertices[static_cast<size_t>(primitive.vertexOffsets[corner] >> 3)];
          const Vector4 p = transformPoint(meshFrame, v.x, v.y, v.z);
          triangle.corners[i] = Vector3(p.x, p.y, p.z);
          triangle.primitiveCorners[i] = corner;
        }
        visit(triangle);
      }
    }
  });
}
