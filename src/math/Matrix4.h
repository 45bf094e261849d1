#pragma once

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
inline constexpr Matrix4 identityMatrix{{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}};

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
