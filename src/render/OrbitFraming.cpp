#include "render/OrbitFraming.h"

#include <algorithm>
#include <cmath>

#include "math/Quaternion.h"
#include "render/ModelBounds.h"

namespace {

// The turn the camera gives scene directions at these angles (degrees): about x by pitch after
// about y by yaw, after the flip of y and z that shows the scene's y down the screen.
Quaternion cameraTurn(double yawDegrees, double pitchDegrees) {
  const Quaternion flip{1.0, 0.0, 0.0, 0.0};
  return Quaternion::axisAngle({1.0, 0.0, 0.0}, pitchDegrees * degreesToRadians) *
         Quaternion::axisAngle({0.0, 1.0, 0.0}, yawDegrees * degreesToRadians) * flip;
}

}  // namespace

double framingDistance(const ModelBounds& bounds, double yawDegrees, double pitchDegrees, double aspect,
                       double fieldOfViewDegrees) {
  if (bounds.empty || !(aspect > 0.0) || !std::isfinite(aspect)) return 0.0;
  const Quaternion turn = cameraTurn(yawDegrees, pitchDegrees);
  const Vector3 centre = boundsCentre(bounds);
  const double halfHeight = std::tan(fieldOfViewDegrees * 0.5 * degreesToRadians) * framedHeightShare;
  const double halfWidth = halfHeight * aspect;
  // A corner at (x, y, z) from the centre in eye axes (z toward the eye) projects to
  // y / (distance - z): it stays within the share when distance >= z + |y| / halfHeight.
  double distance = 0.0;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p{(corner & 1) != 0 ? bounds.max.x : bounds.min.x, (corner & 2) != 0 ? bounds.max.y : bounds.min.y,
                    (corner & 4) != 0 ? bounds.max.z : bounds.min.z};
    const Vector3 eye = turn.rotate(p - centre);
    distance = std::max({distance, eye.z + std::fabs(eye.y) / halfHeight, eye.z + std::fabs(eye.x) / halfWidth});
  }
  return distance;
}

double orbitFramingDistance(const ModelBounds& bounds, double yawDegrees, double pitchDegrees, double aspect,
                            double fieldOfViewDegrees) {
  const double seen = framingDistance(bounds, yawDegrees, pitchDegrees, aspect, fieldOfViewDegrees);
  if (!(seen > 0.0)) return seen;
  const Vector3 size = bounds.max - bounds.min;
  // A ball of radius r fills the share of a side whose half share has tangent t from
  // r / sin(atan t) away: the largest extent however the box turns, for the height; the box's
  // width across however the orbit turns it about the vertical, for the width.
  const auto ballDistance = [](double radius, double halfShare) {
    return radius * std::sqrt(1.0 + halfShare * halfShare) / halfShare;
  };
  const double halfHeight = std::tan(fieldOfViewDegrees * 0.5 * degreesToRadians) * framedHeightShare;
  const double anyWay = ballDistance(0.5 * std::max({size.x, size.y, size.z}), halfHeight);
  const double across = ballDistance(0.5 * std::hypot(size.x, size.z), halfHeight * aspect);
  return std::max({seen, anyWay, across});
}
