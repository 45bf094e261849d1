#pragma once

#include "math/EulerAngles.h"
#include "math/Quaternion.h"

// The unit quaternion Ry(heading) · Rx(pitch) · Rz(roll).
Quaternion quaternionFromAngles(const EulerAngles& angles);
// The angles of q's rotation (q of any non-zero norm; no direction counts as no rotation).
// Always finite. Where pitch is ±90 degrees heading and roll turn about one axis, so roll is
// 0 and the whole turn is in heading; quaternionFromAngles of the result is q's rotation.
EulerAngles anglesFromQuaternion(const Quaternion& q);
