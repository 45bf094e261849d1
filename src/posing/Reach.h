#pragma once

#include "math/Vector3.h"

struct Bone;
struct JointLimit;
struct Model;

// The bone a reach that starts on the bone picked (an index) moves: on a human character a
// foot (toe bone) is reached by its ankle bone, so the knee bends; otherwise the bone picked.
int reachedBone(const Model& model, int picked);
// Turns the chain of the bone with that index so that the bone's tip comes to target (scene
// coordinates), or as near as the chain reaches: out of reach the chain points straight at it.
// On a human character the chain goes by the bone's role: a hand or ankle bone with its limb
// (three bones), a forearm or lower leg with the bone above it (two), any other bone alone, so
// that no reach turns the hips or the spine under the limbs; on any other model three bones
// when the bone has a grandparent, else the bone alone. Two bending bones bend in their present
// plane (a straight limb the way a human one bends). In a chain of three the bone keeps its
// turn relative to its parent (a hand follows the forearm, a foot the shin) and the two bones
// above bring its tip to the target; with keepSceneTurn it first keeps its turn in the scene
// instead, so the tip moves with the limb's end, and turns only when the limb cannot bring it
// there. With
// limits the bones are kept in their joint ranges, a hinge bending only about its axis. A
// target that is not finite changes nothing; every orientation stays a finite unit quaternion.
void reachTip(Model& model, int boneIndex, const Vector3& target, bool limits, bool keepSceneTurn = false);
// The bend axis in the scene that the chain from the bone's parent to the bone takes when
// straight: the axis of the bone's hinge when its limit is one, else its parent's x axis.
Vector3 straightBendAxis(const Bone& bone, const JointLimit& limit);
