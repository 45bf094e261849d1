/*
 * Turns compressed buffer views into plain ones before anything reads their bytes. For each view
 * that carries the extension, the fields are read into a CompressedView, checked by fault against
 * the model's buffers, then unpacked by decode into a new buffer appended to the model. That order
 * matters, as decode does no checks of its own and relies on the sizes, strides and filters fault
 * has let through. The first failure ends the loop, and views handled before it keep their new
 * buffers.
 */
#include "gltf/MeshoptViews.h"

#include <meshoptimizer.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr const char* extensionName = "EXT_meshopt_compression";
// The codecs pack a value into a few bits at best, so a view decodes to at most this many
// times its compressed size; larger claims are refused before any memory is taken.
constexpr size_t largestExpansion = 128;
// One GiB, held against each view alone and against the sum of the views.
constexpr size_t decodedLimit = size_t{1} << 30;

// A whole number at least 0 from the extension's object, or fallback when it has none;
// false when it is there but no such number.
bool countField(const tinygltf::Value& object, const char* name, size_t fallback, size_t& value) {
  if (!object.Has(name)) {
    value = fallback;
    return true;
  }
  const tinygltf::Value& field = object.Get(name);
  if (!field.IsNumber()) return false;
  const double number = field.GetNumberAsDouble();
  // Written as a negated range so that NaN fails too. The bound lies just under 2^53, below which
  // a double holds every whole number exactly, so the cast loses nothing.
  if (!(number >= 0.0 && number <= 9.0e15) || std::floor(number) != number) return false;
  value = static_cast<size_t>(number);
  return true;
}

std::string stringField(const tinygltf::Value& object, const char* name, const char* fallback) {
  if (!object.Has(name) || !object.Get(name).IsString()) return fallback;
  return object.Get(name).Get<std::string>();
}

struct CompressedView {
  size_t buffer = 0;
  size_t byteOffset = 0;
  size_t byteLength = 0;
  size_t byteStride = 0;
  size_t count = 0;
  std::string mode;
  std::string filter;
};

// A required field that is absent reads as SIZE_MAX and passes here; fault then refuses it, since
// no buffer index, length, stride or count that large fits its limits. Only byteOffset has a
// usable default, 0.
bool readExtension(const tinygltf::Value& object, CompressedView& view) {
  if (!object.IsObject()) return false;
  view.mode = stringField(object, "mode", "");
  view.filter = stringField(object, "filter", "NONE");
  return countField(object, "buffer", SIZE_MAX, view.buffer) && countField(object, "byteOffset", 0, view.byteOffset) &&
         countField(object, "byteLength", SIZE_MAX, view.byteLength) &&
         countField(object, "byteStride", SIZE_MAX, view.byteStride) &&
         countField(object, "count", SIZE_MAX, view.count);
}

// What is wrong with the view's fields for its mode and filter; empty when nothing is.
std::string fault(const CompressedView& view, const tinygltf::Model& model) {
  if (view.buffer >= model.buffers.size()) return "it names no existing buffer";
  const size_t size = model.buffers[view.buffer].data.size();
  // Subtracting after the offset is known to be within size avoids the wraparound that byteOffset
  // + byteLength could have.
  if (view.byteOffset > size || view.byteLength > size - view.byteOffset)
    return "its bytes reach past the end of its buffer";
  const bool attributes = view.mode == "ATTRIBUTES";
  const bool indices = view.mode == "TRIANGLES" || view.mode == "INDICES";
  if (!attributes && !indices) return "its mode is none of ATTRIBUTES, TRIANGLES and INDICES";
  if (attributes && (view.byteStride == 0 || view.byteStride > 256 || view.byteStride % 4 != 0)) {
    return "its byte stride is not a multiple of 4 from 4 to 256";
  }
  if (indices && view.byteStride != 2 && view.byteStride != 4) return "its byte stride is not 2 or 4";
  if (view.mode == "TRIANGLES" && view.count % 3 != 0) return "its count is not a multiple of 3";
  // The stride is nonzero by now, so the division is defined, and it bounds the product below it,
  // which therefore cannot overflow. With 100 compressed bytes the limit is 128 * 100 + 4096 =
  // 16896, so at stride 12 a count of 1408 passes and 1409 is refused.
  if (view.count > decodedLimit / view.byteStride ||
      view.count * view.byteStride > largestExpansion * view.byteLength + 4096) {
    return "it claims more data than its bytes can hold";
  }
  const bool filterFits =
      view.filter == "NONE" || (view.filter == "EXPONENTIAL" && attributes) ||
      (view.filter == "OCTAHEDRAL" && attributes && (view.byteStride == 4 || view.byteStride == 8)) ||
      (view.filter == "QUATERNION" && attributes && view.byteStride == 8);
  if (!filterFits) return "its filter is unknown or does not fit its mode and stride";
  return "";
}

