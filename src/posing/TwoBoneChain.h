#pragma once

#include "math/Vector3.h"

struct Bone;
struct Model;

// Turns upper and its child lower so that lower's tip comes to target, or as near as their
// lengths allow (upper's from its joint to lower's, which a joint offset may put off its tip) (out of reach both point straight at it). The middle joint bends in the
// chain's present bend plane, turned about the target direction as little as it can be;
// a straight chain bends about straightAxis (a unit axis in the scene, perpendicular to the
// chain, about which a positive turn of lower is the bend wanted), and forceAxis bends about
// it always. lower turns only about the bend axis relative to upper, so a hinge stays a
// hinge. A target that is not finite changes nothing; the orientations stay finite units.
void bendChainTo(const Model& model, Bone& upper, Bone& lower, const Vector3& target, const Vector3& straightAxis,
                 bool forceAxis);
