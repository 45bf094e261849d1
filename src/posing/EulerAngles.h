#pragma once

#include "math/Quaternion.h"

// An orientation as three turns in degrees about the bone's own axes, taken in this order:
// heading about y, then pitch about the turned x, then roll about the twice-turned z
// (the axes the heading, pitch and roll drags turn about).
struct EulerAngles {
  double heading = 0.0;  // -180 .. 180
  double pitch = 0.0;    // -90 .. 90
  double roll = 0.0;     // -180 .. 180
};

// The unit quaternion Ry(heading) · Rx(pitch) · Rz(roll).
Quaternion quaternionFromAngles(const EulerAngles& angles);
// The angles of q's rotation (q of any non-zero norm; no direction counts as no rotation).
// Always finite. Where pitch is ±90 degrees heading and roll turn about one axis, so roll is
// 0 and the whole turn is in heading; quaternionFromAngles of the result is q's rotation.
EulerAngles anglesFromQuaternion(const Quaternion& q);
