// Builds the glTF document of a posed model: nodes, meshes, materials and textures in one buffer.

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "gltf/ColorSpace.h"
#include "gltf/GltfExport.h"
#include "gltf/GltfBuffer.h"
#include "model/Bone.h"
#include "model/MeshPart.h"
#include "model/Model.h"

namespace {

constexpr int arrayBufferTarget = 34962;
constexpr int elementArrayBufferTarget = 34963;
constexpr int nearestFilter = 9728;
constexpr const char* unlitExtension = "KHR_materials_unlit";
constexpr float translucentAlpha = 0.5f;

// glTF's vertex colours are linear; the archive's are shown as they are, that is as sRGB.
float linearFromSrgb(uint8_t value) { return static_cast<float>(srgbToLinear(value / 255.0)); }

// The bytes in base64 with padding, as a data URI holds them.
std::string base64(const std::vector<unsigned char>& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const uint32_t group = uint32_t{bytes[i]} << 16 | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    text += digits[group >> 18 & 63];
    text += digits[group >> 12 & 63];
    text += left > 1 ? digits[group >> 6 & 63] : '=';
    text += left > 2 ? digits[group & 63] : '=';
  }
  return text;
}

// The orientation as a unit rotation in single precision; a zero or non-finite one is the identity.
std::vector<double> unitRotation(const Quaternion& q) {
  const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(norm > 0.0) || !std::isfinite(norm)) return {0.0, 0.0, 0.0, 1.0};
  return {static_cast<float>(q.x / norm), static_cast<float>(q.y / norm), static_cast<float>(q.z / norm),
          static_cast<float>(q.w / norm)};
}

// The vertices and triangles of one glTF primitive before they go into the buffer: one
// vertex per corner of each archive primitive, since colours and texture coordinates
// belong to the corner.
struct PrimitiveData {
  std::vector<float> positions;  // x, y, z
  std::vector<float> colors;     // r, g, b (opaque) or r, g, b, a (translucent); empty for cut-outs
  std::vector<float> texCoords;  // u, v; cut-outs only
  std::vector<uint32_t> indices;
  int colorComponents = 0;  // 0, 3 or 4
  int material = -1;
};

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

// Accumulates the one buffer and the views and accessors into it.
struct DocumentWriter {
  tinygltf::Model& document;
  GltfContainer container;
  const std::vector<PaletteTexture>& textures;
  int opaqueMaterial = -1;
  int translucentMaterial = -1;
  std::map<int, int> textureMaterials;  // palette -> material

  // Appends bytes as a new view, starting on a four-byte boundary; target 0 leaves it unset.
  int addView(const void* bytes, size_t size, int target) { return addBufferView(document, bytes, size, target); }

  int addFloatAccessor(const std::vector<float>& values, int components, bool withBounds) {
    return ::addFloatAccessor(document, values, components, withBounds, arrayBufferTarget);
  }

  // Indices as unsigned shorts when every vertex fits, else as unsigned ints.
  int addIndexAccessor(const std::vector<uint32_t>& indices, size_t vertexCount) {
    tinygltf::Accessor accessor;
    accessor.count = indices.size();
    accessor.type = TINYGLTF_TYPE_SCALAR;
    if (vertexCount <= 65535) {
      std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
      accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
      accessor.bufferView = addView(shortIndices.data(), shortIndices.size() * 2, elementArrayBufferTarget);
    } else {
      accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
      accessor.bufferView = addView(indices.data(), indices.size() * 4, elementArrayBufferTarget);
    }
    document.accessors.push_back(accessor);
    return static_cast<int>(document.accessors.size()) - 1;
  }

  int addMaterial(const std::string& name, const std::string& alphaMode, int texture) {
    tinygltf::Material material;
    material.name = name;
    material.alphaMode = alphaMode;
    if (alphaMode == "MASK") material.alphaCutoff = 0.5;
    material.doubleSided = true;
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    material.pbrMetallicRoughness.baseColorTexture.index = texture;
    material.extensions[unlitExtension] = tinygltf::Value(tinygltf::Value::Object());
    document.materials.push_back(material);
    return static_cast<int>(document.materials.size()) - 1;
  }

