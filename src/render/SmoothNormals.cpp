// Smooth vertex normals of posed triangles: face normals averaged where corners meet.

#include "render/SmoothNormals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

// A corner position within a group; -0 is taken as 0 so that equal positions hash alike.
struct CornerKey {
  int group = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  CornerKey(int g, const Vector3& p) : group(g), x(p.x + 0.0), y(p.y + 0.0), z(p.z + 0.0) {}
  bool operator==(const CornerKey& other) const {
    return group == other.group && x == other.x && y == other.y && z == other.z;
  }
};

struct CornerKeyHash {
  size_t operator()(const CornerKey& key) const {
    uint64_t hash = 1469598103934665603ull ^ static_cast<uint64_t>(key.group);
    for (const double value : {key.x, key.y, key.z}) {
      uint64_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
      hash ^= hash >> 29;
    }
    return static_cast<size_t>(hash);
  }
};

// Faces that meet at more than this angle (70 degrees) keep an edge between them: a box's
// sides stay flat, and the two faces of a thin double-sided part stay apart.
constexpr double creaseCosine = 0.342;

Vector3 faceNormal(const ShadedTriangle& t) { return (t.corners[1] - t.corners[0]).cross(t.corners[2] - t.corners[0]); }

bool usable(const Vector3& v) {
  const double length = v.length();
  return length > 1e-12 && std::isfinite(length);
}

// Per triangle: its area-weighted face normal, turned outward where its group is inside out.
std::vector<Vector3> orientedFaces(const std::vector<ShadedTriangle>& triangles) {
  size_t groups = 0;
  for (const ShadedTriangle& t : triangles) groups = std::max(groups, static_cast<size_t>(std::max(t.group, 0)) + 1);
  std::vector<Vector3> centre(groups);
  std::vector<double> corners(groups, 0.0);
  for (const ShadedTriangle& t : triangles) {
    const auto g = static_cast<size_t>(std::max(t.group, 0));
    for (const Vector3& c : t.corners) centre[g] = centre[g] + c;
    corners[g] += 3.0;
  }
  for (size_t g = 0; g < groups; ++g) centre[g] = centre[g] * (corners[g] > 0.0 ? 1.0 / corners[g] : 0.0);
  std::vector<double> volume(groups, 0.0);
  std::vector<Vector3> faces(triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    faces[i] = faceNormal(triangles[i]);
    const auto g = static_cast<size_t>(std::max(triangles[i].group, 0));
    volume[g] += (triangles[i].corners[0] - centre[g]).dot(faces[i]);
  }
  for (size_t i = 0; i < triangles.size(); ++i) {
    const auto g = static_cast<size_t>(std::max(triangles[i].group, 0));
    if (triangles[i].orientByVolume && volume[g] < 0.0) faces[i] = faces[i] * -1.0;
  }
  return faces;
}

}  // namespace

void smoothNormals(const std::vector<ShadedTriangle>& triangles, std::vector<Vector3>& normals) {
  const std::vector<Vector3> faces = orientedFaces(triangles);
  // The corners grouped by position: runOf numbers each position, and members lists the
  // triangles at each in turn, runStart[r] to runStart[r + 1].
  std::unordered_map<CornerKey, uint32_t, CornerKeyHash> runOf;
  runOf.reserve(triangles.size() * 3);
  std::vector<uint32_t> cornerRun(triangles.size() * 3);
  std::vector<uint32_t> runStart;
  for (size_t i = 0; i < triangles.size(); ++i) {
    for (size_t k = 0; k < 3; ++k) {
      const auto [found, added] = runOf.try_emplace(CornerKey(triangles[i].group, triangles[i].corners[k]),
                                                    static_cast<uint32_t>(runStart.size()));
      if (added) runStart.push_back(0);
      cornerRun[i * 3 + k] = found->second;
      ++runStart[found->second];
    }
  }
  uint32_t total = 0;
  for (uint32_t& start : runStart) total += std::exchange(start, total);
  runStart.push_back(total);
  std::vector<uint32_t> members(total);
  std::vector<uint32_t> filled(runStart.begin(), runStart.end() - 1);
  for (size_t c = 0; c < cornerRun.size(); ++c) members[filled[cornerRun[c]]++] = static_cast<uint32_t>(c / 3);
  normals.resize(triangles.size() * 3);
  for (size_t i = 0; i < triangles.size(); ++i) {
    const ShadedTriangle& t = triangles[i];
    const Vector3 face = usable(faces[i]) ? faces[i].normalized() : Vector3{0.0, 0.0, 1.0};
    // The face turns away from the eye: the eye sees its back, which shows the other way.
    const double side = face.dot(t.corners[0]) > 0.0 ? -1.0 : 1.0;
    for (size_t k = 0; k < 3; ++k) {
      Vector3 n = t.given[k];
      if (!usable(n)) {
        // The faces at the corner that turn less than the crease angle from this one.
        n = Vector3{};
        const uint32_t run = cornerRun[i * 3 + k];
        for (uint32_t m = runStart[run]; m < runStart[run + 1]; ++m) {
          const Vector3& other = faces[members[m]];
          if (other.dot(face) >= creaseCosine * other.length()) n = n + other;
        }
      }
      n = usable(n) ? n.normalized() : face;
      normals[i * 3 + k] = n * side;
    }
  }
}
