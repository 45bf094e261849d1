/*
 * Writes a model's skinned mesh into a glTF document that already holds the bone nodes. Index runs
 * are gathered into groups by triangle kind and texture, and each group becomes one primitive of a
 * single mesh. Materials for textured groups are made on first use and remembered. The inverse
 * bind matrices, the skin's joint list and the vertices' bone numbers all follow the model's bone
 * order and must stay in step.
 */
#include "gltf/SkinnedExport.h"

#include <array>
#include <map>
#include <string>
#include <unordered_map>

#include "math/ColorSpace.h"
#include "model/Model.h"
#include "model/SkinnedMesh.h"

namespace {

constexpr int translucentAlphaIndex = 3;

// Runs can also differ by bone, but the group leaves that out, so runs of one kind and texture end
// in one primitive. The -1 keeps untextured runs together whatever range.texture holds.
PrimitiveGroup groupOf(const SkinnedRange& range) {
  switch (range.kind) {
    case SkinnedKind::Translucent: return {translucentTriangleCode, -1};
    case SkinnedKind::Textured: return {texturedTriangleCode, range.texture};
    case SkinnedKind::Opaque: break;
  }
  return {opaqueTriangleCode, -1};
}

// Appends vertex v of the skin to a group's data: its bind position in glTF's axes and the
// export's scale, its colour made linear or its texture coordinates, its bones and weights.
void addVertex(PrimitiveData& data, const SkinnedMesh& skin, size_t v, const PrimitiveGroup& group, double scale) {
  const float* p = &skin.positions[3 * v];
  // The root node's half turn about x takes (x, y, z) to (x, -y, -z).
  data.positions.insert(data.positions.end(), {static_cast<float>(p[0] * scale), static_cast<float>(-p[1] * scale),
                                               static_cast<float>(-p[2] * scale)});
  if (group.code == texturedTriangleCode) {
    data.texCoords.insert(data.texCoords.end(), {skin.texCoords[2 * v], skin.texCoords[2 * v + 1]});
  } else {
    // glTF takes vertex colours as linear values, but alpha is no sRGB channel and goes over
    // unchanged. Opaque groups get three floats a vertex, translucent ones four.
    for (size_t c = 0; c < 3; ++c) data.colors.push_back(static_cast<float>(srgbToLinear(skin.colors[4 * v + c])));
    if (group.code == translucentTriangleCode) data.colors.push_back(skin.colors[4 * v + translucentAlphaIndex]);
  }
  data.joints.insert(data.joints.end(), skin.bones[v].begin(), skin.bones[v].end());
  data.weights.insert(data.weights.end(), skin.weights[v].begin(), skin.weights[v].end());
}

// The inverse bind matrices: from glTF's scene (the bind positions) back into the model's
// frame, then into each bone's rest frame; column-major, as glTF stores them.
std::vector<float> inverseBindMatrices(const Model& model, const SkinnedMesh& skin, double scale) {
  // Undoes addVertex's scaling and half turn: with scale 0.01, (100, 200, 300) is exported as (1,
  // -2, -3), and the diagonal 100, -100, -100 brings it back. The scale must not be 0.
  Matrix4 unexported = identityMatrix;
  unexported.m[0] = 1.0 / scale;
  unexported.m[5] = -1.0 / scale;
  unexported.m[10] = -1.0 / scale;
  std::vector<float> values;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    // A bone without a rest inverse still needs a matrix, as the accessor counts one per model
    // bone.
    const Matrix4 restInverse = b < skin.restInverse.size() ? skin.restInverse[b] : identityMatrix;
    const Matrix4 m = restInverse * unexported;
    for (const double value : m.m) values.push_back(static_cast<float>(value));
  }
  return values;
}

// The materials of the skin's textured runs: each of the skin's images written once, as it is,
// and each texture a masked (cut-out) or opaque material over its image, tinted by its factor.
struct SkinMaterials {
  DocumentWriter& writer;
  const SkinnedMesh& skin;
  std::map<int, int> textureOfImage;
  std::map<int, int> materialOfTexture;

