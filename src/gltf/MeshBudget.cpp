#include "gltf/MeshBudget.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <tuple>

namespace {

constexpr size_t groupLimit = std::numeric_limits<uint16_t>::max();
constexpr size_t reachableOffset = std::numeric_limits<uint16_t>::max();

using Position = std::tuple<int, int, int>;

// How far the careful simplifier may move a part's surface, as a share of the part's size.
// Allowed more, it folds a long limb into one of its ends to reach a small target.
constexpr float carefulError = 0.05f;

int16_t rounded(double value) {
  const double limit = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(std::lround(std::clamp(value, -limit, limit)));
}

Position positionKey(const Vector3& p) { return {rounded(p.x), rounded(p.y), rounded(p.z)}; }

size_t distinctPositions(const std::vector<PartTriangle>& part) {
  std::map<Position, int> positions;
  for (const PartTriangle& t : part) {
    for (const Vector3& corner : t.corners) positions.emplace(positionKey(corner), 0);
  }
  return positions.size();
}

// The bytes of the groups that hold records of the given total size, at most 65535 a group.
size_t groupBytes(size_t records, size_t recordBytes) {
  if (records == 0) return 0;
  return 4 * ((records + groupLimit - 1) / groupLimit) + recordBytes;
}

// One corner with everything that tells it apart: where it is and what it shows.
using CornerKey = std::tuple<int, int, int, int, int, int, int, int>;

CornerKey cornerKey(const PartTriangle& t, size_t k) {
  const auto [x, y, z] = positionKey(t.corners[k]);
  if (t.code == 'x') return {x, y, z, t.code, t.page, t.texels[k][0], t.texels[k][1], 0};
  return {x, y, z, t.code, t.colors[k][0], t.colors[k][1], t.colors[k][2], 0};
}

bool flattened(const PartTriangle& t) {
  const Position a = positionKey(t.corners[0]);
  const Position b = positionKey(t.corners[1]);
  const Position c = positionKey(t.corners[2]);
  return a == b || b == c || a == c;
}

// Two opaque triangles a-b-c and c-b-d that one quad record a-b-c-d draws as the same strip.
struct QuadPair {
  size_t first = 0;
  size_t second = 0;
  std::array<std::pair<size_t, size_t>, 4> corners;  // triangle and corner of a, b, c and d
};

// Pairs opaque triangles that share an edge, run the other way, with the same colours at
// both its ends; each triangle pairs with the latest earlier one it can, so the triangle
// pairs of a strip written in order become its quads again.
std::vector<QuadPair> quadPairs(const std::vector<PartTriangle>& part) {
  using Edge = std::pair<CornerKey, CornerKey>;
  std::map<Edge, std::vector<std::pair<size_t, size_t>>> open;  // edge -> triangles and the corner it starts at
  std::vector<bool> paired(part.size(), false);
  std::vector<QuadPair> pairs;
  for (size_t t = 0; t < part.size(); ++t) {
    if (part[t].code != opaqueTriangleCode || flattened(part[t])) continue;
    for (size_t i = 0; i < 3 && !paired[t]; ++i) {
      const auto found = open.find({cornerKey(part[t], (i + 1) % 3), cornerKey(part[t], i)});
      if (found == open.end()) continue;
      for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        const auto [u, j] = *it;
        if (paired[u]) continue;
        paired[u] = paired[t] = true;
        pairs.push_back({u, t, {{{u, (j + 2) % 3}, {u, j}, {u, (j + 1) % 3}, {t, (i + 2) % 3}}}});
        break;
      }
    }
    if (paired[t]) continue;
    for (size_t i = 0; i < 3; ++i) open[{cornerKey(part[t], i), cornerKey(part[t], (i + 1) % 3)}].emplace_back(t, i);
  }
  return pairs;
}

