#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"

struct Bone;

// The three bones of the two-bone chain and the pose they had when it was set up.
struct IkChain {
  Bone* rootBone = nullptr;
  Bone* middleBone = nullptr;
  Bone* endBone = nullptr;
  Vector3 axis;  // unit hinge axis of the middle bone, in the root bone's frame
  Quaternion savedRootOrientation{0.0, 0.0, 0.0, 0.0};
  Quaternion savedMiddleOrientation{0.0, 0.0, 0.0, 0.0};
  Quaternion savedEndOrientation{0.0, 0.0, 0.0, 0.0};
};

// The program's one chain.
extern IkChain ikChain;

// The hinge axis a middle bone with this orientation bends about: the unit axis of its
// turn, pointing so that the turn lies in 0 to 180 degrees; the root bone's x axis when the
// orientation holds no turn.
Vector3 hingeAxis(const Quaternion& middleOrientation);

// Sets the chain up from the selected bone, its parent and grandparent, and switches to
// the two-bone IK mode; does nothing when the selected bone has no grandparent.
void startTwoBoneIk();
// One drag step: dyUp pixels of upward motion change the wanted root-to-end distance.
void solveTwoBoneIk(int dyUp);

// The unit axis about which the chain markers turn the disc by 90 degrees into the plane the
// chain bends in; the zero vector for a hinge along z, whose bend plane the disc already has.
Vector3 ikMarkerTurnAxis(const Vector3& hinge);
