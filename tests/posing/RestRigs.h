#pragma once

#include <cstddef>

#include "posing/PoseTransfer.h"

// A character's rest by the direction each bone points in the model's frame (y down, facing
// -z, its left at +x) and a turn about that direction; the local rest orientations follow.
struct Rig {
  const char* name;
  double armDrop;     // degrees the arms hang below the horizontal
  double socketDrop;  // degrees the pelvis-to-hip-joint bones hang below the horizontal
  double legSpread;   // degrees the legs lean out from straight down
  double spineLean;   // degrees the spine leans forward
  double twist;       // degrees every bone is turned about its own direction
};

// A T-pose, an A-pose, and a rig leaning forward with every bone twisted.
extern const Rig restRigs[3];

// Each bone's rest turn in the model's frame (each bone along its rig direction).
HumanTurns restWorld(const Rig& rig);
// Local turns, each against its parent's, from turns in the model's frame, and back.
HumanTurns localFrom(const HumanTurns& world);
HumanTurns worldFrom(const HumanTurns& local);
// A pose on a character of that local rest: the whole body turned a little, the spine bent,
// an arm raised and bent at the elbow, its hand twisted, a leg stepped forward with the knee
// bent; the pelvis-to-hip bones and the collar bones left as they rest against their parents.
HumanTurns posed(const HumanTurns& rest);
