#pragma once

// A double-precision point, direction or axis.
struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector3() = default;
  constexpr Vector3(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

  // Component-wise sum, as a new value.
  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  // Component-wise difference, as a new value.
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  // Every component times s, as a new value.
  constexpr Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }

  // The scalar product.
  constexpr double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  // This vector crossed with o, in that order.
  constexpr Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  // The Euclidean length.
  double length() const;
  // This vector scaled to unit length; a zero vector gives non-finite components.
  Vector3 normalized() const;
};

// True when a squared norm is 1 up to rounding: the check of a unit vector or quaternion.
constexpr bool isUnitNormSquared(double normSquared) { return normSquared > 1.0 - 1e-6 && normSquared < 1.0 + 1e-6; }
