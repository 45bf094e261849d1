/*
 * Brings quaternions of extreme scale to unit norm without overflow or underflow, and compares two
 * as rotations after passing both through that step.
 */
#include "posing/UnitQuaternion.h"

#include <algorithm>
#include <cmath>

namespace {

// Squares stay within double range at both bounds, 1e-300 and 1e300, whereas 1e-200 squared would
// vanish to zero.
constexpr double smallestOrdinary = 1e-150;
constexpr double largestOrdinary = 1e150;

double largestComponent(const Quaternion& q) {
  return std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z), std::fabs(q.w)});
}

}  // namespace

bool hasOrdinaryScale(const Quaternion& q) {
  if (!q.isFinite()) return false;
  const double largest = largestComponent(q);
  return largest >= smallestOrdinary && largest <= largestOrdinary;
}

Quaternion unitOrIdentity(const Quaternion& q) {
  if (!q.isFinite()) return identity;
  const double largest = largestComponent(q);
  if (largest == 0.0) return identity;
  Quaternion unit = q;
  if (!hasOrdinaryScale(q)) {
    // Dividing by the largest component brings the norm into [1, 2] without overflow.
    unit = {q.x / largest, q.y / largest, q.z / largest, q.w / largest};
  }
  unit.normalize();
  return unit;
}

bool sameRotationWithin(const Quaternion& a, const Quaternion& b, double tolerance) {
  const Quaternion p = unitOrIdentity(a);
  const Quaternion q = unitOrIdentity(b);
  // q and -q are the same rotation, so a negative dot product flips q: (0, 0, 0, 1) matches (0, 0,
  // 0, -1).
  const double sign = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0.0 ? -1.0 : 1.0;
  // The comparison is strict, so a tolerance of zero rejects even identical inputs.
  return std::fabs(p.x - sign * q.x) < tolerance && std::fabs(p.y - sign * q.y) < tolerance &&
         std::fabs(p.z - sign * q.z) < tolerance && std::fabs(p.w - sign * q.w) < tolerance;
}
