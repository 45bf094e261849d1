/*
 * Builds, composes and inverts affine transforms, and turns linear parts or direction pairs into
 * unit quaternions. rotationOf makes the axes orthonormal before it hands them to
 * quaternionFromAxes, whose formulas hold only for such axes. Unit and orthogonal inputs are
 * checked by asserts alone, while degenerate values fall back to the identity.
 */
#include "gltf/Affine.h"

#include <cassert>
#include <cmath>

Affine Affine::operator*(const Affine& other) const {
  Affine result;
  // The columns are directions, so this transform's translation must not touch them; only other's
  // translation is mapped as a point.
  for (size_t i = 0; i < 3; ++i) result.columns[i] = direction(other.columns[i]);
  result.translation = point(other.translation);
  return result;
}

Vector3 Affine::point(const Vector3& p) const { return direction(p) + translation; }

Vector3 Affine::direction(const Vector3& d) const { return columns[0] * d.x + columns[1] * d.y + columns[2] * d.z; }

Affine affineFromMatrix(const std::array<double, 16>& m) {
  Affine a;
  for (size_t i = 0; i < 3; ++i) a.columns[i] = {m[4 * i], m[4 * i + 1], m[4 * i + 2]};
  a.translation = {m[12], m[13], m[14]};
  return a;
}

Affine affineFromTrs(const Vector3& translation, const Quaternion& rotation, const Vector3& scale) {
  assert(isUnitNormSquared(rotation.normSquared()));
  Affine a;
  // Scaling comes first, so each column is a scaled axis, then rotated.
  a.columns[0] = rotation.rotate({scale.x, 0.0, 0.0});
  a.columns[1] = rotation.rotate({0.0, scale.y, 0.0});
  a.columns[2] = rotation.rotate({0.0, 0.0, scale.z});
  a.translation = translation;
  return a;
}

Affine inverse(const Affine& a) {
  const Vector3& c0 = a.columns[0];
  const Vector3& c1 = a.columns[1];
  const Vector3& c2 = a.columns[2];
  const double det = c0.dot(c1.cross(c2));
  // A flat or non-finite linear part would put infinities or NaN into the division below.
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return Affine{};
  // The rows of the inverse are the cross products of the columns, over the determinant.
  const Vector3 r0 = c1.cross(c2) * (1.0 / det);
  const Vector3 r1 = c2.cross(c0) * (1.0 / det);
  const Vector3 r2 = c0.cross(c1) * (1.0 / det);
  Affine result;
  result.columns[0] = {r0.x, r1.x, r2.x};
  result.columns[1] = {r0.y, r1.y, r2.y};
  result.columns[2] = {r0.z, r1.z, r2.z};
  // Solving q = L p + t for p gives the translation -(inverse L) t, so the columns must be set
  // first. Scale 2 with translation (4, 0, 0) inverts to scale 0.5 with translation (-2, 0, 0).
  result.translation = result.direction(a.translation) * -1.0;
  return result;
}

Quaternion quaternionFromAxes(const Vector3& x, const Vector3& y, const Vector3& z) {
  assert(isUnitNormSquared(x.dot(x)) && isUnitNormSquared(y.dot(y)) && isUnitNormSquared(z.dot(z)));
  assert(std::fabs(x.dot(y)) < 1e-6 && std::fabs(y.dot(z)) < 1e-6 && std::fabs(z.dot(x)) < 1e-6);
  const double trace = x.x + y.y + z.z;
  Quaternion q;
  // Each branch takes its root from a component that is not small, so s stays well away from zero.
  // Half a turn about x has trace -1 and goes to the second branch: s = 4 and q = (1, 0, 0, 0).
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25 * s};
  } else if (x.x > y.y && x.x > z.z) {
    const double s = std::sqrt(1.0 + x.x - y.y - z.z) * 2.0;
    q = {0.25 * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
  } else if (y.y > z.z) {
    const double s = std::sqrt(1.0 + y.y - x.x - z.z) * 2.0;
    q = {(y.x + x.y) / s, 0.25 * s, (z.y + y.z) / s, (z.x - x.z) / s};
  } else {
    const double s = std::sqrt(1.0 + z.z - x.x - y.y) * 2.0;
    q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25 * s, (x.y - y.x) / s};
  }
  q.normalize();
  return q.isFinite() ? q : identity;
}

Quaternion rotationOf(const Affine& a) {
  // Gram-Schmidt from the z axis (a bone's axis in the archive), then x.
  const Vector3 z = a.columns[2].normalized();
  Vector3 x = a.columns[0] - z * a.columns[0].dot(z);
  x = x.normalized();
  const Vector3 y = z.cross(x);
  // A NaN or infinity in one component makes the whole sum non-finite.
  const bool finite = std::isfinite(z.x + z.y + z.z + x.x + x.y + x.z);
  if (!finite) return identity;
  return quaternionFromAxes(x, y, z);
}

Quaternion rotationBetween(const Vector3& from, const Vector3& to) {
  assert(isUnitNormSquared(from.dot(from)) && isUnitNormSquared(to.dot(to)));
  const double d = from.dot(to);
  // For opposite vectors the cross product and 1 + d both vanish, leaving nothing to normalize.
  if (d < -1.0 + 1e-12) {
    // Opposite: half a turn about any axis perpendicular to from.
    Vector3 axis = Vector3{1.0, 0.0, 0.0}.cross(from);
    // A from along the x axis has no usable cross product with x, but y is then perpendicular to
    // it.
    if (axis.length() < 1e-6) axis = Vector3{0.0, 1.0, 0.0}.cross(from);
    return Quaternion(axis.normalized(), 0.0);
  }
  // The cross product has length sin t and 1 + d is 1 + cos t, which stand in the ratio of
  // sin(t/2) to cos(t/2), so normalizing gives the half angle without trigonometry. From x to y
  // this is (0, 0, 1, 1) before normalizing.
  Quaternion q(from.cross(to), 1.0 + d);
  q.normalize();
  return q.isFinite() ? q : identity;
}
