#pragma once

#include <vector>

#include "math/Matrix4.h"
#include "math/Vector3.h"

struct Model;

// A rectangle of window pixels: lower left corner, width and height.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const WindowRect&) const = default;
};

// Replaces corners with the scene-space corners of the bounding box of every bone's mesh part
// of every model, as posed now: eight per bone with vertices, and eight for a skinned mesh.
void collectMeshCorners(const std::vector<Model>& models, std::vector<Vector3>& corners);

// The window rectangle that geometry spanned by points can cover when clipFromScene takes them
// to clip coordinates: their window bounds rounded outwards with a pixel to spare, clamped to
// viewport (x, y, width, height). The whole viewport when a point lies at or behind the eye or
// is not finite; empty when there are no points.
WindowRect coveredRect(const std::vector<Vector3>& points, const Matrix4& clipFromScene, const int viewport[4]);
