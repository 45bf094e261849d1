#pragma once

#include "archive/ArchiveDescription.h"

// The sample character with five three-bone fingers on each hand: 62 bones, bones 32 .. 46 the
// left hand's (thumb to pinky, each from the knuckle out) and 47 .. 61 the right's, named and
// with the roles "l_thumb1" .. "r_pinky3". Each finger's first bone sits at a joint offset on the
// hand, the others at their parent's tip given as an offset too; every finger bone has a small
// box of a mesh, so it is drawn and picked.
ArchiveDescription handsCharacter();

// The index of a finger bone of handsCharacter(): side 0 left, 1 right; finger 0 (thumb) .. 4;
// joint 0 (knuckle) .. 2.
constexpr int handsCharacterFinger(int side, int finger, int joint) { return 32 + 15 * side + 3 * finger + joint; }