// Simplifies one part to about target triangles, keeping its corners' colours and texels.
void simplify(std::vector<PartTriangle>& part, size_t target) {
  std::map<CornerKey, unsigned> indexOf;
  std::vector<std::pair<size_t, size_t>> source;  // triangle and corner of each vertex
  std::vector<float> positions;
  std::vector<unsigned> indices;
  for (size_t t = 0; t < part.size(); ++t) {
    for (size_t k = 0; k < 3; ++k) {
      const auto [it, added] = indexOf.emplace(cornerKey(part[t], k), static_cast<unsigned>(source.size()));
      if (added) {
        source.emplace_back(t, k);
        const Vector3& p = part[t].corners[k];
        positions.insert(positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
      }
      indices.push_back(it->second);
    }
  }
  std::vector<unsigned> result(indices.size());
  size_t count = meshopt_simplify(result.data(), indices.data(), indices.size(), positions.data(), source.size(),
                                  3 * sizeof(float), 3 * target, carefulError, 0, nullptr);
  if (count > 3 * target) {
    // What the careful simplifier cannot take within its bound (corners that share no vertex,
    // or a shape too detailed for the target) is clustered, which keeps the part's extent.
    const std::vector<unsigned> careful(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(count));
    count = meshopt_simplifySloppy(result.data(), careful.data(), careful.size(), positions.data(), source.size(),
                                   3 * sizeof(float), 3 * target, 1.0f, nullptr);
  }
  if (count >= indices.size()) {
    result = indices;
    count = 3 * target;
  }
  std::vector<PartTriangle> simpler;
  for (size_t i = 0; i + 2 < count; i += 3) {
    const auto [firstTriangle, firstCorner] = source[result[i]];
    PartTriangle t = part[firstTriangle];
    for (size_t k = 0; k < 3; ++k) {
      const auto [from, corner] = source[result[i + k]];
      t.corners[k] = part[from].corners[corner];
      // A corner shows its own colour or texel when it comes from a triangle of the same kind.
      const bool sameKind = part[from].code == t.code && part[from].page == t.page;
      t.colors[k] = part[sameKind ? from : firstTriangle].colors[sameKind ? corner : firstCorner];
      t.texels[k] = part[sameKind ? from : firstTriangle].texels[sameKind ? corner : firstCorner];
    }
    simpler.push_back(t);
  }
  part = std::move(simpler);
}

size_t triangleCount(const BoneParts& parts) {
  size_t count = 0;
  for (const std::vector<PartTriangle>& part : parts) count += part.size();
  return count;
}

// The size that parts larger than it are cut to so that together they lose excess bytes:
// the largest parts shrink first and end up the same size, none vanishes while others stay.
double levelFor(std::vector<size_t> sizes, size_t excess) {
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  double above = 0.0;  // bytes of the parts larger than the level
  for (size_t k = 0; k < sizes.size(); ++k) {
    above += static_cast<double>(sizes[k]);
    const double next = k + 1 < sizes.size() ? static_cast<double>(sizes[k + 1]) : 0.0;
    const double level = (above - static_cast<double>(excess)) / static_cast<double>(k + 1);
    if (level >= next) return std::max(level, 0.0);
  }
  return 0.0;
}

}  // namespace

size_t partBytes(const std::vector<PartTriangle>& part) {
  const auto textured =
      static_cast<size_t>(std::count_if(part.begin(), part.end(), [](const PartTriangle& t) { return t.code == 'x'; }));
  const size_t quads = quadPairs(part).size();
  const size_t coloured = part.size() - textured - quads;  // records: each quad takes two triangles
  return 4 + 8 * distinctPositions(part) + groupBytes(coloured, 20 * coloured + 4 * quads) +
         groupBytes(textured, 16 * textured);
}

