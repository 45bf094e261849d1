/*
 * Measures how far apart two colours look by converting both to Lab and taking the straight
 * distance between them.
 */
#include "support/ColorDifference.h"

#include <cmath>

namespace gltftest {

namespace {

std::array<double, 3> lab(const std::array<uint8_t, 3>& srgb) {
  std::array<double, 3> linear{};
  for (size_t k = 0; k < 3; ++k) {
    const double c = srgb[k] / 255.0;
    linear[k] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  // Dividing by the white point brings white to about 1 in x, y and z, hence L near 100 and a and
  // b near 0.
  const double x = (0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2]) / 0.95047;
  const double y = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  const double z = (0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2]) / 1.08883;
  // The two branches meet at the threshold, where both give 24 / 116.
  const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

}  // namespace

double labDifference(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b) {
  const std::array<double, 3> p = lab(a);
  const std::array<double, 3> q = lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

}  // namespace gltftest
