#pragma once

#include <functional>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"

// Parametric surfaces in a bone's frame, from which the sample character's mesh parts are cut.

// The point of a surface at (u, v), both usually in 0 .. 1. The outer side is the one that
// dP/du × dP/dv points to.
using Surface = std::function<Vector3(double u, double v)>;

// The outward unit normal at (u, v). At a pole, where the u direction vanishes, it is the mean
// of the normals just beside it, the same for every u, so lifted poles stay closed.
Vector3 surfaceNormal(const Surface& surface, double u, double v);

// One cross-section of a tube: a ring of half-width rx along x and ry along y around (cx, cy)
// at height z.
struct Ring {
  double z = 0.0;
  double rx = 0.0;
  double ry = 0.0;
  double cx = 0.0;
  double cy = 0.0;
};

// A tube along +z through rings of non-decreasing z: u goes once around, starting on the -y
// side and passing +x at u = 0.25; v runs from the first ring (0) to the last (1), linearly by
// ring index. Roundness 2 gives ellipses, larger values squarer sections. A ring of zero size
// closes the tube.
struct Tube {
  std::vector<Ring> rings;
  double roundness = 2.0;

  // The point at (u, v).
  Vector3 at(double u, double v) const;
  // The v at which the tube reaches height z (clamped to the first and last ring).
  double vAtHeight(double z) const;
  // The tube as a Surface.
  Surface surface() const;
};

// Rings of an ellipsoid centred at height centreZ with half-axes rx, ry, rz, closed at both
// poles, spaced evenly in angle.
std::vector<Ring> ellipsoidRings(double centreZ, double rx, double ry, double rz, int count);

// The surface moved outwards along its normal by distance.
Surface lifted(Surface surface, double distance);
// The surface turned by rotation, then moved by offset.
Surface placed(Surface surface, Quaternion rotation, Vector3 offset);
// An elliptical disc lying on the surface, centred at (uc, vc) with parameter radii ru, rv:
// u goes around the disc, v from its centre (0) to its rim (1).
Surface discOn(Surface surface, double uc, double vc, double ru, double rv);
// The flat parallelogram corner + u·edgeU + v·edgeV.
Surface flatPanel(Vector3 corner, Vector3 edgeU, Vector3 edgeV);
