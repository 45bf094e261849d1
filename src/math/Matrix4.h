#pragma once

#include <cassert>
#include <cmath>

// A 4 by 4 matrix of doubles in column-major order, the layout glMultMatrixd expects.
struct Matrix4 {
  double m[16] = {};
};

// A point in homogeneous coordinates.
struct Vector4 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 0.0;
};

// The identity matrix.
inline constexpr Matrix4 identityMatrix{
    {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}};

// The product a * b, the matrix that glMultMatrixd(b) leaves when a is current.
constexpr Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 product;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
      product.m[column * 4 + row] = sum;
    }
  }
  return product;
}

// The point (x, y, z, 1) transformed by a.
constexpr Vector4 transformPoint(const Matrix4& a, double x, double y, double z) {
  return {a.m[0] * x + a.m[4] * y + a.m[8] * z + a.m[12], a.m[1] * x + a.m[5] * y + a.m[9] * z + a.m[13],
          a.m[2] * x + a.m[6] * y + a.m[10] * z + a.m[14], a.m[3] * x + a.m[7] * y + a.m[11] * z + a.m[15]};
}

// The matrix of glTranslated(x, y, z).
constexpr Matrix4 translationMatrix(double x, double y, double z) {
  Matrix4 t = identityMatrix;
  t.m[12] = x;
  t.m[13] = y;
  t.m[14] = z;
  return t;
}

// The matrix of glScaled(s, s, s).
constexpr Matrix4 uniformScaleMatrix(double s) {
  Matrix4 t = identityMatrix;
  t.m[0] = s;
  t.m[5] = s;
  t.m[10] = s;
  return t;
}

// The inverse of an affine matrix (last row 0, 0, 0, 1); the identity when its linear part
// cannot be inverted.
inline Matrix4 affineInverse(const Matrix4& a) {
  assert(a.m[3] == 0.0 && a.m[7] == 0.0 && a.m[11] == 0.0 && a.m[15] == 1.0);
  const double* m = a.m;
  // Cofactors of the linear part, column-major: element (row, column) at m[column * 4 + row].
  const double c00 = m[5] * m[10] - m[9] * m[6];
  const double c01 = m[9] * m[2] - m[1] * m[10];
  const double c02 = m[1] * m[6] - m[5] * m[2];
  const double det = m[0] * c00 + m[4] * c01 + m[8] * c02;
  if (det == 0.0 || !std::isfinite(det)) return identityMatrix;
  Matrix4 inverse = identityMatrix;
  double* r = inverse.m;
  r[0] = c00 / det;
  r[1] = c01 / det;
  r[2] = c02 / det;
  r[4] = (m[8] * m[6] - m[4] * m[10]) / det;
  r[5] = (m[0] * m[10] - m[8] * m[2]) / det;
  r[6] = (m[4] * m[2] - m[0] * m[6]) / det;
  r[8] = (m[4] * m[9] - m[8] * m[5]) / det;
  r[9] = (m[8] * m[1] - m[0] * m[9]) / det;
  r[10] = (m[0] * m[5] - m[4] * m[1]) / det;
  for (int row = 0; row < 3; ++row) r[12 + row] = -(r[row] * m[12] + r[4 + row] * m[13] + r[8 + row] * m[14]);
  return inverse;
}
