#pragma once

#include <tiny_gltf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gltf/GltfExport.h"
#include "model/MeshPart.h"
#include "model/RgbaImage.h"

// The pieces of an exported glTF document that the rigid and the skinned export share: one
// buffer with its views and accessors, unlit materials and the palettes' textures.

inline constexpr int arrayBufferTarget = 34962;
inline constexpr int elementArrayBufferTarget = 34963;
inline constexpr const char* unlitExtension = "KHR_materials_unlit";

// The kinds of primitive a bone's mesh becomes, in the order they are written: opaque
// triangles, quads, translucent triangles, then cut-outs with one group per texture.
struct PrimitiveGroup {
  int code = 0;
  int texture = -1;
  bool operator<(const PrimitiveGroup& other) const {
    const auto rank = [](int kind) {
      return kind == opaqueTriangleCode ? 0 : kind == opaqueQuadCode ? 1 : kind == translucentTriangleCode ? 2 : 3;
    };
    return std::pair(rank(code), texture) < std::pair(rank(other.code), other.texture);
  }
};

// The vertices and triangles of one glTF primitive before they go into the buffer: one
// vertex per corner of each archive primitive, since colours and texture coordinates
// belong to the corner.
struct PrimitiveData {
  std::vector<float> positions;  // x, y, z
  std::vector<float> colors;     // r, g, b (opaque) or r, g, b, a (translucent); empty for cut-outs
  std::vector<float> texCoords;  // u, v; cut-outs only
  std::vector<uint32_t> indices;
  std::vector<uint8_t> joints;  // four per vertex; skinned meshes only
  std::vector<float> weights;   // four per vertex; skinned meshes only
};

// Accumulates the one buffer and the views and accessors into it, and the materials and
// textures, each made the first time a primitive uses it.
struct DocumentWriter {
  tinygltf::Model& document;
  GltfContainer container;
  const std::vector<PaletteTexture>& textures;
  int opaqueMaterial = -1;
  int translucentMaterial = -1;
  std::map<int, int> textureMaterials;  // palette -> material
  int nearestSampler = -1;              // the palettes' pages: texel by texel
  int smoothSampler = -1;               // a character's own images: linear, mipmapped, repeating

  // Appends bytes as a new view, starting on a four-byte boundary; target 0 leaves it unset.
  int addView(const void* bytes, size_t size, int target);
  // A vertex attribute accessor of float elements of 2, 3 or 4 components, with their bounds
  // when withBounds is true.
  int addFloatAccessor(const std::vector<float>& values, int components, bool withBounds);
  // Indices as unsigned shorts when every vertex fits, else as unsigned ints.
  int addIndexAccessor(const std::vector<uint32_t>& indices, size_t vertexCount);
  // An unlit, double-sided material with that alpha mode ("OPAQUE", "BLEND", "MASK" with that
  // cutoff), base colour texture (-1 for none) and linear base colour factor.
  int addMaterial(const std::string& name, const std::string& alphaMode, int texture, double cutoff = 0.5,
                  const std::array<double, 3>& factor = {1.0, 1.0, 1.0});
  // The image (a PNG of picture), and the texture that samples it smoothly or texel by texel;
  // -1 when the picture cannot be encoded.
  int addPictureTexture(const std::string& name, const RgbaImage& picture, bool smooth);
  // The image, sampler and texture of one palette.
  int addTexture(int palette);
  // The material of a group of primitives: opaque, translucent, or the cut-outs of one palette.
  int materialFor(const PrimitiveGroup& group);
  // The glTF primitive of a group's data, its attributes and indices added to the buffer, drawn
  // with that material.
  tinygltf::Primitive addPrimitive(const PrimitiveGroup& group, const PrimitiveData& data, int material);
};
