#include "posing/EulerAngles.h"

#include <cmath>

#include "posing/UnitQuaternion.h"

namespace {

constexpr double radiansToDegrees = 57.29577951308232;

// Below this cosine of the pitch heading and roll can no longer be told apart in double
// precision: the matrix entries they are read from are rounding noise.
constexpr double gimbalLockCosine = 1e-12;

}  // namespace

Quaternion quaternionFromAngles(const EulerAngles& angles) {
  Quaternion q = identity;
  q.rotateY(angles.heading * degreesToRadians);
  q.rotateX(angles.pitch * degreesToRadians);
  q.rotateZ(angles.roll * degreesToRadians);
  return unitOrIdentity(q);
}

EulerAngles anglesFromQuaternion(const Quaternion& q) {
  // R = Ry(h) Rx(p) Rz(r) has, by row and column: r12 = -sin p, r02 = sin h cos p,
  // r22 = cos h cos p, r10 = cos p sin r, r11 = cos p cos r.
  const Quaternion u = unitOrIdentity(q);
  const double r02 = 2.0 * (u.x * u.z + u.w * u.y);
  const double r22 = 1.0 - 2.0 * (u.x * u.x + u.y * u.y);
  const double r10 = 2.0 * (u.x * u.y + u.w * u.z);
  const double r11 = 1.0 - 2.0 * (u.x * u.x + u.z * u.z);
  const double r12 = 2.0 * (u.y * u.z - u.w * u.x);
  const double cosPitch = std::hypot(r10, r11);
  EulerAngles angles;
  angles.pitch = std::atan2(-r12, cosPitch) * radiansToDegrees;
  if (cosPitch > gimbalLockCosine) {
    angles.heading = std::atan2(r02, r22) * radiansToDegrees;
    angles.roll = std::atan2(r10, r11) * radiansToDegrees;
  } else {
    // With roll 0: r00 = cos h and r20 = -sin h.
    const double r00 = 1.0 - 2.0 * (u.y * u.y + u.z * u.z);
    const double r20 = 2.0 * (u.x * u.z - u.w * u.y);
    angles.heading = std::atan2(-r20, r00) * radiansToDegrees;
  }
  // Adding zero turns a negative zero, which would show as "-0.00", into zero.
  angles.heading += 0.0;
  angles.pitch += 0.0;
  angles.roll += 0.0;
  return angles;
}
