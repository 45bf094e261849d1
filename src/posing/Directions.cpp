#include "posing/Directions.h"

#include <algorithm>
#include <cmath>

namespace {

// Directions shorter than this (relative to their largest component) are rounding, not
// directions.
constexpr double parallelSine = 1e-12;

}  // namespace

Vector3 unitOr(const Vector3& v, const Vector3& fallback) {
  const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (!(largest > 0.0) || !std::isfinite(largest)) return fallback;
  const Vector3 scaled = v * (1.0 / largest);
  return scaled * (1.0 / scaled.length());
}

Vector3 anyPerpendicular(const Vector3& v) {
  // Crossing with the axis v is least aligned with never gives a short vector.
  const Vector3 axis = std::fabs(v.x) <= std::fabs(v.y) && std::fabs(v.x) <= std::fabs(v.z) ? Vector3(1.0, 0.0, 0.0)
                       : std::fabs(v.y) <= std::fabs(v.z)                                   ? Vector3(0.0, 1.0, 0.0)
                                                                                            : Vector3(0.0, 0.0, 1.0);
  return unitOr(v.cross(axis), {1.0, 0.0, 0.0});
}

Quaternion turnBetween(const Vector3& from, const Vector3& to) {
  const double c = from.dot(to);
  const Vector3 axis = from.cross(to);
  if (!std::isfinite(c) || !std::isfinite(axis.x + axis.y + axis.z)) return identity;
  if (c < 0.0 && axis.length() < parallelSine) return {anyPerpendicular(from), 0.0};
  // (from x to, 1 + from . to) normalised is the half-angle form of the turn.
  Quaternion q{axis, 1.0 + c};
  const double norm = std::sqrt(q.normSquared());
  if (!(norm > 0.0)) return identity;
  return {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
}

Quaternion frameTurn(const Vector3& fromDirection, const Vector3& fromNormal, const Vector3& toDirection,
                     const Vector3& toNormal) {
  const Quaternion swing = turnBetween(fromDirection, toDirection);
  const Vector3 turnedNormal = swing.rotate(fromNormal);
  // What is left is a turn about toDirection taking the turned normal onto toNormal.
  const double angle = std::atan2(turnedNormal.cross(toNormal).dot(toDirection), turnedNormal.dot(toNormal));
  return Quaternion::axisAngle(toDirection, angle) * swing;
}

double twistAngle(const Quaternion& q, const Vector3& axis) {
  const double along = q.v().dot(axis);
  if (!std::isfinite(along) || !std::isfinite(q.w) || (along == 0.0 && q.w == 0.0)) return 0.0;
  return wrapAngle(2.0 * std::atan2(along, q.w));
}

double wrapAngle(double angle) {
  if (angle > M_PI) angle -= 2.0 * M_PI;
  if (angle <= -M_PI) angle += 2.0 * M_PI;
  return angle;
}
