/*
 * Turns one glTF primitive into triangles of the import scene. readPrimitive reads the positions,
 * has the indices resolved into corner triples, then gets posed vertices, colours and texture
 * coordinates, and joins them per corner. Triangles are added only after all reads have succeeded,
 * so a failing primitive adds none.
 */
#include "gltf/GltfPrimitive.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "gltf/GltfSkinning.h"

namespace {

// A model may hold a million triangles (about 300 MB as read), far more than a character that
// the archive's few thousand triangles stand for needs.
constexpr size_t maxTriangles = size_t{1} << 20;

// The corner indices of the primitive's triangles, from its index accessor or in order.
bool triangleIndices(AccessorSource& source, const tinygltf::Primitive& primitive, size_t vertexCount,
                     std::vector<std::array<size_t, 3>>& triangles, std::string& error) {
  std::vector<size_t> indices;
  if (primitive.indices >= 0) {
    AccessorData data;
    if (!readAccessor(source, primitive.indices, data, error)) return false;
    if (data.components != 1) {
      error = "an index accessor is not scalar";
      return false;
    }
    indices.reserve(data.count);
    // Indices arrive as doubles and are checked before the cast, which is undefined for negative
    // or huge values. Writing the test as !(value >= 0.0) catches NaN as well.
    for (const double value : data.values) {
      if (!(value >= 0.0) || value >= static_cast<double>(vertexCount)) {
        char named[64];
        std::snprintf(named, sizeof named, "%.17g", value);
        error = "an index names vertex " + std::string(named) + " of " + std::to_string(vertexCount);
        return false;
      }
      indices.push_back(static_cast<size_t>(value));
    }
  } else {
    for (size_t i = 0; i < vertexCount; ++i) indices.push_back(i);
  }
  // A triangle that names one vertex twice draws nothing (strips use them to join runs).
  const auto add = [&](size_t a, size_t b, size_t c) {
    if (a != b && b != c && a != c) triangles.push_back({a, b, c});
  };
  // A negative mode means none was given, for which glTF prescribes triangles.
  const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
  if (mode == TINYGLTF_MODE_TRIANGLES) {
    // One or two indices left over at the end are ignored: seven give two triangles.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) add(indices[i], indices[i + 1], indices[i + 2]);
  } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    // Each index from the third on makes a triangle with the two before it. Every second one has
    // its first two corners swapped to keep the winding the same: 0, 1, 2, 3 gives (0, 1, 2) and
    // (2, 1, 3).
    for (size_t i = 0; i + 2 < indices.size(); ++i) {
      if (i % 2 == 0) {
        add(indices[i], indices[i + 1], indices[i + 2]);
      } else {
        add(indices[i + 1], indices[i], indices[i + 2]);
      }
    }
  } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // All triangles share the first index: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
    for (size_t i = 1; i + 1 < indices.size(); ++i) add(indices[0], indices[i], indices[i + 1]);
  }
  // Points and lines end here with no triangles, which is not an error; readPrimitive then skips
  // the primitive.
  return true;
}

// Without a valid material the answer is set 0.
int textureCoordinateSet(const tinygltf::Model& model, int material) {
  if (material < 0 || static_cast<size_t>(material) >= model.materials.size()) return 0;
  return model.materials[static_cast<size_t>(material)].pbrMetallicRoughness.baseColorTexture.texCoord;
}

// The skin weight of the three corners, summed per joint.
std::array<JointWeight, maxTriangleJoints> triangleWeights(const PosedVertices& posed,
                                                           const std::array<size_t, 3>& corners) {
  std::array<JointWeight, maxTriangleJoints> total;
  for (const size_t corner : corners) {
    for (const auto& [joint, weight] : posed.weights[corner]) {
      if (joint < 0) continue;
      // Looks for the joint's entry, taking the first free one (joint below 0) if it comes sooner.
      // Corners weighted 5: 0.6, 7: 0.4 and then 5: 1.0 give 5: 1.6, 7: 0.4. The sums are not
      // normalised, and a joint that finds no entry is left out.
      for (JointWeight& entry : total) {
        if (entry.joint < 0) entry.joint = joint;
        if (entry.joint == joint) {
          entry.weight += weight;
          break;
        }
      }
    }
  }
  return total;
}

}  // namespace

// Returns true without adding anything when the primitive has no positions or no triangles; false
// means the model is refused, with error set.
bool readPrimitive(AccessorSource& source, const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node,
                   const tinygltf::Primitive& primitive, ImportScene& scene, std::string& error) {
  const tinygltf::Model& model = source.model;
  const auto position = primitive.attributes.find("POSITION");
  if (position == primitive.attributes.end()) return true;
  AccessorData positions;
  if (!readAccessor(source, position->second, positions, error)) return false;
  if (positions.components != 3) {
    error = "a POSITION accessor is not of three components";
    return false;
  }
  const size_t count = positions.count;
  std::vector<std::array<size_t, 3>> triangles;
  if (!triangleIndices(source, primitive, count, triangles, error)) return false;
  if (triangles.empty()) return true;
  // The limit is on the whole scene, so triangles from earlier calls count too.
  if (scene.triangles.size() + triangles.size() > maxTriangles) {
    error = "the model has more than " + std::to_string(maxTriangles) + " triangles";
    return false;
  }
  PosedVertices posed;
  AccessorData colors;
  AccessorData uvs;
  const std::string uvName = "TEXCOORD_" + std::to_string(textureCoordinateSet(model, primitive.material));
  // The position count is passed along because colours and texture coordinates are looked up below
  // by the same vertex index. An attribute whose count is 0 is treated as absent.
  if (!poseVertices(source, nodes, jointOfNode, node, primitive, positions, posed, error) ||
      !readOptional(source, primitive, "COLOR_0", count, colors, error) ||
      !readOptional(source, primitive, uvName.c_str(), count, uvs, error)) {
    return false;
  }
  // A material index outside the model's list becomes -1 rather than failing the import.
  const bool materialExists = primitive.material >= 0 &&
                              static_cast<size_t>(primitive.material) < model.materials.size();
  for (const std::array<size_t, 3>& corners : triangles) {
    ImportTriangle triangle;
    triangle.material = materialExists ? primitive.material : -1;
    // The triangle gets the joint sums of its three corners, while each corner below also keeps
    // its own weights.
    triangle.weights = triangleWeights(posed, corners);
    for (size_t k = 0; k < 3; ++k) {
      const size_t v = corners[k];
      ImportCorner& corner = triangle.corners[k];
      corner.position = posed.positions[v];
      corner.normal = posed.normals[v];
      corner.weights = posed.weights[v];
      // A colour with three components leaves the corner's default alpha alone. Values are
      // clamped, so 1.2 becomes 1.0, and one that is not finite becomes 1.0 too.
      for (int c = 0; c < std::min(colors.components, 4) && colors.count > 0; ++c) {
        const double value = colors.at(v, c);
        corner.color[static_cast<size_t>(c)] = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
      }
      // Texture coordinates are passed on unclamped, so they may lie outside 0 .. 1.
      if (uvs.count > 0 && uvs.components >= 2) corner.uv = {uvs.at(v, 0), uvs.at(v, 1)};
    }
    scene.triangles.push_back(triangle);
  }
  return true;
}
