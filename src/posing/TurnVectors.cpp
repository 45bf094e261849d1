// Turns written as vectors: an axis scaled by the angle about it.

#include "posing/TurnVectors.h"

#include <cmath>

Quaternion turnVector(double x, double y, double z) {
  const double angle = std::sqrt(x * x + y * y + z * z);
  if (angle < 1e-12) return identity;
  return Quaternion::axisAngle(Vector3(x, y, z) * (1.0 / angle), angle);
}

Vector3 turnVectorOf(Quaternion q) {
  if (q.w < 0.0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
  const double sine = q.v().length();
  if (sine < 1e-12) return {};
  return q.v() * (2.0 * std::atan2(sine, q.w) / sine);
}
