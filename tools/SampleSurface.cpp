/*
 * Evaluates surfaces as nested closures: a tube or panel gives points, and the wrappers that lift,
 * turn or cut a disc call the surface they hold. Normals come from sampling a surface numerically,
 * so they work for a wrapped surface too, at the cost of several evaluations for each normal. Each
 * closure owns copies of its inputs and can outlive them.
 */
#include "tools/SampleSurface.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double derivativeStep = 1e-4;
constexpr double degenerateLength = 1e-7;
constexpr int poleSamples = 8;
constexpr double poleOffset = 0.01;

// sign(a) · |a|^(2 / roundness): one coordinate of a superellipse.
double superellipse(double a, double roundness) {
  // Roundness 2 leaves a unchanged; roundness 4 takes the square root, so 0.25 becomes 0.5 and the
  // section bulges towards its corners.
  const double magnitude = std::pow(std::abs(a), 2.0 / roundness);
  return a < 0.0 ? -magnitude : magnitude;
}

double lerp(double a, double b, double f) { return a + (b - a) * f; }

Vector3 plainNormal(const Surface& surface, double u, double v, bool& degenerate) {
  // Where a tube clamps v at an end, the v difference becomes one-sided but keeps its direction.
  const Vector3 du = surface(u + derivativeStep, v) - surface(u - derivativeStep, v);
  const Vector3 dv = surface(u, v + derivativeStep) - surface(u, v - derivativeStep);
  const Vector3 n = du.cross(dv);
  degenerate = du.length() < degenerateLength || dv.length() < degenerateLength ||
               n.length() < degenerateLength * degenerateLength;
  return degenerate ? Vector3{} : n.normalized();
}

}  // namespace

Vector3 surfaceNormal(const Surface& surface, double u, double v) {
  bool degenerate = false;
  const Vector3 n = plainNormal(surface, u, v, degenerate);
  if (!degenerate) {
    return n;
  }
  const double beside = v < 0.5 ? v + poleOffset : v - poleOffset;
  Vector3 sum;
  for (int k = 0; k < poleSamples; ++k) {
    // Samples go once around in u. A degenerate one adds a zero vector, and its flag is not read.
    sum = sum + plainNormal(surface, static_cast<double>(k) / poleSamples, beside, degenerate);
  }
  return sum.length() > degenerateLength ? sum.normalized() : Vector3{0.0, 0.0, 1.0};
}

Vector3 Tube::at(double u, double v) const {
  const int last = static_cast<int>(rings.size()) - 1;
  const double t = std::clamp(v, 0.0, 1.0) * last;
  // At v = 1, t equals last; the cap picks the final band with f = 1, so i + 1 stays valid. At
  // least two rings are needed.
  const int i = std::min(static_cast<int>(t), last - 1);
  const double f = t - i;
  const Ring& a = rings[static_cast<size_t>(i)];
  const Ring& b = rings[static_cast<size_t>(i + 1)];
  const double angle = 2.0 * std::numbers::pi * u;
  return {lerp(a.cx, b.cx, f) + lerp(a.rx, b.rx, f) * superellipse(std::sin(angle), roundness),
          lerp(a.cy, b.cy, f) - lerp(a.ry, b.ry, f) * superellipse(std::cos(angle), roundness), lerp(a.z, b.z, f)};
}

double Tube::vAtHeight(double z) const {
  const int last = static_cast<int>(rings.size()) - 1;
  if (z <= rings.front().z) {
    return 0.0;
  }
  for (int i = 0; i < last; ++i) {
    const double z0 = rings[static_cast<size_t>(i)].z;
    const double z1 = rings[static_cast<size_t>(i + 1)].z;
    // Bands of equal height are skipped, which avoids dividing by zero: for rings at 0, 10, 10,
    // 20, height 15 gives (2 + 0.5) / 3.
    if (z <= z1 && z1 > z0) {
      return (i + (z - z0) / (z1 - z0)) / last;
    }
  }
  return 1.0;
}

Surface Tube::surface() const {
  return [tube = *this](double u, double v) { return tube.at(u, v); };
}

std::vector<Ring> ellipsoidRings(double centreZ, double rx, double ry, double rz, int count) {
  std::vector<Ring> rings;
  for (int k = 0; k < count; ++k) {
    // Count must be at least 2. Four rings stand at 0, 60, 120 and 180 degrees, so rz = 9 puts
    // them at -9, -4.5, 4.5 and 9 from the centre.
    const double angle = std::numbers::pi * k / (count - 1);
    const double spread = std::sin(angle);
    rings.push_back({centreZ - rz * std::cos(angle), rx * spread, ry * spread, 0.0, 0.0});
  }
  return rings;
}

Surface lifted(Surface surface, double distance) {
  return [surface = std::move(surface), distance](double u, double v) {
    return surface(u, v) + surfaceNormal(surface, u, v) * distance;
  };
}

Surface placed(Surface surface, Quaternion rotation, Vector3 offset) {
  return [surface = std::move(surface), rotation, offset](double u, double v) {
    return rotation.rotate(surface(u, v)) + offset;
  };
}

Surface discOn(Surface surface, double uc, double vc, double ru, double rv) {
  // Going round clockwise in the (u, v) plane keeps the disc's outer side on the surface's.
  return [surface = std::move(surface), uc, vc, ru, rv](double u, double v) {
    const double angle = 2.0 * std::numbers::pi * u;
    // A v above 1 reaches beyond the rim by the same proportion.
    return surface(uc + v * ru * std::cos(angle), vc - v * rv * std::sin(angle));
  };
}

Surface flatPanel(Vector3 corner, Vector3 edgeU, Vector3 edgeV) {
  return [corner, edgeU, edgeV](double u, double v) { return corner + edgeU * u + edgeV * v; };
}
