/*
 * Builds turns from half angles and applies them as a column-major matrix or directly to a vector.
 * The in-place turns multiply on the right, so each acts about axes already turned by the earlier
 * ones, and rounding can move the norm away from 1 until normalize is called. toMatrix relies on
 * unit norm, while rotate divides the norm out.
 */
#include "math/Quaternion.h"

#include <cassert>
#include <cmath>

Quaternion Quaternion::axisAngle(const Vector3& n, double a) {
  assert(isUnitNormSquared(n.dot(n)));
  const double s = std::sin(a * 0.5);
  return {n * s, std::cos(a * 0.5)};
}

void Quaternion::rotateX(double a) { *this *= Quaternion(std::sin(a * 0.5), 0.0, 0.0, std::cos(a * 0.5)); }
void Quaternion::rotateY(double a) { *this *= Quaternion(0.0, std::sin(a * 0.5), 0.0, std::cos(a * 0.5)); }
void Quaternion::rotateZ(double a) { *this *= Quaternion(0.0, 0.0, std::sin(a * 0.5), std::cos(a * 0.5)); }

void Quaternion::normalize() {
  const double f = 1.0 / std::sqrt(normSquared());
  x *= f;
  y *= f;
  z *= f;
  w *= f;
}

bool Quaternion::isFinite() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

// A quarter turn about y, (0, 0.7071, 0, 0.7071), gives the first column (0, 0, -1), so x turns to
// -z. The elements not set here keep Matrix4's 0.
Matrix4 Quaternion::toMatrix() const {
  Matrix4 r;
  r.m[0] = 1.0 - 2.0 * (y * y + z * z);
  r.m[1] = 2.0 * (x * y + w * z);
  r.m[2] = 2.0 * (x * z - w * y);
  r.m[4] = 2.0 * (x * y - w * z);
  r.m[5] = 1.0 - 2.0 * (x * x + z * z);
  r.m[6] = 2.0 * (y * z + w * x);
  r.m[8] = 2.0 * (x * z + w * y);
  r.m[9] = 2.0 * (y * z - w * x);
  r.m[10] = 1.0 - 2.0 * (x * x + y * y);
  r.m[15] = 1.0;
  return r;
}

Vector3 Quaternion::rotate(const Vector3& p) const {
  // Taking the point with scalar part 1 makes u = (|q|² R p, |q|²), so dividing by u.w
  // removes the norm and any non-zero quaternion rotates correctly.
  const Quaternion t = *this * Quaternion(p, 1.0);
  const Quaternion u = t * conjugate();
  return u.v() * (1.0 / u.w);
}
