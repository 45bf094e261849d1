#pragma once

#include <array>

#include "math/Quaternion.h"
#include "math/Vector3.h"

struct Model;

// Where a character's feet are held: each ankle (the joint of l_boot1 and r_boot1) and each
// ankle bone's turn, in the scene, left then right.
struct FootPins {
  bool held = false;  // false for a model without a human skeleton
  std::array<Vector3, 2> ankles;
  std::array<Quaternion, 2> feet;
};

// The feet as the model stands now.
FootPins pinFeet(const Model& model);
// Bends each leg (upper and lower leg, the knee in its present bend plane, a straight one
// folding backward) so that its ankle comes back to its pin, and turns the ankle bone back to
// its pinned turn, so the foot stays where it was; with limits the leg's three bones are kept
// in their ranges. Does nothing when the pins are not held.
void keepFeetPinned(Model& model, const FootPins& pins, bool limits);
