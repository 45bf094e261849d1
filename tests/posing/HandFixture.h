#pragma once

#include "math/Vector3.h"
#include "model/FingerRoles.h"
#include "model/Model.h"

// Builds a small character with hands in model: the 32 bones of a human character, all along
// +z but the hands, which point out to the sides in the x = 0 mirror of each other (the left
// one along +x), palms facing +y and thumbs toward -z, then five three-bone fingers a hand
// (bones 32 .. 61, named by their roles). The fingers rest straight, or each finger bone past
// the thumb's knuckle folded restFold degrees toward the palm. Every rest orientation is its
// orientation; with fingers false the finger bones have no roles.
void buildHandModel(Model& model, bool fingers = true, double restFold = 0.0);

// Where the palm of the hand model's hand faces in the scene.
inline constexpr Vector3 handModelPalm{0.0, 1.0, 0.0};

// The tip of the finger's last bone, and the finger's knuckle, in the scene.
Vector3 fingertip(const Model& model, BodySide side, Finger finger);
Vector3 knuckleJoint(const Model& model, BodySide side, Finger finger);
