#pragma once

// A 4 by 4 matrix of doubles in column-major order, the layout glMultMatrixd expects.
struct Matrix4 {
  double m[16] = {};
};
