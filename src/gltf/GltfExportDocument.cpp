// Builds the glTF document of a posed model: nodes, meshes, materials and textures in one buffer.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "math/ColorSpace.h"
#include "gltf/GltfDocumentWriter.h"
#include "gltf/GltfExport.h"
#include "gltf/SkinnedExport.h"
#include "model/Bone.h"
#include "model/MeshPart.h"
#include "model/Model.h"

namespace {

constexpr float translucentAlpha = 0.5f;

// glTF's vertex colours are linear; the archive's are shown as they are, that is as sRGB.
float linearFromSrgb(uint8_t value) { return static_cast<float>(srgbToLinear(value / 255.0)); }

// The orientation as a unit rotation in single precision; a zero or non-finite one is the identity.
std::vector<double> unitRotation(const Quaternion& q) {
  const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(norm > 0.0) || !std::isfinite(norm)) return {0.0, 0.0, 0.0, 1.0};
  return {static_cast<float>(q.x / norm), static_cast<float>(q.y / norm), static_cast<float>(q.z / norm),
          static_cast<float>(q.w / norm)};
}

int cornerCount(int code) { return code == opaqueQuadCode ? 4 : 3; }

void addCorner(PrimitiveData& data, const Bone& bone, const Primitive& primitive, int corner, double uScale,
               double vScale) {
  const MeshVertex& vertex = bone.vertices[static_cast<size_t>(primitive.vertexOffsets[corner] >> 3)];
  data.positions.push_back(static_cast<float>(vertex.x * bone.scale));
  data.positions.push_back(static_cast<float>(vertex.y * bone.scale));
  data.positions.push_back(static_cast<float>(vertex.z * bone.scale));
  if (primitive.code == texturedTriangleCode) {
    data.texCoords.push_back(static_cast<float>(primitive.texCoords[corner][0] * uScale));
    data.texCoords.push_back(static_cast<float>(primitive.texCoords[corner][1] * vScale));
    return;
  }
  for (int channel = 0; channel < 3; ++channel)
    data.colors.push_back(linearFromSrgb(primitive.colors[corner][channel]));
  if (primitive.code == translucentTriangleCode) data.colors.push_back(translucentAlpha);
}

// The bone's primitives sorted into groups, each turned into corners and triangles; a quad's
// corners 0-1-2 and 2-1-3 keep the strip's two triangles.
std::map<PrimitiveGroup, PrimitiveData> groupPrimitives(const Bone& bone, double uScale, double vScale) {
  std::map<PrimitiveGroup, PrimitiveData> groups;
  for (const Primitive& primitive : bone.primitives) {
    PrimitiveGroup key{primitive.code,
                       primitive.code == texturedTriangleCode ? pageTexture(primitive.texturePage) : -1};
    PrimitiveData& data = groups[key];
    const uint32_t first = static_cast<uint32_t>(data.positions.size() / 3);
    for (int corner = 0; corner < cornerCount(primitive.code); ++corner)
      addCorner(data, bone, primitive, corner, uScale, vScale);
    const std::array<uint32_t, 3> triangle{first, first + 1, first + 2};
    data.indices.insert(data.indices.end(), triangle.begin(), triangle.end());
    if (primitive.code == opaqueQuadCode) {
      const std::array<uint32_t, 3> second{first + 2, first + 1, first + 3};
      data.indices.insert(data.indices.end(), second.begin(), second.end());
    }
  }
  return groups;
}

// The bone's mesh, or -1 when it has no primitives.
int addBoneMesh(DocumentWriter& writer, const Bone& bone, double uScale, double vScale) {
  if (bone.primitives.empty()) return -1;
  tinygltf::Mesh mesh;
  mesh.name = bone.name;
  for (const auto& [group, data] : groupPrimitives(bone, uScale, vScale)) {
    mesh.primitives.push_back(writer.addPrimitive(group, data, writer.materialFor(group)));
  }
  writer.document.meshes.push_back(mesh);
  return static_cast<int>(writer.document.meshes.size()) - 1;
}

}  // namespace

tinygltf::Model buildGltfDocument(const Model& model, const std::vector<PaletteTexture>& textures, double scale,
                                  GltfContainer container) {
  tinygltf::Model document;
  document.asset.version = "2.0";
  document.asset.generator = "GLIlvan";
  document.buffers.emplace_back();
  DocumentWriter writer{document, container, textures, -1, -1, {}};

  tinygltf::Node root;
  root.name = model.name;
  root.rotation = {1.0, 0.0, 0.0, 0.0};
  root.scale = {scale, scale, scale};
  if (!model.bones.empty()) root.children.push_back(1);
  document.nodes.push_back(root);
  for (const Bone& bone : model.bones) {
    tinygltf::Node node;
    node.name = bone.name;
    node.rotation = unitRotation(bone.orientation);
    if (bone.parent == nullptr) {
      node.translation = {model.position.x, model.position.y, model.position.z};
    } else if (bone.jointOffset) {
      const Vector3 at = *bone.jointOffset * bone.parent->scale;
      node.translation = {at.x, at.y, at.z};
    } else {
      node.translation = {0.0, 0.0, bone.parent->length * bone.parent->scale};
    }
    // glTF has no bone lengths; a chain's last bone would lose its own without this. The rest
    // orientation lets a posed export be opened again with its pose and its rest apart.
    tinygltf::Value::Object extras;
    extras["length"] = tinygltf::Value(bone.length * bone.scale);
    tinygltf::Value::Array rest;
    for (const double component : unitRotation(bone.restOrientation)) rest.emplace_back(component);
    extras["restOrientation"] = tinygltf::Value(std::move(rest));
    node.extras = tinygltf::Value(std::move(extras));
    for (const Bone* child : bone.children) node.children.push_back(1 + static_cast<int>(child - model.bones.data()));
    node.mesh = addBoneMesh(writer, bone, model.uScale, model.vScale);
    document.nodes.push_back(node);
  }
  std::vector<int> sceneNodes{0};
  addSkinnedMesh(writer, model, scale, sceneNodes);
  if (document.buffers[0].data.empty()) document.buffers.clear();
  if (!document.materials.empty()) document.extensionsUsed.push_back(unlitExtension);

  tinygltf::Scene scene;
  scene.name = model.name;
  scene.nodes = sceneNodes;
  document.scenes.push_back(scene);
  document.defaultScene = 0;
  return document;
}