bool decode(const CompressedView& view, const tinygltf::Model& model, std::vector<unsigned char>& out) {
  out.assign(view.count * view.byteStride, 0);
  const unsigned char* source = model.buffers[view.buffer].data.data() + view.byteOffset;
  int status = 0;
  if (view.mode == "ATTRIBUTES") {
    status = meshopt_decodeVertexBuffer(out.data(), view.count, view.byteStride, source, view.byteLength);
  } else if (view.mode == "TRIANGLES") {
    status = meshopt_decodeIndexBuffer(out.data(), view.count, view.byteStride, source, view.byteLength);
  } else {
    status = meshopt_decodeIndexSequence(out.data(), view.count, view.byteStride, source, view.byteLength);
  }
  if (status != 0) return false;
  // Filters rewrite the decoded elements in place, so they run only once decoding has succeeded.
  // At most one name matches, and NONE leaves the bytes as they are.
  if (view.filter == "OCTAHEDRAL") meshopt_decodeFilterOct(out.data(), view.count, view.byteStride);
  if (view.filter == "QUATERNION") meshopt_decodeFilterQuat(out.data(), view.count, view.byteStride);
  if (view.filter == "EXPONENTIAL") meshopt_decodeFilterExp(out.data(), view.count, view.byteStride);
  return true;
}

}  // namespace

bool decodeMeshoptViews(tinygltf::Model& model, std::string& error) {
  size_t decodedTotal = 0;
  for (size_t v = 0; v < model.bufferViews.size(); ++v) {
    tinygltf::BufferView& bufferView = model.bufferViews[v];
    const auto found = bufferView.extensions.find(extensionName);
    if (found == bufferView.extensions.end()) continue;
    const std::string name = "buffer view " + std::to_string(v) + " (meshopt-compressed)";
    CompressedView view;
    if (!readExtension(found->second, view)) {
      error = name + ": its compression fields are missing or not whole numbers";
      return false;
    }
    const std::string wrong = fault(view, model);
    if (!wrong.empty()) {
      error = name + ": " + wrong;
      return false;
    }
    // Summed before decode allocates its output. Each term is at most decodedLimit and the total
    // is tested every time, so the sum cannot wrap.
    decodedTotal += view.count * view.byteStride;
    if (decodedTotal > decodedLimit) {
      error = name + ": the compressed views decode to more than " + std::to_string(decodedLimit) + " bytes in all";
      return false;
    }
    tinygltf::Buffer decoded;
    if (!decode(view, model, decoded.data)) {
      error = name + ": its bytes are not valid meshopt-compressed data";
      return false;
    }
    // The size before push_back is the index the decoded buffer is about to get, so this must come
    // first.
    bufferView.buffer = static_cast<int>(model.buffers.size());
    bufferView.byteOffset = 0;
    bufferView.byteLength = decoded.data.size();
    model.buffers.push_back(std::move(decoded));
  }
  return true;
}
