#include "motion/Slerp.h"

#include <cassert>
#include <cmath>

Quaternion slerpShortest(const Quaternion& a, const Quaternion& b, double t) {
  assert(t >= 0.0 && t <= 1.0);
  assert(isUnitNormSquared(a.normSquared()) && isUnitNormSquared(b.normSquared()));
  double cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are one rotation: take the sign of b that lies within a quarter turn of a.
  const double sign = cosine < 0.0 ? -1.0 : 1.0;
  cosine *= sign;
  double fromA = 1.0 - t;
  double fromB = t;
  if (cosine < 0.9999) {
    const double angle = std::acos(cosine);
    const double sine = std::sin(angle);
    fromA = std::sin((1.0 - t) * angle) / sine;
    fromB = std::sin(t * angle) / sine;
  }
  fromB *= sign;
  Quaternion q(fromA * a.x + fromB * b.x, fromA * a.y + fromB * b.y, fromA * a.z + fromB * b.z,
               fromA * a.w + fromB * b.w);
  q.normalize();
  return q;
}
