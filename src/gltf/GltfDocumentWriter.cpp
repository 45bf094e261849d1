#include "gltf/GltfDocumentWriter.h"

#include <stb_image_write.h>

#include "gltf/GltfBuffer.h"

namespace {

constexpr int nearestFilter = 9728;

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

}  // namespace

int DocumentWriter::addView(const void* bytes, size_t size, int target) {
  return addBufferView(document, bytes, size, target);
}

int DocumentWriter::addFloatAccessor(const std::vector<float>& values, int components, bool withBounds) {
  return ::addFloatAccessor(document, values, components, withBounds, arrayBufferTarget);
}

int DocumentWriter::addIndexAccessor(const std::vector<uint32_t>& indices, size_t vertexCount) {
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

int DocumentWriter::addMaterial(const std::string& name, const std::string& alphaMode, int texture) {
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

int DocumentWriter::addTexture(int palette) {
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

int DocumentWriter::materialFor(const PrimitiveGroup& group) {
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

tinygltf::Primitive DocumentWriter::addPrimitive(const PrimitiveGroup& group, const PrimitiveData& data) {
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.attributes["POSITION"] = addFloatAccessor(data.positions, 3, true);
  if (!data.colors.empty()) {
    primitive.attributes["COLOR_0"] = addFloatAccessor(data.colors, group.code == translucentTriangleCode ? 4 : 3, false);
  }
  if (!data.texCoords.empty()) primitive.attributes["TEXCOORD_0"] = addFloatAccessor(data.texCoords, 2, false);
  if (!data.joints.empty()) {
    tinygltf::Accessor joints;
    joints.bufferView = addView(data.joints.data(), data.joints.size(), arrayBufferTarget);
    joints.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    joints.count = data.joints.size() / 4;
    joints.type = TINYGLTF_TYPE_VEC4;
    document.accessors.push_back(joints);
    primitive.attributes["JOINTS_0"] = static_cast<int>(document.accessors.size()) - 1;
    primitive.attributes["WEIGHTS_0"] = addFloatAccessor(data.weights, 4, false);
  }
  primitive.indices = addIndexAccessor(data.indices, data.positions.size() / 3);
  primitive.material = materialFor(group);
  return primitive;
}
