#pragma once

#include "math/Vector3.h"

struct Model;

// Turns the chain ending at the bone with that index so that the bone's tip comes to target
// (scene coordinates). With a parent and a grandparent, those two bend (the middle joint in the
// chain's present bend plane; a straight limb the way a human one bends) to bring the bone's
// joint where the bone, keeping its turn in the scene, reaches the target, and the bone turns
// to point at the target when it must; out of reach all three point straight at it. Without a
// grandparent the bone alone turns to point its tip at the target. With limits the three bones
// are kept in their joint ranges, a hinge bending only about its axis. A target that is not
// finite changes nothing; every orientation stays a finite unit quaternion.
void reachTip(Model& model, int boneIndex, const Vector3& target, bool limits);
// The bend axis in the scene that the chain from the bone with that index's parent to the bone
// takes when straight: a human hinge's axis when the bone has one, else its parent's x axis.
Vector3 straightBendAxis(const Model& model, int boneIndex);
