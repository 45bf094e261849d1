#pragma once

#include <array>

#include "math/Quaternion.h"
#include "math/Vector3.h"

// Where a character's feet are held: each ankle (the joint of l_boot1 and r_boot1) and each
// ankle bone's turn, in the scene, left then right.
struct FootPins {
  bool held = false;  // false for a model without a human skeleton
  std::array<Vector3, 2> ankles;
  std::array<Quaternion, 2> feet;
};
