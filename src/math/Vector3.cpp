/*
 * Computes a vector's length and its unit-length copy, which needs a non-zero length.
 */
#include "math/Vector3.h"

#include <cmath>

double Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }

Vector3 Vector3::normalized() const {
  const double f = 1.0 / length();
  return *this * f;
}
