#pragma once

#include "posing/PoseTransfer.h"

struct Model;

// The sample character's rest orientations, by the bone roles table's index: the rest the
// starter poses were made on.
extern const HumanTurns sampleRest;

// Whether the model is a human character resting as the sample does (every rest turn the
// sample's, to far below anything drawn).
bool restsAsTheSample(const Model& model);