#pragma once

#include "math/Vector3.h"

struct Model;

// The finger bone a reach that starts on a finger bone (an index) moves: the finger's last
// bone, whose tip is the fingertip; -1 when the bone is no finger's of a hand with fingers.
int reachedFingerTip(const Model& model, int picked);
// Bends the finger of the finger bone with that index so that the bone's tip comes to target
// (scene coordinates), or as near as the finger reaches, as a finger folds: the knuckle spreads
// to turn the finger's plane through the target (at most a right angle either way, 20 degrees
// with limits), then the joints fold in that plane, those past the knuckle together in the
// proportions of a full curl, from straight up to a right angle, and the knuckle swings the
// whole finger (from straight to a right angle with limits); a target that is not finite changes
// nothing. False, nothing changed, for a bone that is no finger's of a hand with fingers.
bool reachFingerTip(Model& model, int boneIndex, const Vector3& target, bool limits);
