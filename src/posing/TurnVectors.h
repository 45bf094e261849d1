#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"

// The turn about the axis (x, y, z) by its length in radians; the identity for a length near 0.
Quaternion turnVector(double x, double y, double z);
// The turn vector of a unit quaternion: its axis times its angle (0 to pi).
Vector3 turnVectorOf(Quaternion q);
