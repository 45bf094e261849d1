#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"

// v scaled to unit length, or fallback when v has no direction (zero, or not finite). Huge
// and tiny components are scaled first, so they neither overflow nor vanish.
Vector3 unitOr(const Vector3& v, const Vector3& fallback);
// A unit vector perpendicular to the unit vector v.
Vector3 anyPerpendicular(const Vector3& v);
// The shortest turn that takes the unit direction from onto the unit direction to; a half
// turn about a perpendicular axis for opposite directions. Always a finite unit quaternion.
Quaternion turnBetween(const Vector3& from, const Vector3& to);
// The turn that takes the unit direction fromDirection onto toDirection and the unit
// fromNormal, perpendicular to it, onto toNormal, perpendicular to toDirection.
Quaternion frameTurn(const Vector3& fromDirection, const Vector3& fromNormal, const Vector3& toDirection,
                     const Vector3& toNormal);
// The angle brought into -pi (excluded) to pi by a whole turn either way; for angles of at most
// one turn and a half.
double wrapAngle(double angle);
// The signed angle (radians, -pi to pi) of q's turn about the unit axis: the twist part of q
// when it is split into a turn about the axis and a swing off it.
double twistAngle(const Quaternion& q, const Vector3& axis);
