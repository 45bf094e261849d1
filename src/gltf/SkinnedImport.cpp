#include "gltf/SkinnedImport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "gltf/HeaviestWeightedBone.h"
#include "gltf/TexturePacking.h"
#include "model/BoneRoles.h"
#include "model/MeshPart.h"

namespace {

constexpr int hipBone = boneWithRole(BoneRole::Hip);
constexpr float colorUnit = 1.0f / 255.0f;
constexpr float translucentAlpha = 0.5f;

// One vertex of the mesh as drawn: position, colour, texture coordinates, bones and weights.
struct SkinVertex {
  std::array<float, 3> position{};
  std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 2> texCoord{};
  std::array<uint8_t, skinInfluences> bones{};
  std::array<float, skinInfluences> weights{};

  bool operator==(const SkinVertex& other) const {
    return position == other.position && color == other.color && texCoord == other.texCoord && bones == other.bones &&
           weights == other.weights;
  }
};

struct SkinVertexHash {
  size_t operator()(const SkinVertex& v) const {
    // FNV-1a over the fields' bytes; equal vertices have equal bytes (no padding between floats).
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, size_t size) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(v.position.data(), sizeof v.position);
    mix(v.color.data(), sizeof v.color);
    mix(v.texCoord.data(), sizeof v.texCoord);
    mix(v.bones.data(), sizeof v.bones);
    mix(v.weights.data(), sizeof v.weights);
    return static_cast<size_t>(hash);
  }
};

