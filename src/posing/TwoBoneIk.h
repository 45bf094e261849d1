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

// Sets the chain up from the selected bone, its parent and grandparent, and switches to
// the two-bone IK mode; does nothing when the selected bone has no grandparent.
void startTwoBoneIk();
// One drag step: dyUp pixels of upward motion change the wanted root-to-end distance.
void solveTwoBoneIk(int dyUp);
// Draws the markers at the chain's middle and root joints.
void drawIkChainMarkers();
