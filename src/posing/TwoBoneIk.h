#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "state/IkChain.h"

struct Bone;
struct Model;

// One step of the two-bone chain: the wanted root-to-end distance after it, the bend's
// share the root and end bones take (an angle in radians, as the status line shows it) and the
// three bones' new orientations.
struct IkStep {
  double distance = 0.0;
  double angle = 0.0;
  Quaternion root;
  Quaternion middle;
  Quaternion end;
};
// The hinge axis a middle bone with this orientation bends about: the unit axis of its
// turn, pointing so that the turn lies in 0 to 180 degrees; the root bone's x axis when the
// orientation holds no turn.
Vector3 hingeAxis(const Quaternion& middleOrientation);

// The chain of end, its parent and grandparent as they stand, with the root-to-end distance
// it starts from (held in the range the solver allows, so that the first step bends it only
// by the mouse motion); false, nothing set, when end has no grandparent.
bool twoBoneChainFrom(Bone& end, IkChain& chain, double& distance);
// On a human character whose rest pose leaves the chain's middle joint straight or bent against
// the human way (a rig resting with an overstretched elbow or knee), a chain whose axis would
// fold it that way, or sideways, takes the human hinge of the joint limits instead: the forearm
// folds to the front, the lower leg to the back. Any other chain keeps its axis.
void bendTheHumanWay(const Model& model, IkChain& chain);
// One drag step from the wanted distance: dyUp pixels of upward motion change it; false when
// the chain is not set up. The distance is the one between the root and end joints where they
// sit, at the parents' tips or at their joint offsets.
bool twoBoneIkStep(const IkChain& chain, double distance, int dyUp, IkStep& step);

// The unit axis about which the chain markers turn the disc by 90 degrees into the plane the
// chain bends in; the zero vector for a hinge along z, whose bend plane the disc already has.
Vector3 ikMarkerTurnAxis(const Vector3& hinge);