  // The image, sampler and texture of one palette, made the first time a cut-out uses it.
  int addTexture(int palette) {
    const PaletteTexture& source = textures[static_cast<size_t>(palette)];
    std::vector<unsigned char> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          auto* out = static_cast<std::vector<unsigned char>*>(context);
          const auto* bytes = static_cast<const unsigned char*>(data);
          out->insert(out->end(), bytes, bytes + size);
        },
        &png, source.width, source.height, 4, source.rgba.data(), source.width * 4);
    tinygltf::Image image;
    image.name = "palette " + std::to_string(palette);
    image.mimeType = "image/png";
    if (container == GltfContainer::Binary) {
      image.bufferView = addView(png.data(), png.size(), 0);
    } else {
      image.uri = "data:image/png;base64," + base64(png);
    }
    document.images.push_back(image);
    if (document.samplers.empty()) {
      tinygltf::Sampler sampler;
      sampler.magFilter = nearestFilter;
      sampler.minFilter = nearestFilter;
      document.samplers.push_back(sampler);
    }
    tinygltf::Texture texture;
    texture.source = static_cast<int>(document.images.size()) - 1;
    texture.sampler = 0;
    document.textures.push_back(texture);
    return static_cast<int>(document.textures.size()) - 1;
  }

  int materialFor(const PrimitiveGroup& group) {
    if (group.code == translucentTriangleCode) {
      if (translucentMaterial < 0) translucentMaterial = addMaterial("translucent", "BLEND", -1);
      return translucentMaterial;
    }
    if (group.code == texturedTriangleCode) {
      const auto found = textureMaterials.find(group.texture);
      if (found != textureMaterials.end()) return found->second;
      const int material = addMaterial("cut-out " + std::to_string(group.texture), "MASK", addTexture(group.texture));
      textureMaterials[group.texture] = material;
      return material;
    }
    if (opaqueMaterial < 0) opaqueMaterial = addMaterial("opaque", "OPAQUE", -1);
    return opaqueMaterial;
  }
};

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
  for (int channel = 0; channel < 3; ++channel) data.colors.push_back(linearFromSrgb(primitive.colors[corner][channel]));
  if (primitive.code == translucentTriangleCode) data.colors.push_back(translucentAlpha);
}

// The bone's primitives sorted into groups, each turned into corners and triangles; a quad's
// corners 0-1-2 and 2-1-3 keep the strip's two triangles.
std::map<PrimitiveGroup, PrimitiveData> groupPrimitives(const Bone& bone, double uScale, double vScale) {
  std::map<PrimitiveGroup, PrimitiveData> groups;
  for (const Primitive& primitive : bone.primitives) {
    PrimitiveGroup key{primitive.code, primitive.code == texturedTriangleCode ? pageTexture(primitive.texturePage) : -1};
    PrimitiveData& data = groups[key];
    const uint32_t first = static_cast<uint32_t>(data.positions.size() / 3);
    for (int corner = 0; corner < cornerCount(primitive.code); ++corner) addCorner(data, bone, primitive, corner, uScale, vScale);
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
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = writer.addFloatAccessor(data.positions, 3, true);
    if (!data.colors.empty()) {
      primitive.attributes["COLOR_0"] =
          writer.addFloatAccessor(data.colors, group.code == translucentTriangleCode ? 4 : 3, false);
    }
    if (!data.texCoords.empty()) primitive.attributes["TEXCOORD_0"] = writer.addFloatAccessor(data.texCoords, 2, false);
    primitive.indices = writer.addIndexAccessor(data.indices, data.positions.size() / 3);
    primitive.material = writer.materialFor(group);
    mesh.primitives.push_back(primitive);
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
  if (document.buffers[0].data.empty()) document.buffers.clear();
  if (!document.materials.empty()) document.extensionsUsed.push_back(unlitExtension);

  tinygltf::Scene scene;
  scene.name = model.name;
  scene.nodes.push_back(0);
  document.scenes.push_back(scene);
  document.defaultScene = 0;
  return document;
}