// The corner's weights gathered per bone (at most four, as it names at most four joints),
// renormalised; the hip alone when none is usable. Weights that are not positive finite
// numbers and joints outside the scene count for nothing.
void cornerBones(const ImportCorner& corner, const std::vector<int>& boneOfJoint, SkinVertex& vertex) {
  std::array<double, skinInfluences> weight{};
  size_t used = 0;
  for (const JointWeight& entry : corner.weights) {
    if (entry.joint < 0 || static_cast<size_t>(entry.joint) >= boneOfJoint.size()) continue;
    if (!(entry.weight > 0.0) || !std::isfinite(entry.weight)) continue;
    const int bone = boneOfJoint[static_cast<size_t>(entry.joint)];
    if (bone < 0 || bone > std::numeric_limits<uint8_t>::max()) continue;
    size_t slot = 0;
    while (slot < used && vertex.bones[slot] != bone) ++slot;
    if (slot == used) vertex.bones[used++] = static_cast<uint8_t>(bone);
    weight[slot] += entry.weight;
  }
  const double total = std::accumulate(weight.begin(), weight.end(), 0.0);
  if (used == 0 || !(total > 0.0) || !std::isfinite(total)) {
    vertex.bones = {static_cast<uint8_t>(hipBone), 0, 0, 0};
    vertex.weights = {1.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  // The last weight takes what rounding leaves, so that they sum to 1 in single precision.
  float sum = 0.0f;
  for (size_t k = 0; k + 1 < used; ++k) {
    vertex.weights[k] = static_cast<float>(weight[k] / total);
    sum += vertex.weights[k];
  }
  vertex.weights[used - 1] = std::max(0.0f, 1.0f - sum);
}

SkinnedKind kindOf(const PartTriangle& look) {
  if (look.code == texturedTriangleCode) return SkinnedKind::Textured;
  return look.code == translucentTriangleCode ? SkinnedKind::Translucent : SkinnedKind::Opaque;
}

// The bone that carries most of the triangle's weight, its corners summed; ties to the lower bone.
int heaviestBone(const std::array<SkinVertex, 3>& corners) {
  std::array<std::pair<int, double>, 3 * skinInfluences> weights{};
  size_t count = 0;
  for (const SkinVertex& corner : corners) {
    for (size_t k = 0; k < skinInfluences; ++k) weights[count++] = {corner.bones[k], corner.weights[k]};
  }
  return heaviestWeightedBone(weights, count, 0);
}

// A triangle of the mesh before it is sorted into its run.
struct SortedTriangle {
  SkinnedKind kind = SkinnedKind::Opaque;
  int texture = 0;
  int bone = 0;
  std::array<uint32_t, 3> vertices{};
};

// The skin's textures, one per image, tint and cut-out that textured triangles use, as the
// archive's texture packing shows them.
struct SkinTextures {
  std::vector<SkinTexture> textures;
  std::map<std::tuple<int, float, float, float, bool, float>, int> indexOf;

  // The index of the texture a triangle of that material shows; -1 for a material with no image.
  int of(const ImportScene& scene, int material) {
    if (material < 0 || static_cast<size_t>(material) >= scene.materials.size()) return -1;
    const ImportMaterial& m = scene.materials[static_cast<size_t>(material)];
    if (m.image < 0 || static_cast<size_t>(m.image) >= scene.images.size()) return -1;
    const TextureSource source = textureSourceOf(scene, m);
    SkinTexture texture{m.image,
                        {static_cast<float>(source.tint[0]), static_cast<float>(source.tint[1]),
                         static_cast<float>(source.tint[2])},
                        source.cutOut,
                        static_cast<float>(std::clamp(source.cutoff, 0.0, 1.0))};
    for (float& channel : texture.tint) channel = std::isfinite(channel) ? std::max(channel, 0.0f) : 1.0f;
    const auto key =
        std::tuple(texture.image, texture.tint[0], texture.tint[1], texture.tint[2], texture.cutOut, texture.cutoff);
    const auto [found, added] = indexOf.emplace(key, static_cast<int>(textures.size()));
    if (added) textures.push_back(texture);
    return found->second;
  }
};

// A corner's coordinates across its material's image; a coordinate that is not a finite number
// is 0.
std::array<float, 2> imageCoordinates(const ImportCorner& corner) {
  std::array<float, 2> st{};
  for (size_t axis = 0; axis < 2; ++axis) {
    const auto value = static_cast<float>(corner.uv[axis]);
    st[axis] = std::isfinite(value) ? value : 0.0f;
  }
  return st;
}

}  // namespace

SkinnedMesh skinnedMeshOf(ImportPlacement placement) {
  SkinnedMesh mesh;
  const std::vector<ImportTriangle>& triangles = placement.scene.triangles;
  const size_t count = std::min(triangles.size(), placement.looks.size());
  SkinTextures textures;
  std::unordered_map<SkinVertex, uint32_t, SkinVertexHash> indexOf;
  std::vector<SkinVertex> vertices;
  // The file's normals summed per vertex (corners that differ only in their normal are one vertex).
  std::vector<Vector3> normalSums;
  bool everyNormalGiven = true;
  std::vector<SortedTriangle> sorted(count);
  for (size_t t = 0; t < count; ++t) {
    const PartTriangle& look = placement.looks[t];
    SortedTriangle& triangle = sorted[t];
    triangle.kind = kindOf(look);
    triangle.texture = triangle.kind == SkinnedKind::Textured ? textures.of(placement.scene, triangles[t].material) : 0;
    std::array<SkinVertex, 3> corners;
    for (size_t k = 0; k < 3; ++k) {
      const ImportCorner& source = triangles[t].corners[k];
      SkinVertex& v = corners[k];
      const Vector3 at = placement.turn.rotate(source.position - placement.origin) * placement.scale;
      v.position = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)};
      if (triangle.kind == SkinnedKind::Textured) {
        v.texCoord = imageCoordinates(source);
      } else {
        for (size_t c = 0; c < 3; ++c) v.color[c] = look.colors[k][c] * colorUnit;
        if (triangle.kind == SkinnedKind::Translucent) v.color[3] = translucentAlpha;
      }
      cornerBones(source, placement.boneOfJoint, v);
      const auto [found, added] = indexOf.emplace(v, static_cast<uint32_t>(vertices.size()));
      if (added) {
        vertices.push_back(v);
        normalSums.emplace_back();
      }
      triangle.vertices[k] = found->second;
      everyNormalGiven = everyNormalGiven && source.normal.length() > 0.5;
      normalSums[found->second] = normalSums[found->second] + placement.turn.rotate(source.normal);
    }
    triangle.bone = heaviestBone(corners);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const SortedTriangle& a, const SortedTriangle& b) {
    return std::tuple(a.kind, a.texture, a.bone) < std::tuple(b.kind, b.texture, b.bone);
  });
  for (const SortedTriangle& triangle : sorted) {
    const auto first = static_cast<uint32_t>(mesh.indices.size());
    if (mesh.ranges.empty() || mesh.ranges.back().kind != triangle.kind ||
        mesh.ranges.back().texture != triangle.texture || mesh.ranges.back().bone != triangle.bone) {
      mesh.ranges.push_back(
          {triangle.kind, triangle.texture, triangle.bone, first, 0, triangle.vertices[0], triangle.vertices[0]});
    }
    mesh.indices.insert(mesh.indices.end(), triangle.vertices.begin(), triangle.vertices.end());
    SkinnedRange& range = mesh.ranges.back();
    range.count += 3;
    for (const uint32_t v : triangle.vertices) {
      range.lowest = std::min(range.lowest, v);
      range.highest = std::max(range.highest, v);
    }
  }
  for (const SkinVertex& v : vertices) {
    mesh.positions.insert(mesh.positions.end(), v.position.begin(), v.position.end());
    mesh.colors.insert(mesh.colors.end(), v.color.begin(), v.color.end());
    mesh.texCoords.insert(mesh.texCoords.end(), v.texCoord.begin(), v.texCoord.end());
    mesh.bones.push_back(v.bones);
    mesh.weights.push_back(v.weights);
  }
  for (const Vector3& sum : normalSums) {
    if (!everyNormalGiven) break;
    const Vector3 n = sum.length() > 1e-12 ? sum.normalized() : Vector3{0.0, 0.0, -1.0};
    mesh.normals.insert(mesh.normals.end(),
                        {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
  }
  mesh.textures = std::move(textures.textures);
  mesh.images = std::move(placement.scene.images);
  return mesh;
}

bool openGltfCharacter(const std::string& path, const ImportOptions& options, std::vector<uint8_t>& archive,
                       SkinnedMesh& skin, ImportReport& report, std::string& error) {
  ImportPlacement placement;
  if (!importGltfSkeleton(path, options, archive, report, error, placement)) return false;
  skin = skinnedMeshOf(std::move(placement));
  return true;
}
