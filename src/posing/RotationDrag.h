#pragma once

#include "math/Quaternion.h"
#include "state/InteractionState.h"

struct Bone;
struct EulerAngles;

// a - b in pixels, held within int's range whatever coordinates arrive.
int pixelDelta(int a, int b);
// The bone's orientation after one step of a left-button drag in a rotation mode, dx pixels
// right and dyUp up, the screen-aligned mode turning about the up axis of a camera at these
// angles (degrees); unit, or the bone's own when the turn is not finite. An orientation of
// extreme scale is brought to unit norm first so the turn cannot overflow; one with no
// direction (zero, or not finite) counts as no rotation. Any other mode only brings it to unit norm.
Quaternion draggedOrientation(const Bone& bone, DragMode mode, double cameraYaw, double cameraPitch, int dx, int dyUp);
// The turn of angles, on the side of the unit sphere of quaternions old is on.
Quaternion orientationFromAngles(const EulerAngles& angles, const Quaternion& old);
