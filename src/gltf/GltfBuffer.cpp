/*
 * Packs raw bytes and float arrays into the document's first buffer. addFloatAccessor stores its
 * values through addBufferView, then describes them with an accessor; both copy their input and
 * return the index of what they appended.
 */
#include "gltf/GltfBuffer.h"

#include <algorithm>
#include <cassert>
#include <limits>

int addBufferView(tinygltf::Model& document, const void* bytes, size_t size, int target) {
  if (document.buffers.empty()) document.buffers.emplace_back();
  std::vector<unsigned char>& data = document.buffers[0].data;
  // Rounds the size up to a multiple of four, so 13 becomes 16 and 12 stays; the padding belongs
  // to no view. The resize may move the data, so bytes must not point into this buffer.
  data.resize((data.size() + 3) & ~size_t{3}, 0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = data.size();
  view.byteLength = size;
  view.target = target;
  const auto* begin = static_cast<const unsigned char*>(bytes);
  data.insert(data.end(), begin, begin + size);
  document.bufferViews.push_back(view);
  return static_cast<int>(document.bufferViews.size()) - 1;
}

int addFloatAccessor(tinygltf::Model& document, const std::vector<float>& values, int components, bool withBounds,
                     int target) {
  assert(components >= 1 && components <= 4 && values.size() % static_cast<size_t>(components) == 0);
  tinygltf::Accessor accessor;
  accessor.bufferView = addBufferView(document, values.data(), values.size() * sizeof(float), target);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.count = values.size() / static_cast<size_t>(components);
  constexpr int types[] = {TINYGLTF_TYPE_SCALAR, TINYGLTF_TYPE_VEC2, TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4};
  accessor.type = types[components - 1];
  if (withBounds) {
    // Starting from the opposite extremes lets the first value of each component replace both
    // bounds.
    accessor.minValues.assign(static_cast<size_t>(components), std::numeric_limits<double>::max());
    accessor.maxValues.assign(static_cast<size_t>(components), std::numeric_limits<double>::lowest());
    for (size_t i = 0; i < values.size(); ++i) {
      const size_t c = i % static_cast<size_t>(components);
      accessor.minValues[c] = std::min(accessor.minValues[c], static_cast<double>(values[i]));
      accessor.maxValues[c] = std::max(accessor.maxValues[c], static_cast<double>(values[i]));
    }
  }
  document.accessors.push_back(accessor);
  return static_cast<int>(document.accessors.size()) - 1;
}
