#pragma once

#include "posing/PoseTransfer.h"

struct Model;

// The sample character's rest orientations, by the bone roles table's index: the rest the
// starter poses were made on.
extern const HumanTurns sampleRest;

// Whether the model is a human character resting as the sample does (every rest turn the
// sample's, to far below anything drawn).
bool restsAsTheSample(const Model& model);
// Takes the model's orientations as a pose made on the sample's rest and carries it onto the
// model's own rest (see transferPose); a model that rests as the sample does, or that is not a
// human character, is left exactly as it is.
void carryFromTheSampleRest(Model& model);
