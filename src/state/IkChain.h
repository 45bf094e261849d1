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
