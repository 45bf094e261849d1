/*
 * Builds the parts of an exported glTF document. materialFor finds or makes a group's material,
 * going through addTexture and addPictureTexture for a cut-out, and addPrimitive puts the group's
 * vertices and indices into the buffer and returns a primitive that the caller still has to attach
 * to a mesh. The material and sampler fields start at -1, meaning not made yet, and then hold an
 * index for reuse, so one writer should serve the whole document.
 */
#include "gltf/GltfDocumentWriter.h"

#include <cassert>

#include "gltf/GltfBuffer.h"
#include "os/PngFile.h"

namespace {

constexpr int nearestFilter = 9728;
constexpr int linearFilter = 9729;
constexpr int linearMipmapLinearFilter = 9987;

// The bytes in base64 with padding, as a data URI holds them.
std::string base64(const std::string& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const auto byte = [&bytes](size_t at) { return uint32_t{static_cast<unsigned char>(bytes[at])}; };
    // Packs up to three bytes into 24 bits, missing ones as zero, to be cut into four 6-bit
    // digits. The single byte 0x4D gives digits 19 and 16, so "TQ==" with its padding.
    const uint32_t group = byte(i) << 16 | (left > 1 ? byte(i + 1) << 8 : 0) | (left > 2 ? byte(i + 2) : 0);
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
  assert(components >= 2 && components <= 4);
  // The leading :: reaches the free function, which the member of the same name would otherwise
  // hide.
  return ::addFloatAccessor(document, values, components, withBounds, arrayBufferTarget);
}

int DocumentWriter::addIndexAccessor(const std::vector<uint32_t>& indices, size_t vertexCount) {
  tinygltf::Accessor accessor;
  accessor.count = indices.size();
  accessor.type = TINYGLTF_TYPE_SCALAR;
  // With 65535 vertices the highest index is 65534, which leaves out 65535, the value glTF
  // reserves for primitive restart. Indices must be below vertexCount, or the narrowing could
  // change them.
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

int DocumentWriter::addMaterial(const std::string& name, const std::string& alphaMode, int texture, double cutoff,
                                const std::array<double, 3>& factor) {
  assert(alphaMode == "OPAQUE" || alphaMode == "BLEND" || alphaMode == "MASK");
  tinygltf::Material material;
  material.name = name;
  material.alphaMode = alphaMode;
  if (alphaMode == "MASK") material.alphaCutoff = cutoff;
  material.doubleSided = true;
  material.pbrMetallicRoughness.baseColorFactor = {factor[0], factor[1], factor[2], 1.0};
  // Not metallic and fully rough: a plain matte fallback for viewers that ignore the unlit
  // extension.
  material.pbrMetallicRoughness.metallicFactor = 0.0;
  material.pbrMetallicRoughness.roughnessFactor = 1.0;
  material.pbrMetallicRoughness.baseColorTexture.index = texture;
  material.extensions[unlitExtension] = tinygltf::Value(tinygltf::Value::Object());
  document.materials.push_back(material);
  return static_cast<int>(document.materials.size()) - 1;
}

// Fails before anything is appended, so a return of -1 leaves the document as it was.
int DocumentWriter::addPictureTexture(const std::string& name, const RgbaImage& picture, bool smooth) {
  std::string png;
  std::string error;
  // Only a picture too large for memory fails here; its triangles are then written untextured.
  if (!picture.whole() || !os::encodePng(picture.width, picture.height, picture.rgba.data(), png, error)) return -1;
  tinygltf::Image image;
  image.name = name;
  image.mimeType = "image/png";
  // A .glb carries the PNG in its binary buffer; a .gltf holds it as text, at four characters for
  // every three bytes.
  if (container == GltfContainer::Binary) {
    image.bufferView = addView(png.data(), png.size(), 0);
  } else {
    image.uri = "data:image/png;base64," + base64(png);
  }
  document.images.push_back(image);
  // A reference, so the index stored below lands in the member and later textures of the same kind
  // reuse the sampler.
  int& sampler = smooth ? smoothSampler : nearestSampler;
  if (sampler < 0) {
    tinygltf::Sampler made;
    made.magFilter = smooth ? linearFilter : nearestFilter;
    made.minFilter = smooth ? linearMipmapLinearFilter : nearestFilter;
    document.samplers.push_back(made);
    sampler = static_cast<int>(document.samplers.size()) - 1;
  }
  tinygltf::Texture texture;
  texture.source = static_cast<int>(document.images.size()) - 1;
  texture.sampler = sampler;
  document.textures.push_back(texture);
  return static_cast<int>(document.textures.size()) - 1;
}

// Adds a new image on each call; materialFor's map is what keeps a palette from being stored
// twice. palette must be an index into textures.
int DocumentWriter::addTexture(int palette) {
  const PaletteTexture& source = textures[static_cast<size_t>(palette)];
  return addPictureTexture("palette " + std::to_string(palette), RgbaImage{source.width, source.height, source.rgba},
                           false);
}

int DocumentWriter::materialFor(const PrimitiveGroup& group) {
  if (group.code == translucentTriangleCode) {
    if (translucentMaterial < 0) translucentMaterial = addMaterial("translucent", "BLEND", -1);
    return translucentMaterial;
  }
  if (group.code == texturedTriangleCode) {
    const auto found = textureMaterials.find(group.texture);
    if (found != textureMaterials.end()) return found->second;
    // A texture of -1 is kept with its material too, so a picture that failed to encode is not
    // tried again.
    const int material = addMaterial("cut-out " + std::to_string(group.texture), "MASK", addTexture(group.texture));
    textureMaterials[group.texture] = material;
    return material;
  }
  // Opaque triangles and quads both end here and share a material.
  if (opaqueMaterial < 0) opaqueMaterial = addMaterial("opaque", "OPAQUE", -1);
  return opaqueMaterial;
}

tinygltf::Primitive DocumentWriter::addPrimitive(const PrimitiveGroup& group, const PrimitiveData& data, int material) {
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  // glTF requires min and max for POSITION, but not for the other attributes.
  primitive.attributes["POSITION"] = addFloatAccessor(data.positions, 3, true);
  if (!data.colors.empty()) {
    primitive.attributes["COLOR_0"] =
        addFloatAccessor(data.colors, group.code == translucentTriangleCode ? 4 : 3, false);
  }
  if (!data.texCoords.empty()) primitive.attributes["TEXCOORD_0"] = addFloatAccessor(data.texCoords, 2, false);
  // Joints and weights go together, four of each per vertex, so filling joints calls for weights
  // of the same length.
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
  primitive.material = material;
  return primitive;
}
