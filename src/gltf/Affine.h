#pragma once

#include <array>

#include "math/Quaternion.h"
#include "math/Vector3.h"

// A 3D affine transform: a linear part (columns are the images of the x, y and z axes) and a
// translation. Used for the node transforms of a glTF scene.
struct Affine {
  std::array<Vector3, 3> columns{Vector3{1.0, 0.0, 0.0}, Vector3{0.0, 1.0, 0.0}, Vector3{0.0, 0.0, 1.0}};
  Vector3 translation;

  // This transform after other: p -> this(other(p)).
  Affine operator*(const Affine& other) const;
  // The image of the point p.
  Vector3 point(const Vector3& p) const;
  // The image of the direction d (the translation left out).
  Vector3 direction(const Vector3& d) const;
};

// The transform of a column-major 4 by 4 matrix (its last row is ignored).
Affine affineFromMatrix(const std::array<double, 16>& m);
// The transform that scales, then rotates by the unit quaternion rotation, then translates.
Affine affineFromTrs(const Vector3& translation, const Quaternion& rotation, const Vector3& scale);
// The inverse transform; the identity when the linear part cannot be inverted.
Affine inverse(const Affine& a);
// The rotation nearest the linear part with scale and shear removed (a mirrored part loses
// its mirror on the z axis), as a unit quaternion; the identity for a degenerate part.
Quaternion rotationOf(const Affine& a);
// The unit quaternion of the rotation whose columns are the orthonormal x, y and z.
Quaternion quaternionFromAxes(const Vector3& x, const Vector3& y, const Vector3& z);
// The shortest rotation that turns the unit vector from onto the unit vector to.
Quaternion rotationBetween(const Vector3& from, const Vector3& to);