  // An index outside the skin's textures, such as -1, still gets a material: its look has image
  // -1, for which imageTexture returns -1 as the texture.
  int of(int texture) {
    const auto found = materialOfTexture.find(texture);
    if (found != materialOfTexture.end()) return found->second;
    const bool known = texture >= 0 && static_cast<size_t>(texture) < skin.textures.size();
    const SkinTexture look = known ? skin.textures[static_cast<size_t>(texture)] : SkinTexture{-1};
    const std::array<double, 3> factor{look.tint[0], look.tint[1], look.tint[2]};
    const std::string name = "skin texture " + std::to_string(texture);
    const int material =
        writer.addMaterial(name, look.cutOut ? "MASK" : "OPAQUE", imageTexture(look.image), look.cutoff, factor);
    materialOfTexture[texture] = material;
    return material;
  }

  int imageTexture(int image) {
    if (image < 0 || static_cast<size_t>(image) >= skin.images.size()) return -1;
    // Textures that differ only in tint or cut-out share an image, so its picture is added once
    // and the index reused.
    const auto [found, added] = textureOfImage.emplace(image, -1);
    if (added) {
      found->second =
          writer.addPictureTexture("image " + std::to_string(image), skin.images[static_cast<size_t>(image)], true);
    }
    return found->second;
  }
};

}  // namespace

void addSkinnedMesh(DocumentWriter& writer, const Model& model, double scale, std::vector<int>& sceneNodes) {
  const SkinnedMesh* skin = model.skin.get();
  if (skin == nullptr || skin->indices.empty() || model.bones.empty()) return;
  std::map<PrimitiveGroup, PrimitiveData> groups;
  std::map<PrimitiveGroup, std::unordered_map<uint32_t, uint32_t>> localIndex;
  for (const SkinnedRange& range : skin->ranges) {
    const PrimitiveGroup group = groupOf(range);
    PrimitiveData& data = groups[group];
    std::unordered_map<uint32_t, uint32_t>& local = localIndex[group];
    for (uint32_t i = range.first; i < range.first + range.count; ++i) {
      const uint32_t v = skin->indices[i];
      // The new index is the group's vertex count so far, so it must be taken before addVertex
      // grows the positions. Skin vertices 7, 9, 7 become 0, 1, 0 in a fresh group; a vertex used
      // by two groups is copied into both.
      const auto [found, added] = local.emplace(v, static_cast<uint32_t>(data.positions.size() / 3));
      if (added) addVertex(data, *skin, v, group, scale);
      data.indices.push_back(found->second);
    }
  }
  tinygltf::Model& document = writer.document;
  tinygltf::Mesh mesh;
  mesh.name = model.name;
  SkinMaterials materials{writer, *skin, {}, {}};
  for (const auto& [group, data] : groups) {
    const int material = group.code == texturedTriangleCode ? materials.of(group.texture) : writer.materialFor(group);
    mesh.primitives.push_back(writer.addPrimitive(group, data, material));
  }
  document.meshes.push_back(mesh);

  const std::vector<float> matrices = inverseBindMatrices(model, *skin, scale);
  tinygltf::Accessor inverseBind;
  inverseBind.bufferView = writer.addView(matrices.data(), matrices.size() * sizeof(float), 0);
  inverseBind.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  inverseBind.count = model.bones.size();
  inverseBind.type = TINYGLTF_TYPE_MAT4;
  document.accessors.push_back(inverseBind);
  tinygltf::Skin gltfSkin;
  gltfSkin.name = model.name;
  gltfSkin.inverseBindMatrices = static_cast<int>(document.accessors.size()) - 1;
  // A vertex's joint number b picks entry b of this list, not node b, and the matrix at the same
  // place.
  for (size_t b = 0; b < model.bones.size(); ++b) gltfSkin.joints.push_back(1 + static_cast<int>(b));
  document.skins.push_back(gltfSkin);

  tinygltf::Node node;
  node.name = model.name + " skin";
  node.mesh = static_cast<int>(document.meshes.size()) - 1;
  node.skin = static_cast<int>(document.skins.size()) - 1;
  document.nodes.push_back(node);
  sceneNodes.push_back(static_cast<int>(document.nodes.size()) - 1);
}
