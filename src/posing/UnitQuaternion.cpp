/*
 * Brings quaternions to unit norm, rescaling first when squaring their components could overflow
 * or underflow a double.
 */
#include "posing/UnitQuaternion.h"

#include <algorithm>
#include <cmath>

namespace {

// The squares of these bounds, 1e-300 and 1e300, and a sum of four such squares stay within
// double's normal range.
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
  // Must come before the division below: zero also fails hasOrdinaryScale and would give 0/0.
  if (largest == 0.0) return identity;
  Quaternion unit = q;
  if (!hasOrdinaryScale(q)) {
    // Dividing by the largest component brings the norm into [1, 2] without overflow.
    unit = {q.x / largest, q.y / largest, q.z / largest, q.w / largest};
  }
  unit.normalize();
  return unit;
}
