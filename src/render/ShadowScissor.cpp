// The part of the window one jittered shadow can reach, so that a soft-shadow pass touches
// only those pixels.

#include "render/ShadowScissor.h"

#include <algorithm>
#include <cmath>

#include "model/Model.h"
#include "model/BoneFrames.h"
#include "render/SkinnedDrawing.h"

namespace {

// The smallest clip w still taken as in front of the eye.
constexpr double smallestW = 1e-9;

// The box is measured in the mesh part's own axes and only its corners are transformed, so it
// turns with the bone. The bits of corner choose low or high per axis: 5 (binary 101) takes high
// x, low y and high z.
void addBoxCorners(const Bone& bone, const Matrix4& meshFrame, std::vector<Vector3>& corners) {
  if (bone.vertices.empty()) return;
  int low[3] = {bone.vertices[0].x, bone.vertices[0].y, bone.vertices[0].z};
  int high[3] = {low[0], low[1], low[2]};
  for (const MeshVertex& vertex : bone.vertices) {
    const int v[3] = {vertex.x, vertex.y, vertex.z};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], v[axis]);
      high[axis] = std::max(high[axis], v[axis]);
    }
  }
  for (int corner = 0; corner < 8; ++corner) {
    const Vector4 p = transformPoint(meshFrame, (corner & 1) != 0 ? high[0] : low[0],
                                     (corner & 2) != 0 ? high[1] : low[1], (corner & 4) != 0 ? high[2] : low[2]);
    corners.emplace_back(p.x, p.y, p.z);
  }
}

}  // namespace

void collectMeshCorners(const std::vector<Model>& models, std::vector<Vector3>& corners) {
  corners.clear();
  for (const Model& model : models) {
    visitBoneFrames(model,
                    [&](const Bone& bone, const Matrix4& meshFrame) { addBoxCorners(bone, meshFrame, corners); });
    // Appends to what the bones gave, so corners is cleared once, before the loop over the models.
    addSkinnedCorners(model, corners);
  }
}

// Bounding the projected points is enough for everything between them: while every w is positive,
// the projection of a convex shape stays within the hull of its projected corners.
WindowRect coveredRect(const std::vector<Vector3>& points, const Matrix4& clipFromScene, const int viewport[4]) {
  const WindowRect whole{viewport[0], viewport[1], viewport[2], viewport[3]};
  if (points.empty()) return {viewport[0], viewport[1], 0, 0};
  double left = INFINITY;
  double right = -INFINITY;
  double bottom = INFINITY;
  double top = -INFINITY;
  for (const Vector3& point : points) {
    const Vector4 clip = transformPoint(clipFromScene, point.x, point.y, point.z);
    // Written as a negated comparison so that a NaN w also fails. Dividing by a w of zero or less
    // would mirror or blow up the point and give bounds that are too small.
    if (!(clip.w > smallestW) || !std::isfinite(clip.x) || !std::isfinite(clip.y) || !std::isfinite(clip.w)) {
      return whole;
    }
    // From -1..1 to window pixels: 0.25 in a viewport at 0, 800 wide, gives 500.
    const double x = viewport[0] + (clip.x / clip.w + 1.0) * 0.5 * viewport[2];
    const double y = viewport[1] + (clip.y / clip.w + 1.0) * 0.5 * viewport[3];
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
  // Clamped in double first, so that points far outside the window cannot overflow an int.
  const auto clamped = [](double value, int low, int size) {
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(low) + size));
  };
  // A left of 100.4 gives 99 and a right of 200.2 gives 202, a width of 103. Bounds wholly beyond
  // one side clamp to the same edge, so the width is 0 and not negative.
  const int x0 = clamped(std::floor(left) - 1.0, viewport[0], viewport[2]);
  const int x1 = clamped(std::ceil(right) + 1.0, viewport[0], viewport[2]);
  const int y0 = clamped(std::floor(bottom) - 1.0, viewport[1], viewport[3]);
  const int y1 = clamped(std::ceil(top) + 1.0, viewport[1], viewport[3]);
  return {x0, y0, x1 - x0, y1 - y0};
}
