/*
 * Converts one colour channel between sRGB and linear by the standard curve, a straight segment
 * near black and a power above it.
 */
#include "math/ColorSpace.h"

#include <algorithm>
#include <cassert>
#include <cmath>

double srgbToLinear(double srgb) {
  assert(srgb >= 0.0 && srgb <= 1.0);
  return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}

double linearToSrgb(double linear) {
  // Clamping would let NaN through, so every non-finite input becomes 0, infinity included.
  const double c = std::isfinite(linear) ? std::clamp(linear, 0.0, 1.0) : 0.0;
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}
