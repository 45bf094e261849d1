#pragma once

#include "math/Quaternion.h"

// True when every component is finite and the largest one lies between 1e-150 and 1e150,
// so products of the quaternion with unit turns and its squared norm neither overflow nor
// vanish.
bool hasOrdinaryScale(const Quaternion& q);

// q at unit norm, the same rotation: exactly q.normalize() for a quaternion of ordinary
// scale, scaled by its largest component first otherwise; the identity when q has no
// direction (all components zero, or one of them not finite).
Quaternion unitOrIdentity(const Quaternion& q);
// Whether a and b, each taken at unit norm (see unitOrIdentity), are the same rotation: with
// one's sign chosen to match the other's, no component differs by tolerance or more.
bool sameRotationWithin(const Quaternion& a, const Quaternion& b, double tolerance);