size_t fitMeshBudget(BoneParts& parts) {
  std::vector<size_t> bytes(parts.size(), 0);
  for (size_t b = 0; b < parts.size(); ++b) {
    // Measured again after each pass: the triangles kept may share fewer corners than assumed.
    for (size_t corners = distinctPositions(parts[b]); corners > maxPartVertices;
         corners = distinctPositions(parts[b])) {
      const double ratio = 0.9 * maxPartVertices / static_cast<double>(corners);
      simplify(parts[b], static_cast<size_t>(static_cast<double>(parts[b].size()) * ratio));
    }
    bytes[b] = parts[b].empty() ? 0 : partBytes(parts[b]);
  }
  // Each round cuts a part from what it was here, so that the rounds' errors do not add up.
  const BoneParts whole = parts;
  // Bones from 32 on keep their parts in the extra-bone section, which no mesh offset limits.
  const size_t inSkeleton = std::min(parts.size(), static_cast<size_t>(importedBoneCount));
  for (;;) {
    size_t last = 0;
    for (size_t b = 0; b < inSkeleton; ++b) {
      if (!parts[b].empty()) last = b;
    }
    size_t offset = meshPartsStart(parts.size());
    for (size_t b = 0; b < last; ++b) offset += bytes[b];
    if (offset <= reachableOffset) return triangleCount(parts);
    const std::vector<size_t> before(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(last));
    const double level = levelFor(before, offset - reachableOffset);
    for (size_t b = 0; b < last; ++b) {
      if (static_cast<double>(bytes[b]) <= level) continue;
      // At least a tenth goes each time, so parts whose bytes fall slower than their triangles still shrink.
      const double keep = std::min(0.9, level / static_cast<double>(bytes[b]));
      const auto target = static_cast<size_t>(static_cast<double>(parts[b].size()) * keep);
      std::vector<PartTriangle> cut = whole[b];
      simplify(cut, target);
      if (cut.size() >= parts[b].size()) {
        cut = parts[b];
        simplify(cut, target);
      }
      parts[b] = std::move(cut);
      bytes[b] = parts[b].empty() ? 0 : partBytes(parts[b]);
    }
  }
}

void storePart(const std::vector<PartTriangle>& part, BoneDescription& bone, double& largestError) {
  assert(std::all_of(part.begin(), part.end(),
                     [](const PartTriangle& t) { return t.code == '0' || t.code == '2' || t.code == 'x'; }));
  std::map<Position, int16_t> offsetOf;
  bone.vertices.clear();
  const auto offset = [&](const Vector3& corner) {
    const Position key = positionKey(corner);
    const auto [it, added] = offsetOf.emplace(key, static_cast<int16_t>(8 * bone.vertices.size()));
    if (added) {
      const auto [x, y, z] = key;
      bone.vertices.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), 0});
    }
    return it->second;
  };
  std::vector<int> quadOf(part.size(), -1);
  std::vector<bool> inQuad(part.size(), false);
  const std::vector<QuadPair> pairs = quadPairs(part);
  for (size_t q = 0; q < pairs.size(); ++q) {
    quadOf[pairs[q].first] = static_cast<int>(q);
    inQuad[pairs[q].second] = true;
  }
  std::vector<Primitive> coloured;
  std::vector<Primitive> textured;
  for (size_t i = 0; i < part.size(); ++i) {
    const PartTriangle& t = part[i];
    for (const Vector3& corner : t.corners) {
      const auto [x, y, z] = positionKey(corner);
      largestError = std::max(largestError, (Vector3(x, y, z) - corner).length());
    }
    if (inQuad[i] || flattened(t)) continue;
    Primitive primitive;
    primitive.code = t.code;
    primitive.texturePage = t.page;
    if (quadOf[i] >= 0) {
      primitive.code = opaqueQuadCode;
      const QuadPair& pair = pairs[static_cast<size_t>(quadOf[i])];
      for (size_t k = 0; k < 4; ++k) {
        const auto [from, corner] = pair.corners[k];
        primitive.vertexOffsets[k] = offset(part[from].corners[corner]);
        for (size_t c = 0; c < 3; ++c) primitive.colors[k][c] = part[from].colors[corner][c];
      }
    } else {
      for (size_t k = 0; k < 3; ++k) {
        primitive.vertexOffsets[k] = offset(t.corners[k]);
        for (size_t c = 0; c < 3; ++c) primitive.colors[k][c] = t.colors[k][c];
        primitive.texCoords[k][0] = t.texels[k][0];
        primitive.texCoords[k][1] = t.texels[k][1];
      }
    }
    (t.code == 'x' ? textured : coloured).push_back(primitive);
  }
  bone.groups.clear();
  for (std::vector<Primitive>* kind : {&coloured, &textured}) {
    for (size_t start = 0; start < kind->size(); start += groupLimit) {
      const auto first = kind->begin() + static_cast<std::ptrdiff_t>(start);
      bone.groups.emplace_back(first, first + static_cast<std::ptrdiff_t>(std::min(groupLimit, kind->size() - start)));
    }
  }
  bone.hasMesh = !bone.groups.empty();
}
