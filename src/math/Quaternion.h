#pragma once

#include "math/Matrix4.h"
#include "math/Vector3.h"

// Converts degrees to radians.
inline constexpr double degreesToRadians = 0.017453292519943295;

// A rotation quaternion with the vector part (x, y, z) first and the scalar part w last.
struct Quaternion {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;

  constexpr Quaternion() = default;
  constexpr Quaternion(double qx, double qy, double qz, double qw) : x(qx), y(qy), z(qz), w(qw) {}
  constexpr Quaternion(const Vector3& vector, double scalar) : x(vector.x), y(vector.y), z(vector.z), w(scalar) {}

  // The rotation of angle a (radians) about the unit axis n.
  static Quaternion axisAngle(const Vector3& n, double a);

  // The vector part.
  constexpr Vector3 v() const { return {x, y, z}; }
  // (-x, -y, -z, w); the inverse rotation of a unit quaternion.
  constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }

  // The Hamilton product this * q: applied to a vector it turns first by q, then by this.
  constexpr Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Replaces this quaternion by this * q.
  constexpr Quaternion& operator*=(const Quaternion& q) { return *this = *this * q; }

  // Right-multiplies by a turn of a radians about the local x, y or z axis; does not normalise.
  void rotateX(double a);
  void rotateY(double a);
  void rotateZ(double a);

  // Scales all four components to unit norm; a zero quaternion gives non-finite components.
  void normalize();
  // The squared norm x² + y² + z² + w².
  constexpr double normSquared() const { return x * x + y * y + z * z + w * w; }
  // True when every component is a finite number.
  bool isFinite() const;

  // The rotation matrix of this quaternion (a pure rotation only for unit norm).
  Matrix4 toMatrix() const;
  // p turned by the rotation this quaternion represents, whatever its non-zero norm.
  Vector3 rotate(const Vector3& p) const;
};

// The quaternion (0, 0, 0, 1): no rotation.
inline constexpr Quaternion identity{0.0, 0.0, 0.0, 1.0};
