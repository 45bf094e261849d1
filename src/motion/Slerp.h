#pragma once

#include "math/Quaternion.h"

// The rotation a fraction t (0 to 1) of the way from a to b along the shorter of the two arcs
// between them, at unit norm; a and b are unit quaternions. Near-equal rotations are blended
// linearly and renormalised, where the arc's sine would lose its precision.
Quaternion slerpShortest(const Quaternion& a, const Quaternion& b, double t);
