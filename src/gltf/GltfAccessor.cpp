/*
 * Turns glTF accessors into flat arrays of doubles. readAccessor looks the accessor up, sizes it
 * with the two small tables, checks it against the limits and against its view and buffer, and
 * only then decodes it value by value with component; readOptional wraps it for primitive
 * attributes. Reads through one AccessorSource draw on its shared valuesLeft, so earlier reads
 * decide how much later ones may hold. The output is filled in along the way, so it counts only
 * after a true return.
 */
#include "gltf/GltfAccessor.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Limits that keep a hostile model from exhausting memory: an accessor may hold 4M values
// (32 MB as doubles).
constexpr size_t maxAccessorValues = size_t{1} << 22;

// Zero marks a type the importer refuses; readAccessor turns it into an error before the size is
// used.
int componentBytes(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// MAT4 is the only matrix accepted; 0 sends MAT2 and MAT3 to the same refusal.
int typeComponents(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
  }
}

// One component at p, as a double: normalised integers map to 0..1 (or -1..1).
double component(const uint8_t* p, int componentType, bool normalized) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const auto v = static_cast<int8_t>(*p);
      // Signed types have one more negative step than positive: -128 / 127 is about -1.008, which
      // the clamp brings back to -1.
      return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0 : *p;
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t v = 0;
      // Copied rather than cast, since p need not be aligned for a 16-bit read.
      std::memcpy(&v, p, 2);
      return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v = 0;
      std::memcpy(&v, p, 2);
      return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t v = 0;
      std::memcpy(&v, p, 4);
      return v;
    }
    // Only FLOAT gets here, because readAccessor has refused the types componentBytes does not
    // know.
    default: {
      float v = 0.0f;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

}  // namespace

bool readAccessor(AccessorSource& source, int index, AccessorData& data, std::string& error) {
  const tinygltf::Model& model = source.model;
  const std::string name = "accessor " + std::to_string(index);
  if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
    error = name + " does not exist";
    return false;
  }
  const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(index)];
  const int bytes = componentBytes(accessor.componentType);
  data.components = typeComponents(accessor.type);
  data.count = accessor.count;
  if (bytes == 0 || data.components == 0) {
    error = name + " has a component type or element type the importer does not read";
    return false;
  }
  if (accessor.sparse.isSparse) {
    error = name + " is sparse, which the importer does not read";
    return false;
  }
  // Dividing the limit keeps a huge count from overflowing the product below: for VEC3, 4194304 /
  // 3 allows 1398101 elements.
  if (data.count > maxAccessorValues / static_cast<size_t>(data.components)) {
    error = name + " holds " + std::to_string(data.count) + " elements, too many to import";
    return false;
  }
  const size_t values = data.count * static_cast<size_t>(data.components);
  if (values > source.valuesLeft) {
    error =
        "the model's accessors hold more than " + std::to_string(maxModelValues) + " values in all, too many to import";
    return false;
  }
  // Charged before the view is looked at, so an all-zero accessor, which needs no bytes in the
  // file but fills memory all the same, also pays.
  source.valuesLeft -= values;
  if (accessor.bufferView < 0) {  // no view: all zeros
    data.values.assign(values, 0.0);
    return true;
  }
  if (static_cast<size_t>(accessor.bufferView) >= model.bufferViews.size()) {
    error = name + " names buffer view " + std::to_string(accessor.bufferView) + ", which does not exist";
    return false;
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
    error = name + ": its buffer view names buffer " + std::to_string(view.buffer) + ", which does not exist";
    return false;
  }
  const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
  const size_t elementBytes = static_cast<size_t>(bytes) * static_cast<size_t>(data.components);
  const size_t stride = view.byteStride != 0 ? view.byteStride : elementBytes;
  // Tested by subtraction, guarded by the comparison to its left, so large offsets cannot wrap
  // around; dataFits below does the same.
  const bool viewFits = view.byteOffset <= buffer.size() && view.byteLength <= buffer.size() - view.byteOffset;
  // The loader refuses a stride over 252 bytes, so with the count limited the size below
  // cannot overflow.
  const bool strideFits = stride >= elementBytes;
  // The last element needs its own bytes but not the gap after it: three float VEC3s at stride 16
  // need 16 * 2 + 12 = 44. The zero case keeps count - 1 from wrapping.
  const size_t needed = data.count == 0 ? 0 : stride * (data.count - 1) + elementBytes;
  const bool dataFits = accessor.byteOffset <= view.byteLength && needed <= view.byteLength - accessor.byteOffset;
  if (!viewFits || !strideFits || !dataFits) {
    error = name + " reaches past the end of its buffer view or buffer";
    return false;
  }
  data.values.assign(values, 0.0);
  const uint8_t* base = buffer.data() + view.byteOffset + accessor.byteOffset;
  // Drops the stride's gaps: component 1 of element 2 in that layout is read at byte 36 and stored
  // in values[7].
  for (size_t e = 0; e < data.count; ++e) {
    for (int c = 0; c < data.components; ++c) {
      data.values[e * static_cast<size_t>(data.components) + static_cast<size_t>(c)] =
          component(base + e * stride + static_cast<size_t>(c * bytes), accessor.componentType, accessor.normalized);
    }
  }
  return true;
}

// An absent attribute returns true and leaves data alone, so pass in an empty one and look at its
// count to tell.
bool readOptional(AccessorSource& source, const tinygltf::Primitive& primitive, const char* attribute, size_t count,
                  AccessorData& data, std::string& error) {
  const auto found = primitive.attributes.find(attribute);
  if (found == primitive.attributes.end()) return true;
  if (!readAccessor(source, found->second, data, error)) return false;
  if (data.count < count) {
    error = std::string(attribute) + " has fewer elements than POSITION";
    return false;
  }
  return true;
}
